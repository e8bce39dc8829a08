// Installs the built program into a temporary prefix with `cmake --install`, as a writer would.
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { freshDir, repoRoot } from "./harness";

export interface Installed {
  prefix: string;
  exe: string;
  share: string;
}

export function installToTempPrefix(): Installed {
  const prefix = freshDir("qrl-prefix-");
  execFileSync("cmake", ["--install", join(repoRoot, "build"), "--prefix", prefix], { stdio: "pipe" });
  return { prefix, exe: join(prefix, "bin", "quorlin-writer"), share: join(prefix, "share") };
}
