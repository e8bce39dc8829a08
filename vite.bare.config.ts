import { defineConfig } from "vite";
import { fileURLToPath } from "node:url";

// The bare editors the keystroke benchmark compares the program with. A build of their own, so the program's
// page files (and how they are split into chunks) stay as they are; qrl-bare-host serves this folder.
const page = (name: string) => fileURLToPath(new URL(`./web/testing/${name}.html`, import.meta.url));

export default defineConfig({
  root: fileURLToPath(new URL("./web/testing", import.meta.url)),
  base: "/",
  build: {
    outDir: fileURLToPath(new URL("./web-dist-bare", import.meta.url)),
    emptyOutDir: true,
    target: "safari16",
    sourcemap: false,
    rollupOptions: { input: { "bare-contenteditable": page("bare-contenteditable"), "bare-prosemirror": page("bare-prosemirror") } },
  },
});
