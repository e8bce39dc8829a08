import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { inDesktopHost, listen } from "./bridge/host";
import { saveWindowSize } from "./bridge/windowGeometry";
import { EditorScreen } from "./app/EditorScreen";
import "./app/styles.css";

function Boot() {
  return <EditorScreen />;
}

if (inDesktopHost) {
  void listen("window-resized", () => saveWindowSize());
  void listen("window-moved", () => saveWindowSize());
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <Boot />
  </StrictMode>,
);
