#!/usr/bin/env bash
# Builds and tests hakecast three ways: GCC and Clang (optimised, with array bounds checks) and a
# GCC build under AddressSanitizer and UndefinedBehaviorSanitizer. The first two treat warnings as
# errors. Installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v clang++ >/dev/null || need+=(clang)
command -v ninja >/dev/null || need+=(ninja-build)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${need[@]}"
fi

jobs="${HAKE_JOBS:-2}"
summaries=()
failed=0

# name, then extra cmake settings
run_config() {
  local name="$1"
  shift
  local dir="build/$name"
  local log="$dir/ctest.log"
  echo "=== $name: configure and build"
  if cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null &&
    cmake --build "$dir" -j "$jobs"; then
    echo "=== $name: ctest"
    if (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 1800) >"$log" 2>&1; then
      summaries+=("$name: $(grep -E 'tests passed' "$log" | tail -1)")
    else
      cat "$log"
      summaries+=("$name: FAILED: $(grep -E 'tests passed|tests failed' "$log" | tail -1)")
      failed=1
    fi
  else
    summaries+=("$name: FAILED to build")
    failed=1
  fi
}

run_config gcc -DCMAKE_CXX_COMPILER=g++ -DHAKE_BOUNDS_CHECK=ON -DHAKE_BENCHMARKS=ON -DHAKE_WERROR=ON
run_config clang -DCMAKE_CXX_COMPILER=clang++ -DHAKE_BOUNDS_CHECK=ON -DHAKE_BENCHMARKS=OFF -DHAKE_WERROR=ON
echo "=== gcc against clang: example outputs"
if bash scripts/compare_builds.sh build/gcc build/clang; then
  summaries+=("gcc/clang: example outputs byte-identical")
else
  summaries+=("gcc/clang: FAILED: example outputs differ")
  failed=1
fi
run_config sanitize -DCMAKE_CXX_COMPILER=g++ -DHAKE_BOUNDS_CHECK=ON -DHAKE_SANITIZE=ON \
  -DHAKE_BENCHMARKS=OFF

# Smoke run of the fuzz targets (Clang libFuzzer); each target counts as one test.
echo "=== fuzz: ${HAKE_FUZZ_SECONDS:-30}s per target"
if bash scripts/fuzz.sh "${HAKE_FUZZ_SECONDS:-30}" >build/fuzz.log 2>&1; then
  sed -n '/^=== fuzz summary/,$p' build/fuzz.log
else
  cat build/fuzz.log
  failed=1
fi
if [[ "$(tail -1 build/fuzz.log)" =~ ([0-9]+)\ passed,\ ([0-9]+)\ failed ]]; then
  summaries+=("fuzz: ${BASH_REMATCH[2]} tests failed out of $((BASH_REMATCH[1] + BASH_REMATCH[2]))")
else
  summaries+=("fuzz: FAILED to build or run")
  failed=1
fi

echo
echo "=== summary"
for s in "${summaries[@]}"; do echo "$s"; done
# One closing line over the three builds: tests run and tests failed.
total=0
bad=0
for s in "${summaries[@]}"; do
  if [[ "$s" =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
    bad=$((bad + BASH_REMATCH[1]))
    total=$((total + BASH_REMATCH[2]))
  fi
done
echo "$((total - bad)) passed, $bad failed"
exit "$failed"
