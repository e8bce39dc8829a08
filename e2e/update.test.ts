// Self-update against a loopback https feed: the program installed in a temporary prefix finds the
// signed newer build, downloads it with progress, replaces its executable and restarts into it; a
// tampered package and a kill at the wrong moment never leave a broken executable.
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { readFileSync, readdirSync, readlinkSync, writeFileSync } from "node:fs";
import { createServer, type Server } from "node:https";
import type { AddressInfo } from "node:net";
import { arch } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { freshDir, programPath, programsClosedAfterEach, repoRoot, scriptedDialogs, waitFor, type Program } from "./harness";
import { installToTempPrefix } from "./install";

const launch = programsClosedAfterEach();
const version = JSON.parse(readFileSync(join(repoRoot, "package.json"), "utf8")).version as string;
const nextExe = join(programPath, "..", "quorlin-writer-next");
const sha = (b: Buffer) => createHash("sha256").update(b).digest("hex");
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

type Mode = "good" | "tampered" | "slow" | "to-http" | "current";
let mode: Mode = "good";
let server: Server;
let settingsFile: string;
const requests: string[] = [];
let nextBytes: Buffer;

beforeAll(async () => {
  const dir = freshDir("qrl-update-");
  // A throwaway signing key and certificate, trusted only by this test's program.
  execFileSync("minisign", ["-G", "-W", "-p", join(dir, "test.pub"), "-s", join(dir, "test.key")], { stdio: "pipe" });
  nextBytes = readFileSync(nextExe);
  const pkg = join(dir, "quorlin-writer");
  writeFileSync(pkg, nextBytes);
  execFileSync("minisign", ["-S", "-s", join(dir, "test.key"), "-m", pkg, "-x", pkg + ".minisig", "-t", "quorlin-writer 9999.0.0"], {
    stdio: "pipe",
  });
  const signature = readFileSync(pkg + ".minisig").toString("base64");
  execFileSync("openssl", [
    "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1",
    "-keyout", join(dir, "key.pem"), "-out", join(dir, "cert.pem"), "-subj", "/CN=localhost",
    "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
  ], { stdio: "pipe" });

  server = createServer({ key: readFileSync(join(dir, "key.pem")), cert: readFileSync(join(dir, "cert.pem")) }, (req, res) => {
    requests.push(req.url ?? "");
    const port = (server.address() as AddressInfo).port;
    if (req.url?.startsWith("/v1/quorlin-writer/update/") && mode === "current") {
      res.statusCode = 204;
      res.end();
      return;
    }
    if (req.url?.startsWith("/v1/quorlin-writer/update/")) {
      res.setHeader("content-type", "application/json");
      res.end(JSON.stringify({ version: "9999.0.0", notes: "新しい版\nNew build", url: `https://127.0.0.1:${port}/pkg`, signature }));
      return;
    }
    if (req.url === "/pkg" && mode === "to-http") {
      res.statusCode = 302;
      res.setHeader("location", `http://127.0.0.1:${port}/plain`);
      res.end();
      return;
    }
    if (req.url === "/pkg") {
      const body = Buffer.from(nextBytes);
      if (mode === "tampered") body[body.length >> 1] ^= 0xff;
      res.setHeader("content-length", String(body.length));
      // In slices with pauses, so the download is seen under way.
      const slices = 40;
      const step = Math.ceil(body.length / slices);
      const pause = mode === "slow" ? 150 : 40;
      let at = 0;
      const next = () => {
        if (res.destroyed) return;
        if (at >= body.length) return void res.end();
        res.write(body.subarray(at, at + step));
        at += step;
        setTimeout(next, pause);
      };
      next();
      return;
    }
    res.statusCode = 404;
    res.end();
  });
  await new Promise<void>((r) => server.listen(0, "127.0.0.1", () => r()));
  const port = (server.address() as AddressInfo).port;
  settingsFile = join(dir, "updater.json");
  writeFileSync(
    settingsFile,
    JSON.stringify({
      endpoint: `https://127.0.0.1:${port}/v1/quorlin-writer/update/{{target}}/{{arch}}/{{current_version}}`,
      pubkey: readFileSync(join(dir, "test.pub")).toString("base64"),
      ca: join(dir, "cert.pem"),
    }),
  );
});

afterAll(() => new Promise<void>((r) => (server ? server.close(() => r()) : r())));

/** The processes running the executable at `exe` (its old, replaced file counts too). */
function pidsOf(exe: string): number[] {
  const pids: number[] = [];
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const target = readlinkSync(`/proc/${name}/exe`);
      if (target === exe || target === `${exe} (deleted)`) pids.push(Number(name));
    } catch {
      // gone, or not ours
    }
  }
  return pids;
}

const versionOf = (exe: string) => execFileSync(exe, ["--version"], { encoding: "utf8" }).trim();

async function startWithOffer(exe: string): Promise<Program> {
  const app = await launch({ program: exe, env: { QRL_TEST_UPDATER: settingsFile } });
  // The check at start finds the newer version and offers it.
  await waitFor("update offered", () =>
    app.execute<boolean>("const d = document.querySelector('[role=dialog]'); return !!d && d.textContent.includes('9999.0.0')"),
  20_000);
  return app;
}

