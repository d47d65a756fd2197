#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need; skips what is present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev sqlite3
  libicu-dev
  libpango1.0-dev libcairo2-dev libfontconfig-dev libfreetype-dev libharfbuzz-dev
  libsdl2-dev librsvg2-dev
  libglib2.0-dev libx11-dev libxtst-dev
  libpugixml-dev libssl-dev zlib1g-dev libspdlog-dev
  poppler-utils xvfb xdotool x11-utils fontconfig tzdata curl
  # qpdf checks that a PDF with a text layer added after the writing layer stays valid.
  qpdf
  zenity dbus-daemon
  # The install's tests: the validators of the desktop entry and the AppStream metainfo, and the
  # MIME database the installed file types are read back through.
  desktop-file-utils appstream shared-mime-info
  libreoffice-writer-nogui
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  # Through env so that the setting survives sudo, which drops the caller's environment.
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# node and npm only serve the pdf.js reader of the PDF tests, which skip without it: a machine
# whose node comes from elsewhere (with its own npm, which Debian's npm package conflicts with)
# keeps it, and one where they cannot be installed still builds and tests.
if ! command -v npm >/dev/null 2>&1; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "Installing: nodejs npm"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends nodejs npm ||
    echo "nodejs and npm could not be installed; the tests that read PDFs with pdf.js will skip"
fi

# pdf.js, the browsers' PDF viewer, under node: the PDF tests read exported scripts with it as a
# browser would. Installed into the build folder, never committed; the tests skip without it.
root=$(cd "$(dirname "$0")/.." && pwd)
pdfjs_version=3.11.174
if command -v npm >/dev/null 2>&1 &&
   ! grep -qs "\"version\": \"$pdfjs_version\"" "$root/build/tools/node_modules/pdfjs-dist/package.json"; then
  mkdir -p "$root/build/tools"
  npm install --prefix "$root/build/tools" --no-audit --no-fund --omit=optional --no-save \
    "pdfjs-dist@$pdfjs_version" >/dev/null ||
    echo "pdfjs-dist could not be installed; the tests that read PDFs with pdf.js will skip"
fi

# afterwriting, a Fountain-to-PDF converter, only for bench/pdf_process_bench.cpp, which measures
# the export beside it; asked for with DARV_BENCH_PEER=1 (the tests never need it, and the
# benchmark leaves it out where it is missing). Its packages' install scripts are not run. A
# folder of its own: an install without a package file removes what another left in the same
# folder.
afterwriting_version=1.17.3
if [ "${DARV_BENCH_PEER:-}" = 1 ] && command -v npm >/dev/null 2>&1 &&
   ! grep -qs "\"version\": \"$afterwriting_version\"" "$root/build/tools/peer/node_modules/afterwriting/package.json"; then
  mkdir -p "$root/build/tools/peer"
  npm install --prefix "$root/build/tools/peer" --no-audit --no-fund --omit=optional --no-save \
    --ignore-scripts "afterwriting@$afterwriting_version" >/dev/null ||
    echo "afterwriting could not be installed; the PDF process benchmark measures Darv alone"
fi
