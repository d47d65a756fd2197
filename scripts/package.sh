#!/usr/bin/env bash
# Installs what is missing, builds Darv in Release into build/release and makes its Debian
# package there with CPack (its dependencies read off the libraries it links). Prints the
# package's path. Usage: scripts/package.sh [-j JOBS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
while (($#)); do
  case $1 in
    -j) jobs=$2; shift 2 ;;
    -j*) jobs=${1#-j}; shift ;;
    *) echo "usage: scripts/package.sh [-j JOBS]" >&2; exit 2 ;;
  esac
done

"$root/scripts/setup.sh" >&2

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDARV_SANITIZE=OFF \
  -DDARV_TESTS=OFF -DDARV_BENCH=OFF >/dev/null
cmake --build "$build" --target darv --parallel "$jobs" >/dev/null
rm -f "$build"/darv_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/darv_*.deb
