import { AppShell } from "./AppShell";

/** The page's root, mounted once into the element with id "root". */
export function AppRoot() {
  return <AppShell />;
}
