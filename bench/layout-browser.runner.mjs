// Runs the layout benchmark in Chromium (Debian's binary through playwright-core): bundles
// bench/layout-browser.ts with Vite into a temporary folder, opens it and prints the figures.
// Usage: node bench/layout-browser.runner.mjs [runs]. The bundle and its index.html also open in
// any other engine (for example a WebKitGTK view); the figures then show in the page.

import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { build } from "vite";

const root = fileURLToPath(new URL("..", import.meta.url));
const runs = Number(process.argv[2] ?? 300);
const work = mkdtempSync(join(tmpdir(), "qrl-layout-bench-"));
const outDir = join(work, "dist");

await build({
  configFile: false,
  root,
  logLevel: "warn",
  build: {
    outDir,
    emptyOutDir: true,
    minify: false,
    target: "es2022",
    lib: { entry: join(root, "bench/layout-browser.ts"), formats: ["iife"], name: "LayoutBench", fileName: () => "layout-bench.js" },
  },
});
writeFileSync(join(outDir, "index.html"), '<!doctype html><meta charset="utf-8"><title>layout bench</title><body><script src="layout-bench.js"></script></body>');

// Served cross-origin isolated: without it the engine coarsens performance.now() to 0.1 ms.
const server = createServer((req, res) => {
  const name = new URL(req.url ?? "/", "http://localhost").pathname === "/layout-bench.js" ? "layout-bench.js" : "index.html";
  res.writeHead(200, {
    "Content-Type": name.endsWith(".js") ? "text/javascript" : "text/html",
    "Cross-Origin-Opener-Policy": "same-origin",
    "Cross-Origin-Embedder-Policy": "require-corp",
  });
  res.end(readFileSync(join(outDir, name)));
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const port = server.address().port;

const executablePath = execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
const context = await chromium.launchPersistentContext(join(work, "profile"), {
  executablePath,
  headless: true,
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync"],
});
let failed = false;
try {
  const page = context.pages()[0] ?? (await context.newPage());
  page.on("console", (msg) => {
    if (msg.text().startsWith("[layout]")) console.log(msg.text().replace("[layout]", "[layout/chromium]"));
  });
  await page.goto(`http://127.0.0.1:${port}/index.html?runs=${runs}`);
  console.log(`[layout/chromium] cross-origin isolated: ${await page.evaluate(() => crossOriginIsolated)}`);
  await page.waitForFunction(() => window.layoutBench?.done, null, { timeout: 900_000, polling: 500 });
  const error = await page.evaluate(() => window.layoutBench.error);
  if (error) {
    console.log(`layout benchmark failed in the browser: ${error}`);
    failed = true;
  }
} finally {
  await context.close();
  server.close();
  rmSync(work, { recursive: true, force: true });
}
console.log(failed ? "0 passed, 1 failed" : "1 passed, 0 failed");
process.exit(failed ? 1 : 0);
