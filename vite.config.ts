import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { noticesPlugins } from "./scripts/notices.ts";

// One version for the host and the page: the application configuration's.
const appConfig = JSON.parse(readFileSync(new URL("./config/app.json", import.meta.url), "utf8")) as { version: string };

// The page is embedded into the executable; it is served from app://localhost/.
export default defineConfig({
  root: fileURLToPath(new URL("./web", import.meta.url)),
  base: "/",
  plugins: [react(), tailwindcss(), ...noticesPlugins()],
  define: { __QRL_VERSION__: JSON.stringify(appConfig.version) },
  build: {
    outDir: fileURLToPath(new URL("./web-dist", import.meta.url)),
    emptyOutDir: true,
    target: "safari16",
    sourcemap: false,
    chunkSizeWarningLimit: 4096,
  },
});
