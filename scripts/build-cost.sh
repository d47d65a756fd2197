#!/usr/bin/env bash
# What a cold build of the test configuration (Debug, AddressSanitizer + UBSan, benchmarks, as
# scripts/test.sh builds it) costs: the CPU time (user + system) of every compile and link, with
# ccache out of the way, the slowest units and the sum per target.
#
#   scripts/build-cost.sh [-j JOBS] [-n TOP] [-c COMPONENT] [-B BUILD_DIR] [-t] [-DNAME=VALUE ...]
#
#   -j JOBS       parallel jobs (default: the number of processors)
#   -n TOP        how many of the slowest units to list (default 25)
#   -c COMPONENT  only that component's own units and programs: core, editor, layout, render,
#                 store, formats, pdf, platform, ui, app or bench. What it depends on is built
#                 first (through ccache where it can) and not counted.
#   -B BUILD_DIR  the build folder (default build/cost; it is cleaned, so not build/test)
#   -t            then run the tests of what was built as scripts/test.sh runs them, JOBS at a
#                 time, and list their CPU time too (scripts/test-cost.sh)
#   -D...         passed to CMake, e.g. -DDARV_PCH=OFF to measure without precompiled headers
#
# CPU time rather than wall time: it is what a build costs whatever else the machine runs, and
# a cold build on P processors takes at least CPU time / P. Units that could not use their
# precompiled header (g++ parses the whole header again for each of them) are counted apart.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

jobs=$(nproc)
top=25
component=""
build="$root/build/cost"
cmake_args=()
tests=0
while (($#)); do
  option=$1
  shift
  case "$option" in
    -D*) cmake_args+=("$option"); continue ;;
    -h|--help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -t) tests=1; continue ;;
    -[jncB]) (($#)) || { echo "build-cost.sh: $option needs a value" >&2; exit 2; }
             value=$1; shift ;;
    -[jncB]?*) value=${option:2}; option=${option:0:2} ;;
    *) echo "build-cost.sh: unknown argument '$option' (see --help)" >&2; exit 2 ;;
  esac
  case "$option" in
    -j) jobs=$value ;;
    -n) top=$value ;;
    -c) component=$value ;;
    -B) build=$(realpath -m "$value") ;;
  esac
done

case "$component" in
  "") folder="" ;;
  app) folder=apps/darv ;;
  bench) folder=bench ;;
  core|editor|layout|render|store|formats|pdf|platform|ui) folder=darv-$component ;;
  *) echo "build-cost.sh: no component '$component'" >&2; exit 2 ;;
esac
if [ "$build" = "$root/build/test" ] || [ "$build" = "$root/build/run" ]; then
  echo "build-cost.sh: $build is cleaned for a cold build; give another folder with -B" >&2
  exit 2
fi

# The launcher every compile and link runs through: it runs the command and, while a
# measurement is on (DARV_COST_LOG), appends the command's CPU seconds and output to the log.
mkdir -p "$build"
launcher="$build/unit-cost.sh"
cat >"$launcher" <<'EOF'
#!/usr/bin/env bash
[ -n "${DARV_COST_LOG:-}" ] || exec "$@"
out=""
for ((i = 1; i < $#; i++)); do
  if [ "${!i}" = "-o" ]; then j=$((i + 1)); out=${!j}; break; fi
done
# The shell keyword's user and system times cover the command and everything it waited for.
TIMEFORMAT='%3U %3S'
times_file="$DARV_COST_LOG.$$"
exec 3>&2
{ time "$@" 2>&3 3>&-; } 2>"$times_file"
status=$?
read -r user sys <"$times_file"
rm -f "$times_file"
printf '%s\t%s\t%s\n' "$user" "$sys" "$out" >>"$DARV_COST_LOG"
exit $status
EOF
chmod +x "$launcher"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDARV_SANITIZE=ON -DDARV_BENCH=ON \
  -DDARV_LAUNCHER="$launcher" "${cmake_args[@]}" >/dev/null

target=all
if [ -n "$folder" ]; then
  target=$folder/all
  # What the component depends on is built as usual; then only the component's own outputs go.
  ninja -C "$build" -j "$jobs" "$target" >/dev/null
  find "$build/$folder" \( -name '*.o' -o -name '*.gch' \) -delete
else
  ninja -C "$build" -t clean >/dev/null
fi

log="$build/unit-cost.log"
: >"$log"
start=$(date +%s)
# Past a failed unit too (-k 0), so that one broken file still leaves the others' figures.
status=0
DARV_COST_LOG="$log" CCACHE_DISABLE=1 ninja -C "$build" -j "$jobs" -k 0 "$target" \
  >"$build/unit-cost-ninja.log" || status=$?
wall=$(($(date +%s) - start))
if ((status)); then
  echo "The build failed; the figures below leave out what did not build:" >&2
  grep '^FAILED' "$build/unit-cost-ninja.log" >&2 || true
  echo "(the whole output is in $build/unit-cost-ninja.log)" >&2
fi

# Each line of the log: user and system seconds, then the output (relative to the build folder,
# as ninja runs the commands).
awk -F'\t' -v top="$top" -v wall="$wall" -v jobs="$jobs" -v what="${component:-everything}" '
  {
    cpu = $1 + $2; out = $3; total += cpu
    if (out ~ /\.gch$/) kind = "precompiled headers"
    else if (out ~ /\.o$/) kind = "compiles"
    else kind = "links"
    kinds[kind] += cpu; count[kind]++
    t = out
    if (match(t, /CMakeFiles\/[^\/]+\.dir\//)) t = substr(t, RSTART + 11, RLENGTH - 16)
    else { n = split(t, p, "/"); t = p[n] }
    targets[t] += cpu
    units[NR] = sprintf("%8.1f  %s", cpu, out)
    cpus[NR] = cpu
  }
  END {
    printf "Cold build of %s: %.0f CPU-s (%.2f CPU-hours) in %d s on %d jobs\n",
           what, total, total / 3600, wall, jobs
    for (k in kinds) printf "  %-20s %8.0f CPU-s  %4d\n", k, kinds[k], count[k]
    printf "  at best %.0f min on 2 processors, %.0f min on 4\n", total / 2 / 60, total / 4 / 60
    printf "\nSlowest units (CPU-s):\n"
    # A selection sort over the top few is plenty for a few hundred units.
    for (i = 1; i <= top && i <= NR; i++) {
      best = 0
      for (j = 1; j <= NR; j++) if (!(j in done) && (best == 0 || cpus[j] > cpus[best])) best = j
      done[best] = 1; print units[best]
    }
    printf "\nPer target (CPU-s):\n"
    for (t in targets) printf "%8.0f  %s\n", targets[t], t | "sort -rn"
  }' "$log"

# g++ names each unit whose precompiled header it refused, and why; each such unit costs as
# much as it would without one.
refused=$(grep -c 'not used because' "$build/unit-cost-ninja.log" || true)
if ((refused)); then
  echo
  echo "$refused units did not use their precompiled header, e.g.:"
  grep -m 3 'not used because' "$build/unit-cost-ninja.log" | sed 's/^/  /'
fi

if ((tests)); then
  echo
  if [ -n "$folder" ]; then
    "$root/scripts/test-cost.sh" -B "$build" -j "$jobs" -n "$top" -L "$component" || status=$?
  else
    "$root/scripts/test-cost.sh" -B "$build" -j "$jobs" -n "$top" || status=$?
  fi
fi
exit $status
