// A desktop host for tests: files in memory, dialogs answered from a list, every call recorded.
// Install it before importing the modules under test: they decide at load whether a host is there.

import type { MenuBarModel, MenuEntry } from "../bridge/menu";
import { canonicalAccelerator, eventAccelerator } from "../app/menu/keyOwners";

export interface Question {
  cmd: string;
  args: Record<string, unknown>;
}

type Handler = (e: { event: string; payload: unknown }) => void;

export interface ScriptedHost {
  files: Map<string, string>;
  /** Files written as bytes. */
  byteFiles: Map<string, Uint8Array>;
  /** Answers of dialogs in order: a label for a message box, a path (or null) for a chooser. */
  answers: unknown[];
  /** Every dialog shown, in order. */
  questions: Question[];
  /** Every command called, in order. */
  calls: Question[];
  /** Paths the next write to fails with a host error text. */
  failWrites: Map<string, string>;
  recovery: string | null;
  failRecoveryClear: string | null;
  pendingOpen: string[];
  quit: boolean;
  destroyed: boolean;
  title: string | null;
  /** The last menu bar the page installed. */
  menu: unknown;
  /** Delivers a host event to the page's listeners. */
  emit(event: string, payload: unknown): void;
  listening(event: string): number;
  /** Commands whose answer the test gives later: the resolver is kept here. */
  held: Map<string, () => void>;
  hold(cmd: string): void;
}

export function installScriptedHost(): ScriptedHost {
  const listeners = new Map<string, Set<Handler>>();
  const heldCmds = new Set<string>();
  const host: ScriptedHost = {
    files: new Map(),
    byteFiles: new Map(),
    answers: [],
    questions: [],
    calls: [],
    failWrites: new Map(),
    recovery: null,
    failRecoveryClear: null,
    pendingOpen: [],
    quit: false,
    destroyed: false,
    title: null,
    menu: null,
    emit(event, payload) {
      for (const h of [...(listeners.get(event) ?? [])]) h({ event, payload });
    },
    listening: (event) => listeners.get(event)?.size ?? 0,
    held: new Map(),
    hold: (cmd) => void heldCmds.add(cmd),
  };

  const answer = (cmd: string, args: Record<string, unknown>) => {
    host.questions.push({ cmd, args });
    const a = host.answers.length > 0 ? host.answers.shift() : null;
    if (cmd === "plugin:dialog|message") return typeof a === "string" ? a : args.cancel;
    return a;
  };

  const commands: Record<string, (args: Record<string, unknown>) => unknown> = {
    "plugin:dialog|message": (a) => answer("plugin:dialog|message", a),
    "plugin:dialog|open": (a) => answer("plugin:dialog|open", a),
    "plugin:dialog|save": (a) => answer("plugin:dialog|save", a),
    "plugin:fs|read_text_file": ({ path }) => {
      const text = host.files.get(String(path));
      if (text === undefined) throw "No such file or directory (os error 2)";
      return text.replace(/^\uFEFF/, "");
    },
    // A U+FFFD in a stored file stands for bytes that are not UTF-8: the strict reader refuses them.
    read_dropped_file: ({ path }) => {
      const text = host.files.get(String(path));
      if (text === undefined) throw "No such file or directory (os error 2)";
      if (text.includes("\uFFFD")) throw "stream did not contain valid UTF-8";
      return text;
    },
    write_file: ({ path, content }) => {
      const failure = host.failWrites.get(String(path));
      if (failure !== undefined) throw failure;
      host.files.set(String(path), String(content));
      return null;
    },
    write_bytes: ({ path, bytes }) => {
      const failure = host.failWrites.get(String(path));
      if (failure !== undefined) throw failure;
      host.byteFiles.set(String(path), Uint8Array.from(bytes as number[]));
      return null;
    },
    recovery_write: ({ content }) => {
      host.recovery = String(content);
      return null;
    },
    recovery_read: () => host.recovery,
    recovery_clear: () => {
      if (host.failRecoveryClear !== null) throw host.failRecoveryClear;
      host.recovery = null;
      return null;
    },
    quit_app: () => {
      host.quit = true;
      return null;
    },
    frontend_ready: () => host.pendingOpen.splice(0),
    "plugin:window|destroy": () => {
      host.destroyed = true;
      return null;
    },
    "plugin:window|set_title": ({ value }) => {
      host.title = String(value);
      return null;
    },
    "plugin:os|platform": () => "linux",
    "plugin:clipboard-manager|read_text": () => {
      throw "the clipboard holds no text";
    },
    "plugin:window|inner_size": () => ({ width: 1080, height: 810 }),
    "plugin:window|outer_position": () => ({ x: 0, y: 0 }),
    window_size_save: () => null,
    "plugin:menu|set_app_menu": ({ menu }) => {
      host.menu = menu;
      return null;
    },
    // The PDF goes where asked unless a failure is set for that path (as for text files).
    export_pdf: ({ path, rects }) => {
      const failure = host.failWrites.get(String(path));
      if (failure !== undefined) throw failure;
      if (!Array.isArray(rects) || rects.length === 0) throw "no pages to export";
      host.files.set(String(path), "%PDF-1.5");
      return null;
    },
  };

  const invoke = async (cmd: string, args: Record<string, unknown> = {}) => {
    host.calls.push({ cmd, args });
    const run = commands[cmd];
    if (!run) throw `Command ${cmd} not found`;
    if (heldCmds.has(cmd)) {
      await new Promise<void>((resolve) => host.held.set(cmd, resolve));
    }
    return run(args);
  };

  const listen = async (event: string, handler: Handler) => {
    host.calls.push({ cmd: "listen", args: { event } });
    let set = listeners.get(event);
    if (!set) listeners.set(event, (set = new Set()));
    const own: Handler = (e) => handler(e);
    set.add(own);
    return () => void listeners.get(event)?.delete(own);
  };

  Object.defineProperty(window, "__QRL_HOST__", { value: { invoke, listen }, configurable: true, writable: true });
  installAccelerators(host);
  return host;
}

