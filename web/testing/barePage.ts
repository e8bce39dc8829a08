// What both bare pages share: the manuscript's grid values on the root, and the page's key timing.

import "./bare.css";
import { manuscriptCssVars } from "../manuscript/grid";
import { installKeyTiming } from "./keyBench";

export function setUpBarePage(): () => Promise<number[]> {
  for (const [name, value] of Object.entries(manuscriptCssVars())) document.documentElement.style.setProperty(name, value);
  return installKeyTiming();
}
