#!/usr/bin/env bash
# The desktop files an install ships: the desktop entry and the AppStream metainfo pass their
# validators (each checked where it is installed; with neither, the test is skipped), the
# metainfo's newest release is the version the program reports, every file type the entry opens
# is one the system or our MIME package names, and each icon picture has the size of the theme
# folder it goes to.
# Usage: desktop_files.sh <source root>
set -uo pipefail
root=$1
desktop="$root/assets/desktop"
id=app.darv.Darv
failures=0
fail() {
  echo "desktop files: $*" >&2
  failures=$((failures + 1))
}

validated=0
if command -v desktop-file-validate >/dev/null 2>&1; then
  validated=1
  # It prints hints as well as errors; only a clean run passes.
  out=$(desktop-file-validate "$desktop/$id.desktop" 2>&1)
  [[ $? -eq 0 && -z $out ]] || fail "desktop-file-validate: $out"
fi
if command -v appstreamcli >/dev/null 2>&1; then
  validated=1
  out=$(appstreamcli validate --no-net --no-color "$desktop/$id.metainfo.xml" 2>&1) ||
    fail "appstreamcli validate: $out"
  # Warnings do not fail appstreamcli; they fail here.
  grep -E '^[EW]:' <<<"$out" && fail "appstreamcli warns: $out"
fi

version=$(sed -n 's/.*CURRENT_VERSION = "\([^"]*\)".*/\1/p' "$root/apps/darv/src/updates/release_check.h")
newest=$(grep -o '<release version="[^"]*"' "$desktop/$id.metainfo.xml" | head -n 1 | cut -d'"' -f2)
[[ -n $version && $newest == "$version" ]] ||
  fail "the metainfo's newest release is '$newest', the program's version '$version'"

# Each type in the entry's MimeType is defined by our package or is plain text.
types=$(sed -n 's/^MimeType=//p' "$desktop/$id.desktop" | tr ';' ' ')
[[ -n $types ]] || fail "the desktop entry names no file types"
for t in $types; do
  [[ $t == text/plain ]] && continue
  grep -q -F "<mime-type type=\"$t\">" "$desktop/$id.mime.xml" || fail "$t is not defined"
done
for pattern in '*.darv' '*.fountain' '*.spmd' '*.fdx' '*.inp'; do
  grep -q -F "<glob pattern=\"$pattern\"/>" "$desktop/$id.mime.xml" || fail "no type for $pattern"
done

# The sizes install.cmake installs; a PNG's width and height are the big-endian words at
# bytes 16 and 20.
for size in 16 22 24 32 48 64 128 256 512; do
  png="$desktop/icons/$size.png"
  [[ -f $png ]] || { fail "no $size.png"; continue; }
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
                  awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [[ $w == "$size" && $h == "$size" ]] || fail "$(basename "$png") is ${w}x${h}"
done
grep -q '<svg' "$desktop/icons/$id.svg" 2>/dev/null || fail "the scalable icon is not an SVG"

((failures == 0)) || exit 1
if ((validated == 0)); then
  echo "desktop-file-validate and appstreamcli are not installed; the validators were not run"
  exit 77
fi
echo "desktop files: valid"
