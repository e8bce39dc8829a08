// What the input-method repairs cost: the after-transaction rules on every keystroke (outside a
// composition only the zero-width and tate-chu-yoko rules look, and only at the changed text) and
// the rules plus the three commit repairs on a composition commit, in a 200-page script. The
// baseline is the same editor state without the repairs, measured in the same run.
import { TextSelection, type EditorState } from "prosemirror-state";
import { existsSync } from "node:fs";
import { it } from "vitest";
import { Program, programPath } from "../e2e/harness";
import { compositionState } from "../web/editor/composition";
import { compositionRules, restoreDialogBody, splitMergedCommit, takeStartFields, trimDuplicatedTail } from "../web/editor/imeRepair";
import { createEditorState } from "../web/editor/state";
import { sampleScript, summarize, type TypingSummary } from "../web/testing/editorBench";

const RUNS = 2000;

function caretInMiddle(state: EditorState): EditorState {
  let pos = 0;
  for (let i = 0; i < state.doc.childCount / 2; i++) pos += state.doc.child(i).nodeSize;
  return state.apply(state.tr.setSelection(TextSelection.near(state.doc.resolve(pos + 1))));
}

function time(f: () => void): number[] {
  const samples: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    const t = performance.now();
    f();
    samples.push(performance.now() - t);
  }
  return samples;
}

const fmt = (s: number[]) => {
  const r = summarize(s);
  return `median ${(r.median * 1000).toFixed(1)} µs, p99 ${(r.p99 * 1000).toFixed(1)} µs`;
};

it("input-method repairs: keystroke and composition commit in a 200-page script", () => {
  const text = sampleScript(200);
  const bare = caretInMiddle(createEditorState(text));
  const repaired = caretInMiddle(createEditorState(text, { compositionRules: compositionRules() }));
  const type = (s: EditorState) => () => void s.applyTransaction(s.tr.insertText("あ"));
  // Warm both paths before measuring.
  time(type(bare));
  time(type(repaired));
  const plainBase = time(type(bare));
  const plainRules = time(type(repaired));
  console.log(`keystroke outside a composition, baseline: ${fmt(plainBase)}`);
  console.log(`keystroke outside a composition, with the repairs: ${fmt(plainRules)} ` +
    `(ratio ${(summarize(plainRules).median / summarize(plainBase).median).toFixed(2)})`);

  takeStartFields(repaired);
  const commit = (s: EditorState, fixes: boolean) => () => {
    compositionState.composing = false;
    compositionState.lastEnd = Date.now();
    let next = s.applyTransaction(s.tr.insertText("日本語")).state;
    if (!fixes) return;
    for (const fix of [restoreDialogBody, splitMergedCommit, trimDuplicatedTail]) {
      const tr = fix(next, "日本語", compositionState);
      if (tr) next = next.apply(tr);
    }
  };
  time(commit(bare, false));
  time(commit(repaired, true));
  const commitBase = time(commit(bare, false));
  const commitRules = time(commit(repaired, true));
  compositionState.lastEnd = 0;
  console.log(`composition commit, baseline: ${fmt(commitBase)}`);
  console.log(`composition commit, with the rules and the commit repairs: ${fmt(commitRules)}; added median ` +
    `${((summarize(commitRules).median - summarize(commitBase).median) * 1000).toFixed(1)} µs, p99 ` +
    `${((summarize(commitRules).p99 - summarize(commitBase).p99) * 1000).toFixed(1)} µs (goal <= 1 ms)`);
});

// Typing in the real program, 200-page script: with the repairs, and with their rules taken out of
// the same editor, alternating so that the machine's load falls on both alike.
it("input-method repairs: keystroke to painted frame in WebKitGTK with and without the rules", async () => {
  if (!existsSync(programPath) || !process.env.DISPLAY) {
    console.log("skipped: no built program or no display");
    return;
  }
  const app = await Program.launch();
  const call = <T>(expression: string) =>
    app.executeAsync<T>(`const done = arguments[arguments.length - 1]; ${expression}.then(done, (e) => done(String(e)));`);
  try {
    await app.loadEditorBench();
    const withRules: number[] = [];
    const without: number[] = [];
    for (let round = 0; round < 4; round++) {
      await call("window.__qrlEditorBench.open(200)");
      withRules.push(...(await call<TypingSummary>("window.__qrlEditorBench.typing(50, 40)")).samples);
      await app.execute("window.__qrlIme.dropRules()");
      without.push(...(await call<TypingSummary>("window.__qrlEditorBench.typing(50, 40)")).samples);
    }
    const a = summarize(without);
    const b = summarize(withRules);
    console.log(`keystroke to painted frame without the rules (baseline): median ${a.median.toFixed(2)} ms, p99 ${a.p99.toFixed(2)} ms (n ${a.n})`);
    console.log(`keystroke to painted frame with the rules: median ${b.median.toFixed(2)} ms, p99 ${b.p99.toFixed(2)} ms (n ${b.n}); ratio ${(b.median / a.median).toFixed(2)}`);
  } finally {
    await app.close();
  }
});
