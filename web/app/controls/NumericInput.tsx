// A digits-only number field: full-width digits from an input method count, everything else is
// dropped, the reported number is clamped, and an empty field becomes the minimum when left.

import { type InputHTMLAttributes, useEffect, useRef, useState } from "react";

/** Full-width digits as ASCII, then every non-digit removed. */
export function digitsOnly(text: string): string {
  return text.replace(/[０-９]/g, (d) => String.fromCharCode(d.charCodeAt(0) - 0xfee0)).replace(/[^0-9]/g, "");
}

export function clampNumber(value: number, min: number, max: number): number {
  return Math.max(min, Math.min(max, value));
}

export interface NumericInputProps
  extends Omit<InputHTMLAttributes<HTMLInputElement>, "value" | "onChange" | "min" | "max" | "type"> {
  value: number;
  onChange: (value: number) => void;
  min?: number;
  max?: number;
}

export function NumericInput({ value, onChange, min = 0, max = Number.POSITIVE_INFINITY, ...rest }: NumericInputProps) {
  const [shown, setShown] = useState(String(value));
  const focused = useRef(false);
  const composing = useRef(false);

  // Outside changes show at once, but wait while the writer is in the field.
  useEffect(() => {
    if (!focused.current) setShown(String(value));
  }, [value]);

  const commit = (text: string) => {
    const digits = digitsOnly(text);
    if (digits === "") {
      setShown("");
      return;
    }
    const n = Number(digits);
    if (n > max) {
      setShown(String(max));
      onChange(max);
      return;
    }
    setShown(digits);
    onChange(clampNumber(n, min, max));
  };

  const settle = () => {
    const digits = digitsOnly(shown);
    const n = digits === "" ? min : clampNumber(Number(digits), min, max);
    setShown(String(n));
    onChange(n);
  };

  return (
    <input
      type="text"
      inputMode="numeric"
      {...rest}
      value={shown}
      onFocus={() => {
        focused.current = true;
      }}
      onBlur={() => {
        focused.current = false;
        settle();
      }}
      onCompositionStart={() => {
        composing.current = true;
      }}
      onCompositionEnd={(e) => {
        composing.current = false;
        commit(e.currentTarget.value);
      }}
      onChange={(e) => {
        if (composing.current) setShown(e.target.value);
        else commit(e.target.value);
      }}
    />
  );
}
