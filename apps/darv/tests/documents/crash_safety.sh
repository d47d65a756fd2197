#!/usr/bin/env bash
# Crash safety of the real program: work typed into a Fountain file and then killed with -9 is in
# this run's recovery file with a sidecar naming the Fountain file; the killed run's files stay for
# the next start, and a clean quit of that next run leaves no file of its own.
# Usage: crash_safety.sh <darv executable>
set -euo pipefail
darv=$1
work=$(mktemp -d)
xvfb=""
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

n=77
while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1400x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$n" HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export ASAN_OPTIONS="detect_leaks=0"
mkdir -p "$HOME"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

fail() { echo "crash safety: $*" >&2; exit 1; }
recovery="$XDG_DATA_HOME/darv/recovery"

start() {
  "$darv" "$@" >"$work/log.$RANDOM" 2>&1 &
  local pid=$!
  pids+=("$pid")
  local window=""
  for _ in $(seq 300); do
    window=$(xdotool search --pid "$pid" 2>/dev/null | head -n 1 || true)
    [[ -n $window ]] && break
    sleep 0.1
  done
  [[ -n $window ]] || fail "no window appeared"
  sleep 1.5
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  started_pid=$pid
  started_window=$window
}

printf 'INT. ROOM - DAY\n\nShe waits.\n' >"$work/play.fountain"
start "$work/play.fountain"
first=$started_pid
xdotool mousemove --window "$started_window" 700 300 click 1
xdotool type --delay 30 "Rain begins."
sleep 4
shopt -s nullglob
files=("$recovery"/session-*-"$first".darv)
[[ ${#files[@]} -eq 1 ]] || fail "no recovery file after typing"
origin="${files[0]%.darv}.origin"
[[ -f $origin ]] || fail "no sidecar"
[[ $(cat "$origin") == "$work/play.fountain" ]] || fail "sidecar holds '$(cat "$origin")'"
kill -9 "$first"
wait "$first" 2>/dev/null || true
[[ $(sqlite3 "${files[0]}" "PRAGMA integrity_check") == ok ]] || fail "recovery file damaged"
grep -q "Rain begins" <(sqlite3 "${files[0]}" .dump) || fail "typed text not in the recovery file"
cmp -s "$work/play.fountain" <(printf 'INT. ROOM - DAY\n\nShe waits.\n') || fail "the Fountain file changed"

# The next run finds the killed run's files and leaves them for the Restore button; closing it
# with nothing unsaved leaves no file of its own.
start
second=$started_pid
xdotool windowclose "$started_window" 2>/dev/null || kill "$second"
for _ in $(seq 100); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
kill -9 "$second" 2>/dev/null || true
[[ -f ${files[0]} && -f $origin ]] || fail "the killed run's files were not kept"
left=("$recovery"/session-*-"$second".darv)
[[ ${#left[@]} -eq 0 ]] || fail "a clean run left a recovery file"
echo "crash safety: ok"
