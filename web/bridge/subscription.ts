// Host subscriptions answer asynchronously: one given up before it arrives is ended the moment it does.
import type { Unlisten } from "./host";

/** Holds a pending subscription; answers the function that ends it, now or on arrival. */
export function holdSubscription(pending: Promise<Unlisten>): () => void {
  let gone = false;
  let unlisten: Unlisten | undefined;
  pending.then(
    (u) => {
      if (gone) u();
      else unlisten = u;
    },
    (e) => console.error(e),
  );
  return () => {
    gone = true;
    unlisten?.();
    unlisten = undefined;
  };
}