/** Item ids by the accelerators the installed menu answers itself. */
function menuKeys(menu: unknown): Map<string, string> {
  const keys = new Map<string, string>();
  const walk = (entries: MenuEntry[]) => {
    for (const e of entries) {
      if (e.kind === "submenu") walk(e.items);
      else if (e.kind === "item" && e.accelerator && e.keyOwner === "menu") keys.set(canonicalAccelerator(e.accelerator), e.id);
    }
  };
  walk((menu as MenuBarModel | null)?.menus ?? []);
  return keys;
}

let removeAccelerators: (() => void) | null = null;

/**
 * The native host shows each key to the page first; a key the page leaves alone that matches an
 * installed accelerator activates that menu item. The check runs after every page listener.
 */
function installAccelerators(host: ScriptedHost): void {
  removeAccelerators?.();
  const last = (e: Event) => {
    const ke = e as KeyboardEvent;
    if (ke.defaultPrevented) return;
    const accel = eventAccelerator(ke);
    const id = accel === null ? undefined : menuKeys(host.menu).get(accel);
    if (id === undefined) return;
    ke.preventDefault();
    host.emit("menu-activated", { id });
  };
  // Added while the key is on its way, so it runs after the listeners the page has added.
  const first = () => window.addEventListener("keydown", last, { once: true });
  window.addEventListener("keydown", first, true);
  removeAccelerators = () => {
    window.removeEventListener("keydown", first, true);
    window.removeEventListener("keydown", last);
  };
}

/** Removes the scripted host. */
export function removeScriptedHost(): void {
  removeAccelerators?.();
  removeAccelerators = null;
  delete (window as { __QRL_HOST__?: unknown }).__QRL_HOST__;
}

/** Lets pending promise callbacks run. */
export async function settle(rounds = 20): Promise<void> {
  for (let i = 0; i < rounds; i++) await Promise.resolve();
}
