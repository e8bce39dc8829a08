// The texts a failed Word import shows the writer (Japanese in both interface languages).
import { damagedWordFile } from "./compoundFile";

export const wordErrors = {
  notWord: "Word 文書として読めませんでした",
  noDocumentPart: "word/document.xml が見つかりません（.docx ではないようです）",
  noWordDocumentStream: "WordDocument ストリームがありません（.doc ではないようです）",
  notWord97: "Word 97-2003 形式ではありません",
  encrypted: "パスワード保護された .doc は読み込めません",
  noTableStream: "テーブルストリームがありません",
  noPieceTable: "ピーステーブルが見つかりません",
  damaged: damagedWordFile,
} as const;
