#!/usr/bin/env bash
# Crash safety of the real program under Xvfb:
#  1. work typed into a Fountain file and then killed with -9 is in this run's recovery file
#     "session-<secs>-<pid>.darv", with an ".origin" sidecar holding exactly the Fountain path,
#     and the Fountain file itself is unchanged;
#  2. a kill -9 right after Ctrl+S leaves the Fountain file either as it was or fully saved;
#  3. the next run keeps the killed runs' files for its Restore button, and a clean quit of that
#     run leaves no file of its own;
#  4. a kill -9 in mid-typing loses at most about 2 s of what the program had taken in: the
#     recovery file holds a snapshot taken no longer before the kill than the bound, snapshots
#     come no further apart than that while the writer types, and the next start offers that
#     file for restoring;
#  5. SIGTERM with unsaved work (the session ending, `kill`) asks nothing: the program writes the
#     work into its recovery file and ends, and the next start offers that file.
# Every wait is bounded: each X client call runs under `timeout`, each poll has a fixed number of
# rounds, and the program is killed on every way out.
# Usage: crash_safety.sh <darv executable>
set -uo pipefail
darv=$1
# How far behind the typing the recovery file may be at a kill, in milliseconds. The bound is
# held against the program's own clock (its log says when each snapshot was taken and when it
# reached the disk), not against the keys sent: a sanitizer build on a loaded machine takes keys
# more slowly than xdotool sends them, and a key still queued is not typed yet.
loss_bound_ms=${DARV_CRASH_LOSS_BOUND_MS:-2000}
work=$(mktemp -d)
xvfb=""
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  if [[ -n $xvfb ]]; then
    kill "$xvfb" 2>/dev/null || true
    for _ in $(seq 30); do kill -0 "$xvfb" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "crash safety: $*" >&2
  for log in "$work"/log.*; do
    [[ -f $log ]] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }
  done
  exit 1
}
x() { timeout 5 xdotool "$@" 2>/dev/null; }
original=$'INT. ROOM - DAY\n\nShe waits.\n'

# A display of our own: Xvfb picks a free number itself and writes it out, so two tests
# started at once never share one. Without -noreset, Xvfb resets itself each time its last
# client goes (between one run of the program and the next) and refuses the next connection
# while it does.
Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
n=""
for _ in $(seq 100); do
  n=$(cat "$work/display" 2>/dev/null)
  [[ -n $n ]] && break
  kill -0 "$xvfb" 2>/dev/null || fail "Xvfb ended at start"
  sleep 0.1
done
[[ -n $n ]] || fail "Xvfb gave no display"
export DISPLAY=":$n" HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export SDL_VIDEODRIVER=x11 ASAN_OPTIONS="detect_leaks=0" LSAN_OPTIONS="detect_leaks=0"
mkdir -p "$HOME"
up=""
for _ in $(seq 100); do
  x getmouselocation >/dev/null && { up=1; break; }
  sleep 0.1
done
[[ -n $up ]] || fail "Xvfb did not start"
recovery="$XDG_DATA_HOME/darv/recovery"

# Starts the program and waits for its visible main window, found by its class: xdotool matches
# titles in the "C" locale, where the document's UTF-8 title (dash and all) does not convert.
start() {
  local log="$work/log.$((${#pids[@]} + 1))"
  "$darv" "$@" >"$log" 2>&1 &
  started_pid=$!
  pids+=("$started_pid")
  started_window=""
  for _ in $(seq 300); do
    kill -0 "$xvfb" 2>/dev/null || fail "Xvfb ended"
    kill -0 "$started_pid" 2>/dev/null || fail "the program ended at start"
    started_window=$(x search --onlyvisible --pid "$started_pid" --classname '^darv$' | head -n 1)
    [[ -n $started_window ]] && break
    sleep 0.1
  done
  [[ -n $started_window ]] || fail "no window appeared"
  # Keys go to the window under the pointer: there is no window manager to give focus.
  x mousemove --window "$started_window" 600 300 >/dev/null
  x windowfocus "$started_window" >/dev/null
  sleep 1.5
}

