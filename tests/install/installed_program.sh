#!/usr/bin/env bash
# The program as an install leaves it: installed from this build into a DESTDIR with the prefix
# /usr, the tree then moved elsewhere (so nothing can be found through a path fixed at build
# time), and checked:
#  1. the layout: bin/darv, the fonts and their licences under share/darv/fonts, the desktop
#     entry, the MIME package, the icons and the metainfo;
#  2. the desktop finds it, where GLib's gio is installed: with the MIME database and the
#     entries' cache made for the moved prefix, a .darv document and a .fountain script have
#     their types, and the installed entry is the application for both;
#  3. the installed darv, started under Xvfb with an Urdu Fountain script from the repository on
#     its command line, draws its first frame with that script's Urdu title on the window, reads
#     its fonts from the moved tree and warns about no font.
# Every wait is bounded, and the program and Xvfb are killed on every way out.
# Usage: installed_program.sh <build folder> <source root>
set -uo pipefail
build=$1
root=$2
script="$root/corpus/urdu/barish-ki-raat.fountain"
id=app.darv.Darv
work=$(mktemp -d)
xvfb=""
program=""
cleanup() {
  if [[ -n $program ]]; then
    kill -9 "$program" 2>/dev/null
    wait "$program" 2>/dev/null
  fi
  if [[ -n $xvfb ]]; then
    kill "$xvfb" 2>/dev/null
    for _ in $(seq 30); do kill -0 "$xvfb" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$xvfb" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "installed program: $*" >&2
  [[ -f $work/darv.log ]] && { echo "--- the program's log" >&2; tail -n 30 "$work/darv.log" >&2; }
  exit 1
}

# 1. The install, moved.
DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }
prefix="$work/moved prefix"
mv "$work/stage/usr" "$prefix" || fail "the installed tree cannot be moved"
for file in bin/darv \
            share/darv/fonts/Gulzar-Regular.ttf share/darv/fonts/NotoNastaliqUrdu-Regular.ttf \
            share/darv/fonts/CourierPrime-Regular.ttf share/darv/fonts/CourierPrime-BoldItalic.ttf \
            share/darv/fonts/ui/Inter-Regular.ttf share/darv/fonts/ui/Inter-MediumItalic.ttf \
            share/darv/fonts/OFL-Gulzar.txt share/darv/fonts/OFL-CourierPrime.txt \
            share/darv/fonts/OFL-NotoNastaliqUrdu.txt share/darv/fonts/ui/OFL-Inter.txt \
            share/darv/fonts/dialog-fonts.conf \
            share/doc/darv/LICENSE-lucide.txt \
            share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
            share/mime/packages/$id.xml share/icons/hicolor/scalable/apps/$id.svg \
            share/icons/hicolor/16x16/apps/$id.png share/icons/hicolor/48x48/apps/$id.png \
            share/icons/hicolor/256x256/apps/$id.png share/icons/hicolor/512x512/apps/$id.png; do
  [[ -f $prefix/$file ]] || fail "$file is not installed"
done
[[ -x $prefix/bin/darv ]] || fail "bin/darv cannot be run"

# 2. The desktop's view of the install.
if command -v gio >/dev/null 2>&1 && command -v update-mime-database >/dev/null 2>&1 &&
   command -v update-desktop-database >/dev/null 2>&1 && command -v sqlite3 >/dev/null 2>&1; then
  # Both say, rightly, that the moved prefix is not one the desktop searches.
  update-mime-database "$prefix/share/mime" >"$work/caches.log" 2>&1 ||
    { cat "$work/caches.log" >&2; fail "update-mime-database failed"; }
  update-desktop-database "$prefix/share/applications" >"$work/caches.log" 2>&1 ||
    { cat "$work/caches.log" >&2; fail "update-desktop-database failed"; }
  mkdir -p "$work/files"
  sqlite3 "$work/files/Pilot.darv" "CREATE TABLE t(x); INSERT INTO t VALUES (1);" ||
    fail "sqlite3 could not make a document"
  cp "$script" "$work/files/"
  # The entry's TryExec hides it unless darv is on the PATH, as an installed program is.
  desktop_env=(env HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
               XDG_DATA_DIRS="$prefix/share:/usr/share" PATH="$prefix/bin:$PATH" GIO_USE_VFS=local)
  type_of() {
    "${desktop_env[@]}" gio info -a standard::content-type "$1" 2>/dev/null |
      sed -n 's/^ *standard::content-type: //p'
  }
  darv_type=$(type_of "$work/files/Pilot.darv")
  [[ $darv_type == application/x-darv ]] || fail "a .darv document is '$darv_type'"
  fountain_type=$(type_of "$work/files/$(basename "$script")")
  [[ $fountain_type == text/x-fountain ]] || fail "a .fountain script is '$fountain_type'"
  for t in application/x-darv text/x-fountain; do
    handlers=$("${desktop_env[@]}" gio mime "$t" 2>&1)
    grep -q -F "$id.desktop" <<<"$handlers" || fail "no installed application opens $t: $handlers"
  done
else
  echo "gio, update-mime-database, update-desktop-database or sqlite3 is missing: the file types are not checked"
fi

# 3. The installed program's first frame.
command -v Xvfb >/dev/null 2>&1 && command -v xprop >/dev/null 2>&1 &&
  command -v xdotool >/dev/null 2>&1 || {
  echo "Xvfb, xprop or xdotool is not installed; the installed program is not started"
  exit 77
}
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
mkdir -p "$work/home"
# Debug lines name the fonts folder; updates stay off the network.
env DISPLAY=":$n" HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    SDL_VIDEODRIVER=x11 SPDLOG_LEVEL=debug DARV_UPDATES_OFFLINE=1 \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    "$prefix/bin/darv" "$script" >"$work/darv.log" 2>&1 &
program=$!
# A sanitizer build on a loaded machine takes a while to its first frame.
shown=""
for _ in $(seq 1500); do
  grep -q "first frame shown" "$work/darv.log" && { shown=1; break; }
  kill -0 "$program" 2>/dev/null || fail "the installed program ended at start"
  sleep 0.1
done
[[ -n $shown ]] || fail "no first frame within 150 s"

fonts=$(sed -n 's/.*start: fonts in //p' "$work/darv.log" | head -n 1)
[[ $fonts == "$prefix/bin/../share/darv/fonts" ]] ||
  fail "the fonts were read from '$fonts', not from the installed tree"
if grep -i -E '\[(warning|error)\].*(font|bundled|face)' "$work/darv.log" >&2; then
  fail "a font warning at start"
fi

# The window shows the script given on the command line: its title is the title page's (set by
# the first update). The window is found by its class, as there is no window manager to list it.
wanted="بارش کی رات — Darv"
title=""
for _ in $(seq 100); do
  window=$(DISPLAY=":$n" timeout 5 xdotool search --onlyvisible --pid "$program" \
             --classname '^darv$' 2>/dev/null | head -n 1)
  if [[ -n $window ]]; then
    title=$(LC_ALL=C.UTF-8 timeout 5 xprop -display ":$n" -id "$window" _NET_WM_NAME 2>/dev/null)
    [[ $title == *"\"$wanted\""* ]] && break
  fi
  sleep 0.1
done
[[ $title == *"\"$wanted\""* ]] || fail "no window titled '$wanted' (last seen: '$title')"
echo "installed program: the first frame of $(basename "$script"), with the installed fonts"
