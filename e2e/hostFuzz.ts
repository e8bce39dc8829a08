// Random calls to every host command and service through the page's bridge of the real program.
// Values are drawn from a seeded generator; the page makes the calls, each raced against a timeout.
import type { Program } from "./harness";

/** Every command the page may call, with the keys it reads. Commands that end the program or the window are left out. */
export const fuzzedCommands: Record<string, string[]> = {
  write_file: ["path", "content"],
  read_dropped_file: ["path"],
  write_bytes: ["path", "bytes"],
  read_file_bytes: ["path"],
  recovery_write: ["content"],
  recovery_read: [],
  recovery_clear: [],
  frontend_ready: [],
  window_size_save: ["width", "height", "x", "y"],
  set_vertical_ime: ["vertical"],
  has_package_identity: [],
  open_devtools: [],
  export_pdf: ["path", "rects", "sheet", "meta"],
  "plugin:dialog|message": ["title", "message", "kind", "buttons", "cancel"],
  "plugin:dialog|open": ["title", "filters", "defaultPath", "multiple"],
  "plugin:dialog|save": ["title", "filters", "defaultPath", "multiple"],
  "plugin:fs|read_text_file": ["path"],
  "plugin:event|listen": ["event"],
  "plugin:event|unlisten": ["event"],
  "plugin:menu|set_app_menu": ["menu"],
  "plugin:menu|items": [],
  "plugin:window|set_title": ["value"],
  "plugin:window|title": [],
  "plugin:window|inner_size": [],
  "plugin:window|outer_size": [],
  "plugin:window|inner_position": [],
  "plugin:window|outer_position": [],
  "plugin:window|scale_factor": [],
  "plugin:window|is_visible": [],
  "plugin:os|platform": [],
  "plugin:os|locale": [],
  "plugin:os|version": [],
  "plugin:app|version": [],
  "plugin:app|name": [],
  "plugin:clipboard-manager|read_text": [],
};

/** xorshift32: the same calls for the same seed. */
function generator(seed: number): () => number {
  let s = seed >>> 0 || 1;
  return () => {
    s ^= s << 13;
    s >>>= 0;
    s ^= s >>> 17;
    s ^= s << 5;
    s >>>= 0;
    return s / 0x1_0000_0000;
  };
}

const texts = ["", "/", "/etc/passwd", "/dev/zero", "a\u0000b", "../../x", "\u{10ff91}", "台本.qrlproj", "%00", "x".repeat(5000), "\ud800"];

/** A value of any JSON kind; `{ __deep: n }` is built in the page as n nested lists. */
function randomValue(rand: () => number, depth = 0): unknown {
  const r = rand();
  if (r < 0.1) return null;
  if (r < 0.2) return rand() < 0.5;
  if (r < 0.3) return [0, -1, 1.5, 255, 256, 2 ** 32, -(2 ** 31) - 1, 1e308, Number.MAX_SAFE_INTEGER][Math.floor(rand() * 9)];
  if (r < 0.5) return texts[Math.floor(rand() * texts.length)];
  // Very deep values cost the page seconds to build; a few are enough.
  if (r < 0.52) return { __deep: rand() < 0.9 ? 1000 : 100_000 };
  if (depth > 4) return "leaf";
  if (r < 0.75) return Array.from({ length: Math.floor(rand() * 5) }, () => randomValue(rand, depth + 1));
  const keys = ["name", "extensions", "menus", "id", "label", "items", "left", "top", "width", "height", "title", "x"];
  return Object.fromEntries(Array.from({ length: Math.floor(rand() * 4) }, () => [keys[Math.floor(rand() * keys.length)], randomValue(rand, depth + 1)]));
}

function randomCall(rand: () => number): [string, unknown] {
  const names = Object.keys(fuzzedCommands);
  const name = names[Math.floor(rand() * names.length)];
  if (rand() < 0.05) return [name, randomValue(rand)];
  const args: Record<string, unknown> = {};
  for (const key of fuzzedCommands[name]) if (rand() < 0.85) args[key] = randomValue(rand);
  if (rand() < 0.1) args.extra = randomValue(rand);
  return [name, args];
}

/** Makes `calls` random calls in batches; answers how many were answered (a result or an error) in time. */
export async function fuzzHostCalls(app: Program, opts: { seed: number; calls: number; batch?: number }): Promise<{ calls: number; answered: number }> {
  const rand = generator(opts.seed);
  const batch = opts.batch ?? 200;
  let answered = 0;
  for (let done = 0; done < opts.calls; done += batch) {
    const list = Array.from({ length: Math.min(batch, opts.calls - done) }, () => randomCall(rand));
    answered += await app.executeAsync<number>(
      `const done = arguments[arguments.length - 1];
       const build = (v) => {
         if (Array.isArray(v)) return v.map(build);
         if (v && typeof v === "object") {
           if (typeof v.__deep === "number") { let x = 0; for (let i = 0; i < v.__deep; i++) x = [x]; return x; }
           return Object.fromEntries(Object.entries(v).map(([k, x]) => [k, build(x)]));
         }
         return v;
       };
       const timeout = () => new Promise((r) => setTimeout(() => r(false), 20000));
       Promise.all(arguments[0].map(([cmd, args]) =>
         Promise.race([window.__QRL_HOST__.invoke(cmd, build(args)).then(() => true, () => true), timeout()])))
         .then((all) => done(all.filter(Boolean).length), (e) => done(-1e9));`,
      list,
    );
  }
  return { calls: opts.calls, answered };
}
