// The title page as the writer designs it: a B5 page at the view zoom with its three vertical
// fields where they will print. Each field is a column of line editors; every change goes to the store.

import { type CSSProperties, useCallback, useMemo, useRef, useState } from "react";
import type { EditorContext } from "../../../editor/editorContext";
import { type CoverLineItem, coverLineItems, mergeCoverItems, splitCoverItems } from "../../../manuscript/coverLine";
import type { Run } from "../../../model/body";
import type { CoverPartKey } from "../../../model/records";
import { coverFieldStyle, type CoverSide } from "../../../print/PrintCoverPage";
import { appStore, useAppStore } from "../../../store";
import type { FormattingTarget } from "../../frame/formatting";
import { CoverLineEditor, type CoverLineHandle } from "./CoverLineEditor";

export const pxPerMm = 96 / 25.4;
export const coverPageMm = Object.freeze({ width: 182, height: 257 });

export interface CoverFieldEditorProps {
  field: CoverPartKey;
  placement: CoverSide;
  multiline: boolean;
  placeholder: string;
  onChange(lines: Run[][]): void;
  onFocusField(line: FormattingTarget): void;
  onContextChange(ctx: EditorContext): void;
}

const hasText = (items: readonly CoverLineItem[]) => items.some((it) => it.content.some((r) => r.text !== ""));

/** One field: its lines, split, merge and arrow moves between them, placed as on the printed page. */
export function CoverFieldEditor({ field, placement, multiline, placeholder, onChange, onFocusField, onContextChange }: CoverFieldEditorProps) {
  const fontSize = useAppStore((s) => s.cover[field].fontSize);
  const align = useAppStore((s) => s.cover[field].align);
  // The items are the field's own from here on; typing changes them without re-rendering the field.
  const items = useRef<CoverLineItem[] | null>(null);
  items.current ??= coverLineItems(appStore.getState().cover[field].content);
  const nextId = useRef(items.current.length);
  const apis = useRef(new Map<number, CoverLineHandle>());
  const [, setShape] = useState(0);
  const [allEmpty, setAllEmpty] = useState(() => !hasText(items.current!));
  const latest = useRef(onChange);
  latest.current = onChange;

  const commit = useCallback((next: CoverLineItem[], reshaped: boolean) => {
    items.current = next;
    const text = hasText(next);
    setAllEmpty(!text);
    if (reshaped) setShape((n) => n + 1);
    latest.current(text ? next.map((it) => it.content) : []);
  }, []);

  const indexOf = (id: number) => items.current!.findIndex((it) => it.id === id);

  const edit = useCallback(
    (id: number, runs: Run[]) => commit(items.current!.map((it) => (it.id === id ? { ...it, content: runs } : it)), false),
    [commit],
  );

  const split = useCallback(
    (id: number, before: Run[], after: Run[]) => {
      const list = items.current!;
      const next = splitCoverItems(list, id, before, after, nextId.current);
      if (!next) return;
      nextId.current++;
      const kept = next.find((it) => it.id === id);
      commit(next, true);
      // An unchanged line keeps its editor, so its caret is placed here.
      if (before.length === 0 && kept && list.includes(kept)) apis.current.get(id)?.focus("start");
    },
    [commit],
  );

  const merge = useCallback(
    (id: number, runs: Run[]) => {
      const next = mergeCoverItems(items.current!, id, runs);
      if (next) commit(next, true);
    },
    [commit],
  );

  const arrow = useCallback((id: number, dir: "next" | "prev") => {
    const list = items.current!;
    const i = indexOf(id);
    const target = list[dir === "next" ? i + 1 : i - 1];
    if (i < 0 || !target) return;
    apis.current.get(target.id)?.focus(dir === "next" ? "start" : "end");
  }, []);

  // A press on the field outside its lines goes to the end of the last line.
  const onMouseDown = (e: React.MouseEvent) => {
    if (e.target !== e.currentTarget) return;
    e.preventDefault();
    const list = items.current!;
    apis.current.get(list[list.length - 1].id)?.focus("end");
  };

  const style: CSSProperties = {
    ...coverFieldStyle({ content: [], fontSize, align }, placement),
    color: "var(--qrl-ink)",
    minHeight: "2em",
    minWidth: "1.2em",
    cursor: "text",
  };

  return (
    <div className="qrl-cover-field" data-field={field} style={style} onMouseDown={onMouseDown}>
      {items.current.map((it, i) => (
        <CoverLineSlot
          key={`${it.id}:${it.ver}`}
          item={it}
          placeholder={i === 0 && allEmpty ? placeholder : undefined}
          multiline={multiline}
          onEdit={edit}
          onSplit={split}
          onMerge={merge}
          onArrow={arrow}
          onFocusField={onFocusField}
          onContextChange={onContextChange}
          apis={apis.current}
        />
      ))}
    </div>
  );
}

