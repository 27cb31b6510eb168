#!/usr/bin/env bash
# Builds new-hakecast and runs it on the bundled demonstration control file in a scratch
# directory, answering the control-file prompt through standard input.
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
work="$(mktemp -d "${TMPDIR:-/tmp}/hakecast-demo.XXXXXX")"
cp scripts/demo/demo.ctl "$work/"
echo "=== running new-hakecast in $work"
status=0
(cd "$work" && echo "demo.ctl" | "$exe") | tee "$work/console.txt" || status=$?
echo "=== exit status $status; files left in $work"
# The example bundles only the control file: the demonstration is the control phase, which has
# finished when the last box's plus-group age is echoed. The projection then stops for want of
# the input files.
if grep -q '^ Plus-age ' "$work/console.txt"; then
  echo "=== control phase completed"
  exit 0
fi
echo "=== control phase did not complete"
exit 1
