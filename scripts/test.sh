#!/usr/bin/env bash
# Builds and tests hakecast three ways: GCC and Clang (optimised, with array bounds checks) and a
# GCC build under AddressSanitizer and UndefinedBehaviorSanitizer (the first two treat warnings
# as errors); then checks the R package hakecastr against the GCC build's programs. Installs what
# is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v clang++ >/dev/null || need+=(clang)
command -v ninja >/dev/null || need+=(ninja-build)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${need[@]}"
fi
# R and the packages hakecastr uses, from Debian (without their long list of recommends).
r_has() {
  command -v Rscript >/dev/null &&
    Rscript -e "quit(status = !requireNamespace('$1', quietly = TRUE))" >/dev/null 2>&1
}
r_need=()
command -v Rscript >/dev/null || r_need+=(r-base-core)
r_has ggplot2 || r_need+=(r-cran-ggplot2)
r_has testthat || r_need+=(r-cran-testthat)
if [ ${#r_need[@]} -gt 0 ]; then
  echo "installing: ${r_need[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${r_need[@]}"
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
# The digits must not depend on the processor: the GCC build's end-to-end cases once more with
# the C library's AVX2 and FMA variants masked, every output byte-identical.
echo "=== gcc: end-to-end outputs with the C library's AVX2 and FMA variants masked"
if bash scripts/compare_libc_variants.sh build/gcc; then
  summaries+=("libc variants: end-to-end outputs byte-identical")
else
  summaries+=("libc variants: FAILED: outputs depend on the C library's variant")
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

# The R package: built, installed into a private library under build/, and checked with its
# tests running the GCC build's programs.
run_r() {
  local out="build/r-check" lib
  lib="$(pwd)/build/r-lib"
  echo "=== R package hakecastr: build, install, check"
  rm -rf "$out"
  mkdir -p "$out" "$lib"
  if ! (cd "$out" && R CMD build ../../r/hakecastr >build.log 2>&1); then
    cat "$out/build.log"
    summaries+=("r: FAILED to build the package")
    failed=1
    return
  fi
  local tarball
  tarball="$(ls "$out"/hakecastr_*.tar.gz)"
  if ! R CMD INSTALL --library="$lib" "$tarball" >"$out/install.log" 2>&1; then
    cat "$out/install.log"
    summaries+=("r: FAILED to install the package")
    failed=1
    return
  fi
  local status=0
  (cd "$out" && HAKE_BIN="$(cd ../gcc && pwd)" R CMD check --no-manual "$(basename "$tarball")" \
    >check.log 2>&1) || status=$?
  local verdict tests
  verdict="$(grep -E '^Status:' "$out/check.log" | tail -1)"
  tests="$(cat "$out"/hakecastr.Rcheck/tests/testthat.Rout* 2>/dev/null |
    grep -E 'tests failed out of' | tail -1)"
  # Skipped tests here mean the programs were not found: a failure, not a pass.
  if [ "$status" -eq 0 ] && [[ "$verdict" =~ ^Status:\ (OK|[0-9]+\ NOTEs?)$ ]] &&
    [[ "$tests" =~ \(0\ skipped\) ]]; then
    summaries+=("r: $tests; R CMD check $verdict")
  else
    cat "$out/check.log"
    cat "$out"/hakecastr.Rcheck/tests/testthat.Rout.fail 2>/dev/null || true
    summaries+=("r: FAILED: ${tests:-tests did not report}; R CMD check ${verdict:-did not finish}")
    failed=1
  fi
}
run_r

echo
echo "=== summary"
for s in "${summaries[@]}"; do echo "$s"; done
# One closing line over the three builds and the R package: tests run and tests failed.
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
