// A linear check of JSON syntax without building values or throwing: JSON.parse reports bad input by an exception,
// which costs far more than the parse itself, so readers of many possibly broken lines ask here first.

const enum C {
  Quote = 0x22,
  Backslash = 0x5c,
  Comma = 0x2c,
  Colon = 0x3a,
  OpenBrace = 0x7b,
  CloseBrace = 0x7d,
  OpenBracket = 0x5b,
  CloseBracket = 0x5d,
  Minus = 0x2d,
  Plus = 0x2b,
  Dot = 0x2e,
  Zero = 0x30,
  Nine = 0x39,
}

const isDigit = (c: number) => c >= C.Zero && c <= C.Nine;
const isSpace = (c: number) => c === 0x20 || c === 0x09 || c === 0x0a || c === 0x0d;
const isHex = (c: number) => isDigit(c) || (c >= 0x41 && c <= 0x46) || (c >= 0x61 && c <= 0x66);

/** True exactly when JSON.parse(text) would succeed. */
export function isJsonText(text: string): boolean {
  const n = text.length;
  let i = 0;
  // The open containers: true for an object, false for a list.
  const stack: boolean[] = [];

  const skipSpace = () => {
    while (i < n && isSpace(text.charCodeAt(i))) i++;
  };
  const string = (): boolean => {
    i++; // opening quote
    while (i < n) {
      const c = text.charCodeAt(i);
      if (c === C.Quote) {
        i++;
        return true;
      }
      if (c < 0x20) return false;
      if (c === C.Backslash) {
        const e = text.charCodeAt(i + 1);
        if (e === 0x75) {
          for (let k = 2; k < 6; k++) if (!isHex(text.charCodeAt(i + k))) return false;
          i += 6;
          continue;
        }
        if (e !== C.Quote && e !== C.Backslash && e !== 0x2f && e !== 0x62 && e !== 0x66 && e !== 0x6e && e !== 0x72 && e !== 0x74) return false;
        i += 2;
        continue;
      }
      i++;
    }
    return false;
  };
  const digits = (): boolean => {
    const start = i;
    while (i < n && isDigit(text.charCodeAt(i))) i++;
    return i > start;
  };
  const number = (): boolean => {
    if (text.charCodeAt(i) === C.Minus) i++;
    if (text.charCodeAt(i) === C.Zero) i++;
    else if (!digits()) return false;
    if (text.charCodeAt(i) === C.Dot) {
      i++;
      if (!digits()) return false;
    }
    const e = text.charCodeAt(i);
    if (e === 0x65 || e === 0x45) {
      i++;
      const s = text.charCodeAt(i);
      if (s === C.Plus || s === C.Minus) i++;
      if (!digits()) return false;
    }
    return true;
  };
  const literal = (word: string): boolean => {
    if (!text.startsWith(word, i)) return false;
    i += word.length;
    return true;
  };
  // One scalar, or the opening of a container; false on a syntax error.
  const value = (): boolean => {
    skipSpace();
    const c = text.charCodeAt(i);
    if (c === C.OpenBrace || c === C.OpenBracket) {
      i++;
      stack.push(c === C.OpenBrace);
      skipSpace();
      const close = c === C.OpenBrace ? C.CloseBrace : C.CloseBracket;
      if (text.charCodeAt(i) === close) {
        i++;
        stack.pop();
        return true;
      }
      if (c === C.OpenBrace) return member();
      return value();
    }
    if (c === C.Quote) return string();
    if (c === C.Minus || isDigit(c)) return number();
    if (c === 0x74) return literal("true");
    if (c === 0x66) return literal("false");
    if (c === 0x6e) return literal("null");
    return false;
  };
  // A key and its colon, then the member's value.
  const member = (): boolean => {
    skipSpace();
    if (text.charCodeAt(i) !== C.Quote || !string()) return false;
    skipSpace();
    if (text.charCodeAt(i) !== C.Colon) return false;
    i++;
    return value();
  };

  if (!value()) return false;
  for (;;) {
    if (stack.length === 0) break;
    skipSpace();
    const c = text.charCodeAt(i);
    const inObject = stack[stack.length - 1];
    if (c === C.Comma) {
      i++;
      if (!(inObject ? member() : value())) return false;
    } else if (c === (inObject ? C.CloseBrace : C.CloseBracket)) {
      i++;
      stack.pop();
    } else {
      return false;
    }
  }
  skipSpace();
  return i === n;
}
