#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer + UBSan, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

build="$root/build/test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDARV_SANITIZE=ON -DDARV_BENCH=ON
cmake --build "$build" --parallel "$(nproc)"

. "$root/scripts/test_env.sh"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
