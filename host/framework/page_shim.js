// Installed at document start in the top frame of pages served by the app.
(() => {
  "use strict";
  if (window.__QRL_HOST__) return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.qrl;
  if (!channel) return;
  const listeners = new Map();
  let nextListenerId = 1;

  // WebKit rejects with an Error whose message is our text; callers want the plain string.
  const unwrap = (e) => (typeof e === "string" ? e : e && typeof e.message === "string" ? e.message : String(e));

  // Proves to the host that a message comes from this frame's shim: frames inside the page have the
  // channel too, but not this token, which lives only in this closure.
  const token = "__QRL_BRIDGE_TOKEN__";

  const send = (cmd, args) => {
    try {
      return channel.postMessage(JSON.stringify({ cmd: String(cmd), args: args === undefined ? {} : args, token }));
    } catch (e) {
      return Promise.reject(e instanceof RangeError ? "the command message is nested too deeply" : e);
    }
  };

  const invoke = (cmd, args) =>
    send(cmd, args)
      .then(
        (answer) => (typeof answer === "string" ? JSON.parse(answer) : null),
        (e) => {
          throw unwrap(e);
        },
      );

  // The host learns which events the page listens to: a close request, for one, waits for the page only then.
  const listen = (event, handler) => {
    const id = nextListenerId++;
    let set = listeners.get(event);
    if (!set) listeners.set(event, (set = new Map()));
    set.set(id, handler);
    const unlisten = () => {
      const s = listeners.get(event);
      if (s && s.delete(id)) invoke("plugin:event|unlisten", { event }).catch(() => {});
    };
    return invoke("plugin:event|listen", { event }).then(
      () => unlisten,
      () => unlisten,
    );
  };

  const emit = (event, payload) => {
    const set = listeners.get(event);
    if (!set) return;
    for (const handler of Array.from(set.values())) {
      try {
        handler({ event, payload });
      } catch (e) {
        console.error(e);
      }
    }
  };

  Object.defineProperty(window, "__QRL_HOST__", {
    value: Object.freeze({ invoke, listen, __emit: emit }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
