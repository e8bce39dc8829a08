// The installed program as the desktop sees it: its entry and MIME types validate, a file manager
// recognises our files, and opening one through GIO hands it to the running program.
import { execFileSync, spawnSync } from "node:child_process";
import { readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import { freshDir, programsClosedAfterEach, waitFor } from "./harness";
import { installToTempPrefix, type Installed } from "./install";

const launch = programsClosedAfterEach();
let installed: Installed;
let desktopEnv: Record<string, string>;

beforeAll(() => {
  installed = installToTempPrefix();
  // The prefix's data folder, and nothing of the user's, is where the desktop looks.
  desktopEnv = {
    ...(process.env as Record<string, string>),
    XDG_DATA_DIRS: `${installed.share}:/usr/share`,
    XDG_DATA_HOME: freshDir("qrl-xdg-data-"),
    XDG_CONFIG_HOME: freshDir("qrl-xdg-config-"),
    XDG_CURRENT_DESKTOP: "GNOME",
    GSETTINGS_BACKEND: "memory",
  };
});

describe("installation", () => {
  it("puts the program, a valid desktop entry, the MIME types and the icon under the prefix", () => {
    expect(statSync(installed.exe).mode & 0o111).not.toBe(0);
    const entry = join(installed.share, "applications", "com.quorlin.writer.desktop");
    const validation = spawnSync("desktop-file-validate", [entry], { encoding: "utf8" });
    expect(validation.stdout + validation.stderr).toBe("");
    expect(validation.status).toBe(0);
    const text = readFileSync(entry, "utf8");
    expect(text).toContain(`Exec=${installed.exe} %F\n`);
    expect(text).toContain("MimeType=application/x-quorlin-project;application/x-quorlin-draft;\n");
    expect(text).toContain("Icon=com.quorlin.writer\n");
    for (const size of [16, 32, 48, 128, 256]) {
      const icon = join(installed.share, "icons", "hicolor", `${size}x${size}`, "apps", "com.quorlin.writer.png");
      const dims = execFileSync("identify", ["-format", "%wx%h", icon], { encoding: "utf8" });
      expect(dims).toBe(`${size}x${size}`);
    }
    // The MIME database builds from our XML without a complaint.
    const mime = spawnSync("update-mime-database", ["-V", join(installed.share, "mime")], { encoding: "utf8" });
    expect(mime.status).toBe(0);
    expect(mime.stderr).not.toMatch(/error|warning|invalid/i);
  });

  it("names our types for project and draft files, by extension and by first bytes", () => {
    const dir = freshDir();
    const files: Array<[string, string, string]> = [
      // Older projects are plain text: the name decides.
      ["台本.qrlproj", "○夜の駅\n", "application/x-quorlin-project"],
      ["稿.QRLDRAFT", "x\n", "application/x-quorlin-draft"],
      ["名前のない作品", '{"proj":1,"title":"夜の駅"}\n{"draft":{"id":"d1"}}\n', "application/x-quorlin-project"],
      ["名前のない稿", '{"qrldraft":1,"title":"夜の駅"}\n', "application/x-quorlin-draft"],
    ];
    for (const [name, content, type] of files) {
      const path = join(dir, name);
      writeFileSync(path, content);
      const answer = execFileSync("xdg-mime", ["query", "filetype", path], { env: desktopEnv, encoding: "utf8" });
      expect(answer.trim(), name).toBe(type);
    }
    const handler = execFileSync("gio", ["mime", "application/x-quorlin-project"], { env: desktopEnv, encoding: "utf8" });
    expect(handler).toContain("com.quorlin.writer.desktop");
  });
});

describe("opening a project from the file manager", () => {
  it("gio open hands the file to the running program, which opens it", async () => {
    const app = await launch({ program: installed.exe });
    const title = () => app.invoke("plugin:window|title").then((a) => a.ok);
    await waitFor("frame ready", async () => (await title()) === "Quorlin Writer");
    const file = join(freshDir(), "ダブルクリック.qrlproj");
    writeFileSync(file, "○夜の駅\n");
    // Launched the way a file manager does: through the default handler of the file's type.
    execFileSync("gio", ["open", file], { env: desktopEnv, stdio: "pipe", timeout: 15_000 });
    await waitFor("file opened in the running window", async () => (await title()) === "ダブルクリック - Quorlin Writer", 20_000);

    // The window shows the installed icon's picture.
    const id = execFileSync("xdotool", ["search", "--name", "ダブルクリック - Quorlin Writer"], { encoding: "utf8" }).trim().split("\n")[0];
    const icon = execFileSync("xprop", ["-id", id, "-len", "100000000", "_NET_WM_ICON"], { encoding: "utf8", maxBuffer: 64 << 20 });
    expect(icon).toContain("Icon (256 x 256):");
  });
});
