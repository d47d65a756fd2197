#!/usr/bin/env bash
# Installs what is missing, builds Darv in Release into build/run and starts it, opening FILE
# when one is given. Without a display it stops with a one-line error.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "darv: no display to open a window on (set DISPLAY or WAYLAND_DISPLAY)" >&2
  exit 1
fi

"$root/scripts/setup.sh" >&2

build="$root/build/run"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDARV_SANITIZE=OFF \
  -DDARV_TESTS=OFF -DDARV_BENCH=OFF >/dev/null
cmake --build "$build" --target darv >/dev/null

exec "$build/apps/darv/darv" "$@"