# The run's recovery file, once it exists (bounded).
wait_for_recovery_of() {
  local pid=$1
  shopt -s nullglob
  for _ in $(seq 100); do
    files=("$recovery"/session-*-"$pid".darv)
    [[ ${#files[@]} -eq 1 && -f ${files[0]%.darv}.origin ]] && return 0
    sleep 0.1
  done
  return 1
}

# Waits until the latest run has offered to restore FILE (bounded: a loaded machine takes a while
# to get its first document in, and the offer is logged after that).
wait_for_offer_of() {
  local file=$1
  for _ in $(seq 200); do
    grep -q "offering to restore $file" "$work/log.${#pids[@]}" && return 0
    sleep 0.1
  done
  return 1
}

stop() {
  kill -9 "$1" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
}

# 1. Typing, then kill -9 after more than 2 s.
printf '%s' "$original" >"$work/play.fountain"
start "$work/play.fountain"
first=$started_pid
x type --delay 40 "Rain begins. " >/dev/null
sleep 3
wait_for_recovery_of "$first" || fail "no recovery file with its sidecar after typing"
first_file=${files[0]}
origin="${first_file%.darv}.origin"
[[ $(cat "$origin") == "$work/play.fountain" ]] || fail "the sidecar holds '$(cat "$origin")'"
# The autosave runs every 2 s; under load a write may take a while, so wait (bounded) for the
# one holding the whole typed text, then kill.
typed=""
for _ in $(seq 150); do
  timeout 5 sqlite3 "$first_file" .dump 2>/dev/null | grep -q "Rain begins" && { typed=1; break; }
  sleep 0.2
done
[[ -n $typed ]] || fail "typed text not in the recovery file"
stop "$first"
[[ $(sqlite3 "$first_file" "PRAGMA integrity_check") == ok ]] || fail "recovery file damaged"
sqlite3 "$first_file" .dump | grep -q "Rain begins" || fail "the killed write lost the typed text"
[[ $(cat "$work/play.fountain"; echo x) == "${original}x" ]] || fail "the Fountain file changed"

# 2. Ctrl+S, then kill -9 at once: the file is the old one or the whole new one.
cp "$work/play.fountain" "$work/save.fountain"
start "$work/save.fountain"
x type --delay 40 "Thunder. " >/dev/null
sleep 0.5
x key ctrl+s >/dev/null
sleep 0.05
stop "$started_pid"
saved=$(cat "$work/save.fountain"; echo x)
if [[ $saved != "${original}x" ]]; then
  grep -q "Thunder." "$work/save.fountain" || fail "the saved file is neither old nor new"
  grep -q "She waits." "$work/save.fountain" || fail "the saved file lost its text"
fi

# 3. The next run keeps the killed runs' files; a clean quit leaves none of its own.
start
second=$started_pid
# With nothing unsaved, SIGTERM ends the program as closing its window does.
kill -TERM "$second" 2>/dev/null
ended=""
for _ in $(seq 100); do
  kill -0 "$second" 2>/dev/null || { ended=1; break; }
  sleep 0.1
done
[[ -n $ended ]] || { stop "$second"; fail "the window did not close"; }
[[ -f $first_file && -f $origin ]] || fail "the killed run's files were not kept"
shopt -s nullglob
left=("$recovery"/session-*-"$second".*)
[[ ${#left[@]} -eq 0 ]] || fail "a clean run left ${left[*]}"

# 4. The loss while typing, and the Restore offer after the kill.
printf '%s' "$original" >"$work/bound.fountain"
SPDLOG_LEVEL=debug start "$work/bound.fountain"
typist=$started_pid
typist_log="$work/log.${#pids[@]}"
now_ms() { date +%s%3N; }
: >"$work/sent"
for i in $(seq 1 30); do
  x type --delay 60 "q$i " >/dev/null
  echo "$i $(now_ms)" >>"$work/sent"
  sleep 0.2
  kill -0 "$typist" 2>/dev/null || fail "the program ended while typing"
done
killed_at=$(now_ms)
stop "$typist"
wait_for_recovery_of "$typist" || fail "no recovery file after typing"
bound_file=${files[0]}
kept=$(sqlite3 "$bound_file" "SELECT text FROM blocks" 2>/dev/null | grep -oi 'q[0-9]\+ ' |
  tr -d 'qQ ' | sort -n | tail -n 1)
[[ -n $kept ]] || fail "nothing typed reached the recovery file"
# The log's autosave lines, as "<epoch ms> <what> <revision>": at each tick the revision was
# "kept" already, "taken" for a write or "waits" behind one; "written" when a write is done.
awk '/autosave: revision [0-9]+ (taken|written|kept|waits)/ {
       split(substr($1, 2) " " substr($2, 1, 12), t, /[-: .]/)
       ms = mktime(t[1] " " t[2] " " t[3] " " t[4] " " t[5] " " t[6]) * 1000 + t[7]
       printf "%.0f %s %s\n", ms, $(NF), $(NF - 1)
     }' "$typist_log" >"$work/snapshots"
last_written=$(awk '$2 == "written" { r = $3 } END { print r }' "$work/snapshots")
[[ -n $last_written ]] || fail "the log names no autosave written while typing"
# The last moment the disk held all the program had: a tick that found its revision kept, or
# took the snapshot that was then written.
safe_at=$(awk -v r="$last_written" '($2 == "taken" || $2 == "kept") && $3 <= r { t = $1 }
  END { print t }' "$work/snapshots")
[[ -n $safe_at ]] || fail "the log names no snapshot of revision $last_written"
behind_ms=$((killed_at - safe_at))
# From the first snapshot on: the typing has begun.
widest_ms=$(awk '$2 == "taken" { typing = 1 }
  typing && $2 != "written" { if (p) { g = $1 - p; if (g > w) w = g } p = $1 }
  END { print w + 0 }' "$work/snapshots")
sent_ms=$((killed_at - $(awk -v n="$kept" '$1 == n { print $2 }' "$work/sent")))
echo "crash safety: the kill fell ${behind_ms} ms after the disk last held all the program had;" \
  "ticks at most ${widest_ms} ms apart; word $kept of 30 kept, sent ${sent_ms} ms before the kill"
[[ $behind_ms -le $loss_bound_ms && $widest_ms -le $loss_bound_ms ]] ||
  awk -v k="$killed_at" '{ print "  " $1 - k " ms: revision " $3 " " $2 }' "$work/snapshots" >&2
[[ $behind_ms -le $loss_bound_ms ]] ||
  fail "the disk last held all the typing ${behind_ms} ms before the kill (bound ${loss_bound_ms})"
[[ $widest_ms -le $loss_bound_ms ]] ||
  fail "autosave ticks came ${widest_ms} ms apart while typing (bound ${loss_bound_ms})"

start
third=$started_pid
wait_for_offer_of "$bound_file" || fail "the next start did not offer $bound_file"
stop "$third"

# 5. SIGTERM within the first autosave period: the work is written on the way out.
printf '%s' "$original" >"$work/term.fountain"
start "$work/term.fountain"
ended_by_term=$started_pid
x type --delay 40 "Storm. " >/dev/null
sleep 0.5
kill -TERM "$ended_by_term" 2>/dev/null
ended=""
for _ in $(seq 200); do
  kill -0 "$ended_by_term" 2>/dev/null || { ended=1; break; }
  sleep 0.1
done
[[ -n $ended ]] || { stop "$ended_by_term"; fail "SIGTERM with unsaved work did not end the program"; }
wait_for_recovery_of "$ended_by_term" || fail "no recovery file after SIGTERM"
term_file=${files[0]}
sqlite3 "$term_file" .dump | grep -q "Storm." || fail "SIGTERM lost the typed text"
[[ $(cat "${term_file%.darv}.origin") == "$work/term.fountain" ]] || fail "the sidecar after SIGTERM"
[[ $(cat "$work/term.fountain"; echo x) == "${original}x" ]] || fail "SIGTERM wrote the Fountain file"
start
fourth=$started_pid
wait_for_offer_of "$term_file" || fail "the next start did not offer $term_file"
stop "$fourth"
echo "crash safety: ok"
