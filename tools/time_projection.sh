#!/usr/bin/env bash
# Times a whole run of new-hakecast on the simulated two-fleet stock at production size:
# 200 bootstrap replicates, 3 scenarios, 20 projection years, binding catch limits on both
# fleets. Prints the total time, the time per usable run and scenario, and (when perf can
# sample) the share of the time spent in the catch-limit and per-recruit objectives.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${HAKE_BUILD:-build/timing}"
boots="${BOOTS:-200}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHAKE_TESTS=OFF -DHAKE_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS="-fno-omit-frame-pointer" >/dev/null
cmake --build "$build" --target new-hakecast -j "${HAKE_JOBS:-2}" >/dev/null
exe="$(pwd)/$build/new-hakecast"
work="$(mktemp -d "${TMPDIR:-/tmp}/hakecast-timing.XXXXXX")"
python3 tools/make_twofleet.py --out "$work" --boots "$boots" --ahead 20 --scenarios 3
cd "$work"
start=$(date +%s.%N)
"$exe" < stdin.txt > console.txt
end=$(date +%s.%N)
runs=$(sed -n 's/^ The number of usuable bootstrap runs is *//p' console.txt)
python3 - "$start" "$end" "$runs" <<'PY'
import sys
t = float(sys.argv[2]) - float(sys.argv[1])
runs = int(sys.argv[3]) + 1
print("total %.2f s; %d usable runs x 3 scenarios; %.2f ms per run and scenario"
      % (t, runs, 1000 * t / (3 * runs)))
PY
if perf record -q -e cpu-clock -g -o perf.data "$exe" < stdin.txt > /dev/null 2>perf.err; then
  # Flat profile; libm's exp is a leaf, so its callers are listed under it. In a catch-limit
  # solve the only exp calls are the catch-limit objective's.
  perf report -i perf.data --no-children --stdio --percent-limit 0.5 -g caller,0.5,callee \
    2>/dev/null | grep -E '[0-9]+\.[0-9]+%' | head -30 || true
else
  echo "perf cannot sample here; see perf.err"
fi
echo "files in $work"
