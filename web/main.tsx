import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { inDesktopHost, listen } from "./bridge/host";
import { saveWindowSize } from "./bridge/windowGeometry";

function Boot() {
  return <main className="qrl-boot">Quorlin Writer</main>;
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
