#!/usr/bin/env bash
# The Debian package scripts/package.sh made, read back: its name and version are the program's,
# its dependencies were computed from the libraries it links (and name no sanitizer runtime, which
# would mean it was packed from a test build), and it holds the program under /usr with the
# fonts, the desktop files and the icons where the install puts them. Skipped when no package
# has been made.
# Usage: package.sh <folder the package was made in> <the program's version>
set -uo pipefail
folder=$1
version=$2
shopt -s nullglob
packages=("$folder"/darv_*.deb)
if ((${#packages[@]} == 0)); then
  echo "no package in $folder (scripts/package.sh makes one); skipped"
  exit 77
fi
command -v dpkg-deb >/dev/null 2>&1 || { echo "dpkg-deb is not installed; skipped"; exit 77; }
deb=$(ls -t "${packages[@]}" | head -n 1)
failures=0
fail() {
  echo "package $(basename "$deb"): $*" >&2
  failures=$((failures + 1))
}

[[ $(dpkg-deb -f "$deb" Package) == darv ]] || fail "the package is not named darv"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] ||
  fail "version $(dpkg-deb -f "$deb" Version), the program's is $version"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libsdl2 libpango libcairo2 libsqlite3 libicu libssl3 librsvg2; do
  grep -q "$library" <<<"$depends" || fail "Depends names no $library: $depends"
done
grep -q -E 'libasan|libubsan' <<<"$depends" && fail "packed from a sanitizer build: $depends"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
id=app.darv.Darv
for file in ./usr/bin/darv ./usr/share/darv/fonts/Gulzar-Regular.ttf \
            ./usr/share/darv/fonts/ui/Inter-Regular.ttf ./usr/share/darv/fonts/OFL-Gulzar.txt \
            ./usr/share/applications/$id.desktop ./usr/share/mime/packages/$id.xml \
            ./usr/share/metainfo/$id.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/$id.svg \
            ./usr/share/icons/hicolor/48x48/apps/$id.png; do
  grep -q -x -F "$file" <<<"$contents" || fail "$file is not in the package"
done
# The program ships stripped and runs from /usr alone.
grep -q '^./usr/local' <<<"$contents" && fail "files under /usr/local"

((failures == 0)) || exit 1
echo "package $(basename "$deb"): valid"
