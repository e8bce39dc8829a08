import { AppShell } from "./AppShell";
import { TooltipLayer } from "./TooltipLayer";

/** The page's root, mounted once into the element with id "root". */
export function AppRoot() {
  return (
    <>
      <AppShell />
      <TooltipLayer />
    </>
  );
}
