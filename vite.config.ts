import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { fileURLToPath } from "node:url";

// The page is embedded into the executable; it is served from app://localhost/.
export default defineConfig({
  root: fileURLToPath(new URL("./web", import.meta.url)),
  base: "/",
  plugins: [react(), tailwindcss()],
  build: {
    outDir: fileURLToPath(new URL("./web-dist", import.meta.url)),
    emptyOutDir: true,
    target: "safari16",
    sourcemap: false,
    chunkSizeWarningLimit: 4096,
    rollupOptions: {
      // The measuring hooks are an entry of their own, which only a browser driver loads.
      input: {
        index: fileURLToPath(new URL("./web/index.html", import.meta.url)),
        "bench-hooks": fileURLToPath(new URL("./web/testing/benchHooks.ts", import.meta.url)),
      },
      output: {
        entryFileNames: (chunk) => (chunk.name === "bench-hooks" ? "bench-hooks.js" : "assets/[name]-[hash].js"),
      },
    },
  },
});
