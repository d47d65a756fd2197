#!/usr/bin/env bash
# Smoke-fuzzes the interchange readers: builds the libFuzzer targets of darv-formats with clang
# (ASan + UBSan, libraries instrumented for coverage) and runs each one for a short while.
# Not run by scripts/test.sh.
#
#   scripts/fuzz-formats.sh            # 20 seconds per reader
#   scripts/fuzz-formats.sh 300        # longer runs
#
# Inputs found while fuzzing stay in build/fuzz/corpus-<reader>; a crash leaves its input in
# build/fuzz/ (crash-*, timeout-*, oom-*) and makes the script fail.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
build="$root/build/fuzz"

"$root/scripts/setup.sh"
missing=()
for p in clang-14 libclang-rt-14-dev libfuzzer-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DDARV_FUZZ=ON -DDARV_TESTS=OFF -DDARV_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_read_fountain fuzz_read_fdx fuzz_read_inpage --parallel 4

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

corpus="$root/corpus"
declare -A seeds=([fountain]="$corpus/fountain $corpus/urdu" [fdx]="$corpus/fdx" [inpage]="")
status=0
for reader in fountain fdx inpage; do
    work="$build/corpus-$reader"
    mkdir -p "$work"
    echo "== fuzzing the $reader reader for $seconds s"
    # The first folder receives new inputs; the shared samples are only read as seeds.
    # shellcheck disable=SC2086
    if ! (cd "$build" && "$build/darv-formats/fuzz/fuzz_read_$reader" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
        -print_final_stats=1 "$work" ${seeds[$reader]}); then
        echo "!! the $reader reader failed; see the crash input in $build" >&2
        status=1
    fi
done
exit $status
