import { AppShell } from "./AppShell";
import { TooltipLayer } from "./TooltipLayer";
import { PrintRoot } from "../print/PrintRoot";

/** The page's root, mounted once into the element with id "root". */
export function AppRoot() {
  return (
    <>
      <AppShell />
      <PrintRoot />
      <TooltipLayer />
    </>
  );
}
