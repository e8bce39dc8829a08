// The page's folders depend one way. This reads every import of the production files under web/ and
// fails on an import against the allowed direction, on a circle of files, and on a host call made
// outside bridge/. Test files may import anything.
import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { describe, expect, it } from "vitest";

const webDir = dirname(new URL(import.meta.url).pathname);

/** What each folder may import besides itself; "." is web/ itself (the entry). */
const allowed: Record<string, readonly string[]> = {
  lib: [],
  model: ["lib"],
  i18n: ["lib"],
  bridge: ["lib"],
  manuscript: ["model", "lib"],
  store: ["model", "manuscript", "i18n", "lib"],
  editor: ["model", "manuscript", "i18n", "store", "lib"],
  workflows: ["model", "manuscript", "i18n", "store", "bridge", "lib"],
  print: ["model", "manuscript", "i18n", "lib"],
  interchange: ["model", "manuscript", "i18n", "lib"],
  app: ["model", "manuscript", "i18n", "store", "bridge", "editor", "workflows", "print", "interchange", "lib"],
  ".": ["app", "store"],
};

/** Test helpers may use any folder; no production folder may use them. */
const anything = "testing";

const isTest = (file: string) => /\.test\.tsx?$/.test(file);

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const path = join(dir, e.name);
    if (e.isDirectory()) return e.name === "public" ? [] : sourceFiles(path);
    return /\.tsx?$/.test(e.name) && !e.name.endsWith(".d.ts") ? [path] : [];
  });
}

const specifier = /(?:\bfrom\s*|\bimport\s*\(\s*|^\s*import\s+)["']([^"']+)["']/gm;

function resolveImport(from: string, spec: string, files: ReadonlySet<string>): string | null {
  if (!spec.startsWith(".")) return null;
  const base = resolve(dirname(from), spec.split("?")[0]);
  for (const candidate of [base, `${base}.ts`, `${base}.tsx`, join(base, "index.ts"), join(base, "index.tsx")]) {
    if (files.has(candidate)) return candidate;
  }
  return null;
}

const folderOf = (file: string) => {
  const parts = relative(webDir, file).split("/");
  return parts.length === 1 ? "." : parts[0];
};

/** Every import between production files (type-only ones included), and the names taken from bridge/host. */
function productionImports(): { edges: [string, string][]; hostNames: [string, string][] } {
  const files = sourceFiles(webDir);
  const known = new Set(files);
  const edges: [string, string][] = [];
  const hostNames: [string, string][] = [];
  for (const file of files.filter((f) => !isTest(f))) {
    const text = readFileSync(file, "utf8");
    for (const m of text.matchAll(specifier)) {
      const target = resolveImport(file, m[1], known);
      if (target === null) continue;
      edges.push([file, target]);
      if (relative(webDir, target) === "bridge/host.ts" && folderOf(file) !== "bridge") {
        const clause = text.slice(text.lastIndexOf("import", m.index), m.index);
        for (const name of ["invoke", "listen"]) if (new RegExp(`\\b${name}\\b`).test(clause)) hostNames.push([file, name]);
      }
    }
  }
  return { edges, hostNames };
}

const show = (file: string) => relative(webDir, file);

describe("the page's folders", () => {
  const { edges, hostNames } = productionImports();

  it("finds the imports it judges", () => {
    expect(edges.length).toBeGreaterThan(100);
    expect(edges.some(([a, b]) => show(a) === "app/AppShell.tsx" && show(b) === "store/index.ts")).toBe(true);
  });

  it("import only in the allowed direction, and never from testing/", () => {
    const against = edges
      .filter(([from, to]) => {
        const a = folderOf(from);
        const b = folderOf(to);
        return a !== b && a !== anything && !(allowed[a] ?? []).includes(b);
      })
      .map(([from, to]) => `${show(from)} → ${show(to)}`);
    expect(against).toEqual([]);
  });

  it("every folder is placed", () => {
    const unplaced = [...new Set(edges.flatMap(([a, b]) => [a, b]).map(folderOf))].filter((f) => f !== anything && !(f in allowed));
    expect(unplaced).toEqual([]);
  });

  // Type-only imports count too: a circle of types is still two files that cannot be read apart.
  it("have no circle of files", () => {
    const next = new Map<string, string[]>();
    for (const [a, b] of edges) next.set(a, [...(next.get(a) ?? []), b]);
    const state = new Map<string, "open" | "done">();
    const circles: string[] = [];
    const visit = (file: string, path: string[]) => {
      state.set(file, "open");
      for (const to of next.get(file) ?? []) {
        if (state.get(to) === "open") circles.push([...path.slice(path.indexOf(to)), to].map(show).join(" → "));
        else if (!state.has(to)) visit(to, [...path, to]);
      }
      state.set(file, "done");
    };
    for (const file of next.keys()) if (!state.has(file)) visit(file, [file]);
    expect(circles).toEqual([]);
  });

  it("call the host only from bridge/", () => {
    expect(hostNames.map(([file, name]) => `${show(file)} takes ${name}`)).toEqual([]);
  });
});