interface CoverLineSlotProps {
  item: CoverLineItem;
  placeholder: string | undefined;
  multiline: boolean;
  onEdit(id: number, runs: Run[]): void;
  onSplit(id: number, before: Run[], after: Run[]): void;
  onMerge(id: number, runs: Run[]): void;
  onArrow(id: number, dir: "next" | "prev"): void;
  onFocusField(line: FormattingTarget): void;
  onContextChange(ctx: EditorContext): void;
  apis: Map<number, CoverLineHandle>;
}

/** Binds one line editor to its item. */
function CoverLineSlot({ item, placeholder, multiline, onEdit, onSplit, onMerge, onArrow, onFocusField, onContextChange, apis }: CoverLineSlotProps) {
  const id = item.id;
  const handlers = useMemo(
    () => ({
      onChange: (runs: Run[]) => onEdit(id, runs),
      onEnter: multiline ? (before: Run[], after: Run[]) => onSplit(id, before, after) : undefined,
      onMergeUp: multiline ? (runs: Run[]) => onMerge(id, runs) : undefined,
      onArrow: multiline ? (dir: "next" | "prev") => onArrow(id, dir) : undefined,
      registerApi: (h: CoverLineHandle | null) => {
        if (h) apis.set(id, h);
        else apis.delete(id);
      },
    }),
    [id, multiline, onEdit, onSplit, onMerge, onArrow, apis],
  );
  return (
    <CoverLineEditor
      content={item.content}
      autoFocus={item.focus}
      placeholder={placeholder}
      onFocusField={onFocusField}
      onContextChange={onContextChange}
      {...handlers}
    />
  );
}

export interface CoverEditorProps {
  onFocusField(line: FormattingTarget): void;
  onContextChange(ctx: EditorContext): void;
}

/** The title-page view. */
export function CoverEditor({ onFocusField, onContextChange }: CoverEditorProps) {
  const zoom = useAppStore((s) => s.zoom);
  const onRight = useCallback((content: Run[][]) => appStore.getState().updateCover("right", { content }), []);
  const onTitle = useCallback((content: Run[][]) => appStore.getState().updateCover("title", { content }), []);
  const onLeft = useCallback((content: Run[][]) => appStore.getState().updateCover("left", { content }), []);
  const common = { onFocusField, onContextChange };
  return (
    <div className="qrl-paper-stage qrl-cover-stage">
      <div style={{ width: coverPageMm.width * pxPerMm * zoom, height: coverPageMm.height * pxPerMm * zoom, flexShrink: 0, position: "relative" }}>
        <div
          className="qrl-cover-page"
          style={{
            position: "absolute",
            top: 0,
            left: 0,
            width: `${coverPageMm.width}mm`,
            height: `${coverPageMm.height}mm`,
            zoom,
            overflow: "hidden",
            background: "var(--qrl-paper)",
            boxShadow: "0 1px 6px rgba(15, 23, 42, 0.18)",
          }}
        >
          <CoverFieldEditor field="right" placement="right" multiline placeholder="稿・プロジェクト名" onChange={onRight} {...common} />
          <CoverFieldEditor field="title" placement="center" multiline={false} placeholder="タイトル" onChange={onTitle} {...common} />
          <CoverFieldEditor field="left" placement="left" multiline placeholder="日付・クレジット" onChange={onLeft} {...common} />
        </div>
      </div>
    </div>
  );
}
