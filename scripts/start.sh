#!/usr/bin/env bash
# Builds and starts Quorlin Writer. Without a display, it starts one (Xvfb) for the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
program=build/host/app/quorlin-writer
export NO_AT_BRIDGE=1
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting the program on a virtual one (xvfb-run)."
  exec dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$program" "$@"
fi
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  exec dbus-run-session -- "$program" "$@"
fi
exec "$program" "$@"
