#!/usr/bin/env bash
# Builds new-hakecast and runs one of the bundled examples (examples/plaice by default, or
# examples/twofleet with the argument "twofleet") in a scratch directory, with the example's
# answers on standard input, and says where the results are.
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v ninja >/dev/null || need+=(ninja-build)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${need[@]}"
fi

cmake -S . -B build/demo -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHAKE_TESTS=OFF \
  -DHAKE_BENCHMARKS=OFF >/dev/null
cmake --build build/demo --target new-hakecast -j "${HAKE_JOBS:-2}"

exe="$(pwd)/build/demo/new-hakecast"
example="${1:-plaice}"
src="examples/$example"
[ -f "$src/stdin.txt" ] || { echo "no example named $example (try plaice or twofleet)"; exit 2; }
work="$(mktemp -d "${TMPDIR:-/tmp}/hakecast-$example.XXXXXX")"
find "$src" -maxdepth 1 -type f ! -name README.md -exec cp {} "$work/" \;
ctl="$(head -n 1 "$work/stdin.txt" | tr -d "'\"\r" | awk '{print $1}')"
cmake --build build/demo --target hakecast-check -j "${HAKE_JOBS:-2}"
echo "=== checking $src/$ctl"
"$(pwd)/build/demo/hakecast-check" "$work/$ctl" || { echo "=== hakecast-check found errors"; exit 1; }
echo "=== running new-hakecast on $src in $work"
status=0
(cd "$work" && "$exe" < stdin.txt) | tee "$work/console.txt" || status=$?
if [ "$status" -eq 0 ] && grep -q '^ The number of usuable bootstrap runs is' "$work/console.txt"; then
  echo "=== done. Results in $work:"
  echo "===   per-run tables  *-1.OUT (SSBIO, YIELD, BIO_f, BIO_t, SSNUM, RECRT, Fapex, Fcurr, BENCH)"
  echo "===   summaries       *.STA;  spawner-recruit table SR_PARMS.OUT;  console  console.txt"
else
  echo "=== the run did not complete (exit status $status); files left in $work"
  exit 1
fi

# Report: advice tables, tidy CSV and the index page of the finished run.
cmake --build build/demo --target hakecast-report -j "${HAKE_JOBS:-2}"
levels=()
# Reference points of the advice based on the plaice assessment, in thousand t.
if [ "$example" = plaice ]; then levels=(--blim 207.288 --bpa 290.203 --btrigger 564.599); fi
"$(pwd)/build/demo/hakecast-report" --control "$ctl" --console "$work/console.txt" \
  ${levels[@]+"${levels[@]}"} "$work"
echo "=== report: open $work/report/index.html"
