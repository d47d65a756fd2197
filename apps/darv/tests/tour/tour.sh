#!/usr/bin/env bash
# The screenshot tour of the real program: `darv` with DARV_QA naming a folder drives itself
# through its fixed script, writes its pictures and closes by itself. The run must print where
# the pictures are and leave no recovery file and no preferences behind; the test program then
# checks the pictures themselves (names, size, opaque, not blank, changing where the steps change
# something). Under Xvfb when it is installed, else on SDL's offscreen video driver.
# Usage: tour.sh <darv executable> <darv-app-tests executable>
set -euo pipefail
darv=$1
checker=$2
work=$(mktemp -d)
xvfb=""
program=""
cleanup() {
  [[ -n $program ]] && kill -9 "$program" 2>/dev/null || true
  [[ -n $xvfb ]] && { kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "tour: $*" >&2; [[ -f $work/err ]] && tail -n 20 "$work/err" >&2; exit 1; }

if command -v Xvfb >/dev/null 2>&1; then
  n=$((200 + $$ % 300))
  while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.1; done
  [[ -e /tmp/.X11-unix/X$n ]] || fail "Xvfb did not start"
  export DISPLAY=":$n"
else
  export SDL_VIDEODRIVER=offscreen
fi

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export LANG=en_US.UTF-8 LANGUAGE=en
mkdir -p "$HOME"
shots="$work/shots/tour"

# Mesa's llvmpipe deadlocks under the sanitizer's full unwinding, and Mesa leaves allocations
# behind when SDL unloads it: the program runs on softpipe without the leak check.
asan=${ASAN_OPTIONS:-}
started=$(date +%s.%N)
GALLIUM_DRIVER=softpipe ASAN_OPTIONS="${asan:+$asan:}detect_leaks=0" DARV_QA="$shots" \
  timeout -k 10 540 "$darv" >"$work/out" 2>"$work/err" &
program=$!
status=0
wait "$program" || status=$?
program=""
ended=$(date +%s.%N)
[[ $status -eq 0 ]] || fail "darv exited with status $status"
grep -qx "QA screenshots in $shots" "$work/out" || fail "no line naming the pictures' folder"
awk -v a="$started" -v b="$ended" 'BEGIN { printf "tour: %.1f s in all\n", b - a }'
grep "^QA tour:" "$work/err" || true

[[ ! -e $XDG_CONFIG_HOME/darv/prefs.txt ]] || fail "the tour wrote preferences"
shopt -s nullglob
left=("$XDG_DATA_HOME"/darv/recovery/session-*)
[[ ${#left[@]} -eq 0 ]] || fail "the tour left ${left[*]}"

DARV_QA_CHECK="$shots" DARV_QA_UNCHANGED="$(dirname "$0")/tour_unchanged.txt" "$checker" --gtest_filter=QaTour.PicturesOfARealRun --gtest_brief=1 ||
  fail "the pictures do not pass"
if [[ -n ${DARV_QA_KEEP:-} ]]; then
  rm -rf "$DARV_QA_KEEP" && mkdir -p "$DARV_QA_KEEP" && cp "$shots"/*.png "$DARV_QA_KEEP"/
fi
echo "tour: ok"
