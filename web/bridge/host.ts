// The page's side of the command bridge.

export type Unlisten = () => void;

export interface HostEvent<T> {
  event: string;
  payload: T;
}

interface HostInterface {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (e: HostEvent<unknown>) => void): Promise<Unlisten>;
}

declare global {
  interface Window {
    __QRL_HOST__?: HostInterface;
  }
}

function hostInterface(): HostInterface | undefined {
  return typeof window === "undefined" ? undefined : window.__QRL_HOST__;
}

/** True when the page runs inside the desktop host; computed once when the script loads. */
export const inDesktopHost: boolean = hostInterface() !== undefined;

/** Calls a host command. Rejects with the host's error text (a string). */
export function invoke<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T> {
  const host = hostInterface();
  if (!host) return Promise.reject("not running in the desktop host");
  return host.invoke(cmd, args) as Promise<T>;
}

/** Subscribes to a host event; resolves to the function that ends the subscription. */
export function listen<T>(event: string, handler: (e: HostEvent<T>) => void): Promise<Unlisten> {
  const host = hostInterface();
  if (!host) return Promise.reject("not running in the desktop host");
  return host.listen(event, handler as (e: HostEvent<unknown>) => void);
}