const clickUpdate = (app: Program) =>
  app.execute(
    "[...document.querySelectorAll('[role=dialog] button')].find((b) => /^(Update|更新する)$/.test(b.textContent.trim())).click()",
  );
const barWidth = (app: Program) =>
  app.execute<string | null>("const b = document.querySelector('.qrl-update-progress'); return b ? b.style.width : null");

describe("self-update from a loopback https feed", () => {
  it("offers the newer version, installs it with progress and restarts into it", async () => {
    mode = "good";
    const { exe } = installToTempPrefix();
    const app = await startWithOffer(exe);
    expect(requests).toContain(`/v1/quorlin-writer/update/linux/${arch() === "x64" ? "x86_64" : arch()}/${version}`);
    expect(await app.execute<string>("return document.querySelector('.qrl-update-notes').textContent")).toBe("新しい版\nNew build");
    const [pid] = pidsOf(exe);
    expect(pid).toBeGreaterThan(0);

    await clickUpdate(app);
    const widths = new Set<string>();
    await waitFor(
      "executable replaced",
      async () => {
        try {
          const w = await barWidth(app);
          if (w) widths.add(w);
        } catch {
          // the page goes away with the restart
        }
        return sha(readFileSync(exe)) === sha(nextBytes);
      },
      60_000,
    );
    // Progress reached the dialog while the download ran.
    expect([...widths].some((w) => w !== "0%" && w !== "100%")).toBe(true);

    // The same process now runs the new file, not the replaced one.
    await waitFor("restarted into the new executable", () => {
      try {
        return readlinkSync(`/proc/${pid}/exe`) === exe;
      } catch {
        return false;
      }
    }, 20_000);
    expect(readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0")).toContain("--automation");
    expect(versionOf(exe)).toBe("Quorlin Writer 9999.0.0");
  });

  it("the menu's check reports an up-to-date program, and offers a newer version when there is one", async () => {
    mode = "current";
    const d = scriptedDialogs();
    const app = await launch({ env: { QRL_TEST_UPDATER: settingsFile, ...d.env } });
    // The item exists once the menu is built with self-update allowed.
    await waitFor("menu item", async () => (await app.invoke("plugin:menu|activate", { id: "checkUpdates" })).ok === null);
    await waitFor("outcome reported", () => d.questions().length > 0, 20_000);
    expect(d.questions()).toEqual([
      expect.objectContaining({ kind: "info", title: "Update", message: `You are up to date (version ${version}).` }),
    ]);
    expect(await app.execute<boolean>("return !!document.querySelector('[role=dialog]')")).toBe(false);

    mode = "good";
    await app.invoke("plugin:menu|activate", { id: "checkUpdates" });
    await waitFor("offer shown", () =>
      app.execute<boolean>("const d = document.querySelector('[role=dialog]'); return !!d && d.textContent.includes('9999.0.0')"),
    20_000);
  });

  it("refuses a tampered package, and a redirect to http, and leaves the installed executable byte-identical", async () => {
    mode = "tampered";
    const { exe } = installToTempPrefix();
    const before = sha(readFileSync(exe));
    const app = await startWithOffer(exe);
    await clickUpdate(app);
    const alert = await waitFor(
      "the failure in the dialog",
      () => app.execute<string | null>("const a = document.querySelector('.qrl-alert-error'); return a ? a.textContent : null"),
      60_000,
    );
    expect(alert).toContain("signature does not match");
    expect(sha(readFileSync(exe))).toBe(before);

    // Trying again, the package now lies behind a redirect to plain http, which is not followed.
    mode = "to-http";
    await clickUpdate(app);
    await waitFor("the redirect refused", async () => {
      const text = await app.execute<string | null>("const a = document.querySelector('.qrl-alert-error'); return a ? a.textContent : null");
      return text?.includes("not https") ?? false;
    }, 30_000);
    expect(requests).not.toContain("/plain");
    expect(readdirSync(join(exe, ".."))).toEqual(["quorlin-writer"]);
    expect(versionOf(exe)).toBe(`Quorlin Writer ${version}`);
  });

  it("a kill during the download or the replacement leaves a whole old or new executable", async () => {
    const oldHash = sha(readFileSync(programPath));
    for (const moment of ["download", "replace"] as const) {
      mode = moment === "download" ? "slow" : "good";
      const { exe } = installToTempPrefix();
      const app = await startWithOffer(exe);
      const [pid] = pidsOf(exe);
      await clickUpdate(app);
      if (moment === "download") {
        await waitFor("download under way", async () => {
          const w = await barWidth(app);
          return w !== null && w !== "0%" && w !== "100%";
        }, 30_000);
      } else {
        // The download is whole: verification and the replacement follow at once.
        await waitFor("download finished", async () => (await barWidth(app)) === "100%", 30_000);
      }
      process.kill(pid, "SIGKILL");
      await waitFor("program gone", () => pidsOf(exe).length === 0 || !pidsOf(exe).includes(pid));
      await sleep(100);
      const hash = sha(readFileSync(exe));
      if (moment === "download") expect(hash).toBe(oldHash);
      else expect([oldHash, sha(nextBytes)]).toContain(hash);
      expect(versionOf(exe)).toMatch(new RegExp(`^Quorlin Writer (${version.replace(/\./g, "\\.")}|9999\\.0\\.0)$`));
      await app.close();
    }
  });
});
