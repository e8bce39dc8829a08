// The framework's platform queries.
import { invoke } from "./host";

let platformName: Promise<string> | undefined;

/** The platform name ("linux", "macos", "windows"); asked once per page. */
export function platform(): Promise<string> {
  platformName ??= invoke<string>("plugin:os|platform").catch(() => {
    platformName = undefined;
    return "";
  });
  return platformName;
}
