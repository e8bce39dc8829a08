/* Presses keys through XTest and answers the time from each press to the first X damage on a watched window,
 * that is, until new pixels of that window reached the X server. Driven line by line on stdin:
 *
 *   watch WINDOW-ID          raise and focus the window, watch it and its subwindows    -> "ok" | "error TEXT"
 *   key KEYSYM QUIET TIMEOUT wait until the window has drawn nothing for QUIET ms (at most 1 s), then press and
 *                            release the key and wait up to TIMEOUT ms for a damage; then go on taking damages
 *                            until the window is quiet for QUIET ms again (at most 1 s after the key)
 *                                                      -> "damage MS [MS...]" (ms after the key) | "none" | "error TEXT"
 *   settle QUIET MAX         wait until the window has drawn nothing for QUIET ms, at most MAX ms   -> "quiet" | "busy"
 *   quit
 *
 * A damage that was already on its way when the key went out is drained first (after a round trip to the
 * server), so the one timed is the window's answer to the key or later.
 */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define MAX_WATCHED 64

static Display* dpy;
static int damage_event;
static Damage watched[MAX_WATCHED];
static int n_watched;
static int x_error;
/* QRL_PROBE_TRACE set: every damage is written to stderr, for finding out what draws. */
static int trace;

static double now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static int on_x_error(Display* d, XErrorEvent* e) {
  (void)d;
  x_error = e->error_code;
  return 0;
}

static void unwatch(void) {
  for (int i = 0; i < n_watched; i++) XDamageDestroy(dpy, watched[i]);
  n_watched = 0;
}

static void watch_tree(Window w) {
  if (n_watched >= MAX_WATCHED) return;
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(dpy, w, &attrs)) return;
  /* Input-only windows (toolkits use them for events) have no pixels to damage. */
  if (attrs.class == InputOutput) watched[n_watched++] = XDamageCreate(dpy, w, XDamageReportNonEmpty);
  Window root, parent, *children = NULL;
  unsigned n = 0;
  if (XQueryTree(dpy, w, &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n; i++) watch_tree(children[i]);
    if (children) XFree(children);
  }
}

/* Handles the events that are there or arrive within `wait_ms` (0: only those there); answers whether a
 * damage came. A damage is taken off again so that the next drawing reports anew. */
static int next_damage(double wait_ms) {
  double end = now_ms() + wait_ms;
  for (;;) {
    while (XPending(dpy)) {
      XEvent ev;
      XNextEvent(dpy, &ev);
      if (ev.type == damage_event + XDamageNotify) {
        XDamageNotifyEvent* d = (XDamageNotifyEvent*)&ev;
        if (trace)
          fprintf(stderr, "damage %.3f drawable 0x%lx area %d,%d %dx%d\n", now_ms(), d->drawable, d->area.x, d->area.y,
                  d->area.width, d->area.height);
        XDamageSubtract(dpy, d->damage, None, None);
        return 1;
      }
    }
    double left = end - now_ms();
    if (left <= 0) return 0;
    struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
    poll(&p, 1, (int)(left + 1));
  }
}

static void drain(void) {
  XSync(dpy, False);
  while (next_damage(0)) {
  }
}

static void cmd_watch(const char* arg) {
  Window w = (Window)strtoul(arg, NULL, 0);
  unwatch();
  x_error = 0;
  XRaiseWindow(dpy, w);
  XSetInputFocus(dpy, w, RevertToPointerRoot, CurrentTime);
  watch_tree(w);
  XSync(dpy, False);
  if (x_error || n_watched == 0) {
    unwatch();
    printf("error X error %d on window %s\n", x_error, arg);
  } else {
    printf("ok\n");
  }
}

/* Waits until the watched windows have drawn nothing for `quiet` ms; answers whether that came within `max` ms. */
static int wait_quiet(double quiet, double max) {
  double give_up = now_ms() + max;
  while (next_damage(quiet))
    if (now_ms() >= give_up) return 0;
  return 1;
}

static void cmd_key(const char* name, double quiet, double timeout) {
  KeySym sym = XStringToKeysym(name);
  KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy, sym);
  if (!code) {
    printf("error no key for %s\n", name);
    return;
  }
  if (n_watched == 0) {
    printf("error no window watched\n");
    return;
  }
  /* Quiet first: drawing still going on from before would be taken for the key's. */
  wait_quiet(quiet, 1000);
  drain();
  double t0 = now_ms();
  if (trace) fprintf(stderr, "key %s %.3f\n", name, t0);
  XTestFakeKeyEvent(dpy, code, True, CurrentTime);
  XTestFakeKeyEvent(dpy, code, False, CurrentTime);
  XFlush(dpy);
  if (!next_damage(timeout)) {
    printf("none\n");
    return;
  }
  /* The first damage may be something else drawing; the later ones let the caller pick the key's. */
  printf("damage %.3f", now_ms() - t0);
  int more = 0;
  while (more < 64 && now_ms() - t0 < 1000 && next_damage(quiet)) {
    printf(" %.3f", now_ms() - t0);
    more++;
  }
  printf("\n");
}

int main(void) {
  dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "cannot open display\n");
    return 1;
  }
  int error_base, major, minor, event_base_unused;
  if (!XDamageQueryExtension(dpy, &damage_event, &error_base) ||
      !XTestQueryExtension(dpy, &event_base_unused, &error_base, &major, &minor)) {
    fprintf(stderr, "the X server lacks DAMAGE or XTEST\n");
    return 1;
  }
  XSetErrorHandler(on_x_error);
  trace = getenv("QRL_PROBE_TRACE") != NULL;
  setvbuf(stdout, NULL, _IOLBF, 0);
  char line[256];
  while (fgets(line, sizeof line, stdin)) {
    char cmd[32] = "", a[64] = "";
    double b = 0, c = 0;
    int n = sscanf(line, "%31s %63s %lf %lf", cmd, a, &b, &c);
    if (n >= 1 && strcmp(cmd, "quit") == 0) break;
    if (n == 2 && strcmp(cmd, "watch") == 0)
      cmd_watch(a);
    else if (n == 3 && strcmp(cmd, "settle") == 0)
      printf(n_watched == 0 ? "error no window watched\n" : wait_quiet(atof(a), b) ? "quiet\n" : "busy\n");
    else if (n == 4 && strcmp(cmd, "key") == 0)
      cmd_key(a, b, c);
    else
      printf("error bad command\n");
  }
  unwatch();
  XCloseDisplay(dpy);
  return 0;
}
