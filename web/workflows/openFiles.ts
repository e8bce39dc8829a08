// The hand-over of files opened from the operating system: the "open-file" subscription and the
// one `frontend_ready` handshake of the page.
//
// Both belong to the page, not to one mount of the frame: the host answers the queued paths only to
// the first `frontend_ready`, so a frame that is undone and mounted again (development builds run
// effects twice) must not lose them. Paths wait here while no route is attached.
import { frontendReady, onOpenFile } from "../bridge/session";

type Route = (path: string) => Promise<void>;

const state = {
  started: false,
  route: null as Route | null,
  queue: [] as string[],
  draining: false,
};

function enqueue(payload: unknown): void {
  if (!Array.isArray(payload)) return;
  for (const p of payload) if (typeof p === "string" && p !== "") state.queue.push(p);
  void drain();
}

// One path at a time: each operation, with any question it asks, ends before the next path starts.
async function drain(): Promise<void> {
  if (state.draining) return;
  state.draining = true;
  try {
    while (state.route !== null && state.queue.length > 0) {
      const path = state.queue.shift()!;
      try {
        await state.route(path);
      } catch (e) {
        console.error(e);
      }
    }
  } finally {
    state.draining = false;
  }
}

/**
 * Attaches the route that opened paths go through and, on the page's first call, subscribes to
 * "open-file" and then tells the host the page is ready. Answers the function that detaches the route;
 * paths arriving while none is attached wait for the next.
 */
export function attachOpenFileRoute(route: Route): () => void {
  state.route = route;
  void drain();
  if (!state.started) {
    state.started = true;
    onOpenFile(enqueue)
      .then(frontendReady)
      .then(enqueue, (e) => console.error(e));
  }
  return () => {
    if (state.route === route) state.route = null;
  };
}

/** Forgets the handshake; for tests, which start each case from a fresh page. */
export function resetOpenFilesForTests(): void {
  state.started = false;
  state.route = null;
  state.queue = [];
  state.draining = false;
}
