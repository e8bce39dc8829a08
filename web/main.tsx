import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { AppRoot } from "./app/AppRoot";
import { startPageStore } from "./store";
import "./app/styles.css";

// The store comes first: it reads the settings and applies the theme before anything renders.
startPageStore();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <AppRoot />
  </StrictMode>,
);
