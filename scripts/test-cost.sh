#!/usr/bin/env bash
# What the tests of a build cost: every CTest test run as scripts/test.sh runs it (its
# environment, CTest's timeout of 600 s), JOBS at a time, with the CPU time (user + system) of
# the test and of every process it started and waited for, then the total, the sum per test
# program and the slowest tests.
#
#   scripts/test-cost.sh [-j JOBS] [-n TOP] [-B BUILD_DIR] [-L LABEL] [-R REGEX]
#
#   -j JOBS       tests run at once (default: the number of processors)
#   -n TOP        how many of the slowest tests to list (default 25)
#   -B BUILD_DIR  a built test configuration (default build/test)
#   -L LABEL      only the tests with that CTest label
#   -R REGEX      only the tests whose names match (CTest's -R)
#
# Each test's figures go to BUILD_DIR/test-cost.tsv (name, CPU s, wall s, exit status, peak
# resident KB), slowest first; while the tests run, to test-cost.tsv.partial as each one ends.
# CPU time rather than wall time: it is what the tests cost whatever else the machine runs, and
# on P processors they take at least CPU time / P. After a whole run,
# `cut -f1,2 BUILD_DIR/test-cost.tsv > cmake/test_costs.tsv` has CTest start the longest first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

jobs=$(nproc)
top=25
build="$root/build/test"
select=()
while (($#)); do
  option=$1
  shift
  case "$option" in
    -h|--help) sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -[jnBLR]) (($#)) || { echo "test-cost.sh: $option needs a value" >&2; exit 2; }
              value=$1; shift ;;
    -[jnBLR]?*) value=${option:2}; option=${option:0:2} ;;
    *) echo "test-cost.sh: unknown argument '$option' (see --help)" >&2; exit 2 ;;
  esac
  case "$option" in
    -j) jobs=$value ;;
    -n) top=$value ;;
    -B) build=$(realpath -m "$value") ;;
    -L|-R) select+=("$option" "$value") ;;
  esac
done
[ -f "$build/CTestTestfile.cmake" ] || { echo "test-cost.sh: no tests in $build" >&2; exit 2; }

. "$root/scripts/test_env.sh"
cd "$build"
# The tests as CTest would run them: command, environment and folder of each.
ctest --show-only=json-v1 "${select[@]}" >"$build/test-cost.json"
exec /usr/bin/python3 - "$build/test-cost.json" "$jobs" "$top" "$build/test-cost.tsv" <<'PY'
import collections, json, os, subprocess, sys, threading, time
listing, jobs, top, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
tests = []
for t in json.load(open(listing))["tests"]:
    if "command" not in t:
        continue
    env, folder, timeout = dict(os.environ), os.getcwd(), 600.0
    for p in t.get("properties", []):
        if p["name"] == "ENVIRONMENT":
            env.update(kv.split("=", 1) for kv in p["value"])
        elif p["name"] == "WORKING_DIRECTORY":
            folder = p["value"]
        elif p["name"] == "TIMEOUT":
            timeout = float(p["value"])
    tests.append((t["name"], t["command"], env, folder, timeout))

lock, rows, next_test = threading.Lock(), [], [0]
def run():
    while True:
        with lock:
            if next_test[0] >= len(tests):
                return
            name, command, env, folder, timeout = tests[next_test[0]]
            next_test[0] += 1
        start = time.time()
        # A session of its own, so that a test past its timeout is ended with all it started.
        child = subprocess.Popen(command, env=env, cwd=folder, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                 start_new_session=True)
        timer = threading.Timer(timeout, lambda: os.killpg(child.pid, 9))
        timer.start()
        # wait4's figures cover the test and every descendant it waited for.
        _, status, usage = os.wait4(child.pid, 0)
        timer.cancel()
        child.returncode = 0
        row = (name, usage.ru_utime + usage.ru_stime, time.time() - start,
               os.waitstatus_to_exitcode(status), usage.ru_maxrss, command[0])
        with lock:
            rows.append(row)
            # As each test ends, so that a run cut short still leaves its figures.
            with open(out + ".partial", "a") as f:
                f.write("%s\t%.2f\t%.2f\t%d\t%d\n" % row[:5])

if os.path.exists(out + ".partial"):
    os.remove(out + ".partial")
began = time.time()
threads = [threading.Thread(target=run) for _ in range(jobs)]
for t in threads:
    t.start()
for t in threads:
    t.join()
wall = time.time() - began
rows.sort(key=lambda r: -r[1])
with open(out, "w") as f:
    for r in rows:
        f.write("%s\t%.2f\t%.2f\t%d\t%d\n" % r[:5])
os.remove(out + ".partial")
total = sum(r[1] for r in rows)
failed = [r for r in rows if r[3] != 0]
print(f"{len(rows)} tests: {total:.0f} CPU-s ({total / 3600:.2f} CPU-hours) in {wall:.0f} s on {jobs} jobs"
      f", {len(failed)} failed")
print(f"  at best {total / 2 / 60:.0f} min on 2 processors, {total / 4 / 60:.0f} min on 4")
programs = collections.defaultdict(lambda: [0.0, 0])
for r in rows:
    programs[os.path.basename(r[5])][0] += r[1]
    programs[os.path.basename(r[5])][1] += 1
print("\nPer program (CPU-s, tests):")
for name, (cpu, count) in sorted(programs.items(), key=lambda p: -p[1][0]):
    print(f"{cpu:8.0f}  {count:4d}  {name}")
print(f"\nSlowest tests (CPU-s, wall s):")
for r in rows[:top]:
    print(f"{r[1]:8.1f}  {r[2]:6.1f}  {r[0]}" + ("  (failed)" if r[3] else ""))
for r in failed:
    print(f"failed: {r[0]} (exit {r[3]})", file=sys.stderr)
sys.exit(1 if failed else 0)
PY
