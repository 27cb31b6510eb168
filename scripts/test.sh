#!/usr/bin/env bash
# Builds and tests hakecast three ways: GCC and Clang (optimised, with array bounds checks) and a
# GCC build under AddressSanitizer and UndefinedBehaviorSanitizer (the first two treat warnings
# as errors), the GCC build's outputs also with the C library's AVX2 and FMA variants masked; then
# checks the R package hakecastr against the GCC build's programs and runs the README's commands.
# Installs what is missing. With --quick: the GCC build, its tests and masked outputs, the R
# package and the README's commands only. Stopped by SIGINT or SIGTERM, it prints the summary of
# the parts done.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
case "${1:-}" in
  "") ;;
  --quick) quick=1 ;;
  -h | --help)
    echo "usage: scripts/test.sh [--quick]"
    echo "  full run (CI): GCC, Clang and sanitizer builds with their tests, the GCC build's"
    echo "  outputs with the C library's AVX2 and FMA variants masked, fuzz smoke run,"
    echo "  R package check, the README's commands"
    echo "  --quick: the GCC build (build/gcc), its tests and masked outputs, the R package and"
    echo "  the README's commands"
    exit 0
    ;;
  *)
    echo "scripts/test.sh: unknown argument $1 (try --help)" >&2
    exit 2
    ;;
esac
# shellcheck source=scripts/gcc_tree.sh
. scripts/gcc_tree.sh

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v clang++ >/dev/null || need+=(clang)
command -v ninja >/dev/null || need+=(ninja-build)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
[ -f /usr/include/zlib.h ] || need+=(zlib1g-dev)
command -v chromium >/dev/null || need+=(chromium)  # the report page test's browser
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
r_has data.table || r_need+=(r-cran-data.table)
r_has R.utils || r_need+=(r-cran-r.utils)
r_has ggrepel || r_need+=(r-cran-ggrepel)
r_has viridisLite || r_need+=(r-cran-viridislite)
if [ ${#r_need[@]} -gt 0 ]; then
  echo "installing: ${r_need[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${r_need[@]}"
fi

jobs="${HAKE_JOBS:-2}"
summaries=()
failed=0
started=$SECONDS

# Parts in order; those not yet done are named when the run is stopped.
if [ "$quick" -eq 1 ]; then
  parts=(gcc libc r page readme)
else
  parts=(gcc libc clang gcc/clang sanitize fuzz r page readme)
fi
done_parts=0
current=""
child=""
# The summary of a stopped run goes where the script's own output goes, whatever the step then
# running had its output sent to.
exec 3>&1

# Every long step runs in its own session, so that a stop reaches this script at once (not after
# the step) and the step's processes can be ended as a group.
run_step() {
  setsid "$@" &
  child=$!
  local status=0
  wait "$child" || status=$?
  child=""
  return "$status"
}

# Closes a part: its summary line with the time it took.
part_done() {
  summaries+=("$1 ($(((SECONDS - part_start) / 60)) min $(((SECONDS - part_start) % 60)) s)")
  done_parts=$((done_parts + 1))
}

print_summary() {
  echo
  echo "=== summary"
  for s in "${summaries[@]}"; do echo "$s"; done
  # One closing line over the parts done: tests run and tests failed.
  local total=0 bad=0
  for s in "${summaries[@]}"; do
    if [[ "$s" =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
      bad=$((bad + BASH_REMATCH[1]))
      total=$((total + BASH_REMATCH[2]))
    fi
  done
  echo "$((total - bad)) passed, $bad failed ($(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s)"
}

on_signal() {
  local name="$1" number="$2"
  trap - INT TERM
  if [ -n "$child" ]; then
    kill -TERM -- "-$child" 2>/dev/null || true
    wait "$child" 2>/dev/null || true
  fi
  local next=$done_parts
  [ -n "$current" ] && next=$((done_parts + 1))
  local rest="${parts[*]:$next}"
  {
    echo
    echo "=== stopped by SIG$name during ${current:-set-up}"
    summaries+=("${current:-set-up}: stopped by SIG$name before it finished; not run: ${rest:-none}")
    print_summary
  } >&3 2>&1
  exit $((128 + number))
}
trap 'on_signal INT 2' INT
trap 'on_signal TERM 15' TERM

# name, then extra cmake settings
run_config() {
  local name="$1"
  shift
  local dir="build/$name"
  local log="$dir/ctest.log"
  current="$name"
  part_start=$SECONDS
  echo "=== $name: configure and build"
  if run_step cmake -S . -B "$dir" "$@" >/dev/null &&
    run_step cmake --build "$dir" -j "$jobs"; then
    echo "=== $name: ctest"
    # The long tests (runs at full scale) in the GCC tree only.
    local only=()
    [ "$name" = gcc ] || only=(-LE long)
    if run_step ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 1800 "${only[@]}" \
      >"$log" 2>&1
    then
      part_done "$name: $(grep -E 'tests passed' "$log" | tail -1)"
    else
      cat "$log"
      part_done "$name: FAILED: $(grep -E 'tests passed|tests failed' "$log" | tail -1)"
      failed=1
    fi
  else
    part_done "$name: FAILED to build"
    failed=1
  fi
}

run_config gcc "${gcc_settings[@]}"

# The GCC tree's end-to-end cases and the quota case again with the C library's AVX2 and FMA
# variants masked: the outputs must be the same bytes (each run directory counts as a test).
current="libc"
part_start=$SECONDS
echo "=== libc variants: outputs with AVX2 and FMA masked"
if run_step bash scripts/compare_libc_variants.sh "$gcc_tree" >build/libc.log 2>&1; then
  part_done "libc: $(tail -1 build/libc.log)"
else
  cat build/libc.log
  part_done "libc: FAILED: $(tail -1 build/libc.log)"
  failed=1
fi
if [ "$quick" -eq 0 ]; then
  run_config clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DHAKE_BOUNDS_CHECK=ON -DHAKE_BENCHMARKS=OFF -DHAKE_WERROR=ON
  current="gcc/clang"
  part_start=$SECONDS
  echo "=== gcc against clang: example outputs"
  if run_step bash scripts/compare_builds.sh "$gcc_tree" build/clang; then
    part_done "gcc/clang: example outputs byte-identical"
  else
    part_done "gcc/clang: FAILED: example outputs differ"
    failed=1
  fi
  run_config sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ \
    -DHAKE_BOUNDS_CHECK=ON -DHAKE_SANITIZE=ON -DHAKE_BENCHMARKS=OFF

  # Smoke run of the fuzz targets (Clang libFuzzer); each target counts as one test.
  current="fuzz"
  part_start=$SECONDS
  echo "=== fuzz: ${HAKE_FUZZ_SECONDS:-30}s per target"
  if run_step bash scripts/fuzz.sh "${HAKE_FUZZ_SECONDS:-30}" >build/fuzz.log 2>&1; then
    sed -n '/^=== fuzz summary/,$p' build/fuzz.log
  else
    cat build/fuzz.log
    failed=1
  fi
  if [[ "$(tail -1 build/fuzz.log)" =~ ([0-9]+)\ passed,\ ([0-9]+)\ failed ]]; then
    part_done "fuzz: ${BASH_REMATCH[2]} tests failed out of $((BASH_REMATCH[1] + BASH_REMATCH[2]))"
  else
    part_done "fuzz: FAILED to build or run"
    failed=1
  fi
fi

# The R package: built, installed into a private library under build/ (the one the demo uses),
# and checked with its tests running the GCC build's programs.
run_r() {
  local out="build/r-check" lib
  lib="$(pwd)/build/r-lib"
  current="r"
  part_start=$SECONDS
  echo "=== R package hakecastr: build, install, check"
  rm -rf "$out"
  mkdir -p "$out" "$lib"
  if ! run_step env -C "$out" R CMD build ../../r/hakecastr >"$out/build.log" 2>&1; then
    cat "$out/build.log"
    part_done "r: FAILED to build the package"
    failed=1
    return
  fi
  local tarball
  tarball="$(ls "$out"/hakecastr_*.tar.gz)"
  if ! run_step R CMD INSTALL --library="$lib" "$tarball" >"$out/install.log" 2>&1; then
    cat "$out/install.log"
    part_done "r: FAILED to install the package"
    failed=1
    return
  fi
  local status=0
  run_step env -C "$out" HAKE_BIN="$(cd "$gcc_tree" && pwd)" R CMD check --no-manual \
    "$(basename "$tarball")" >"$out/check.log" 2>&1 || status=$?
  local verdict tests
  verdict="$(grep -E '^Status:' "$out/check.log" | tail -1)"
  tests="$(cat "$out"/hakecastr.Rcheck/tests/testthat.Rout* 2>/dev/null |
    grep -E 'tests failed out of' | tail -1)"
  # Skipped tests here mean the programs were not found: a failure, not a pass.
  if [ "$status" -eq 0 ] && [[ "$verdict" =~ ^Status:\ (OK|[0-9]+\ NOTEs?)$ ]] &&
    [[ "$tests" =~ \(0\ skipped\) ]]; then
    part_done "r: $tests; R CMD check $verdict"
  else
    cat "$out/check.log"
    cat "$out"/hakecastr.Rcheck/tests/testthat.Rout.fail 2>/dev/null || true
    part_done "r: FAILED: ${tests:-tests did not report}; R CMD check ${verdict:-did not finish}"
    failed=1
  fi
}
run_r

# The report's page as headless Chromium shows it (needs the R package of run_r for the figures).
current="page"
part_start=$SECONDS
echo "=== report page in a browser"
if run_step python3 tests/report/page_test.py --source . --build "$gcc_tree" --r-lib build/r-lib \
  --out build/page >build/page.log 2>&1; then
  part_done "page: $(tail -1 build/page.log)"
else
  cat build/page.log
  part_done "page: FAILED: $(tail -1 build/page.log)"
  failed=1
fi

# The README's commands, as a new user types them after this script: the GCC tree's programs
# and the R package in build/r-lib.
current="readme"
part_start=$SECONDS
echo "=== README: its commands"
if run_step python3 tests/docs/readme_test.py --source . --build "$gcc_tree" \
  --r-lib build/r-lib >build/readme.log 2>&1; then
  part_done "readme: $(tail -1 build/readme.log)"
else
  cat build/readme.log
  part_done "readme: FAILED: $(tail -1 build/readme.log)"
  failed=1
fi

current=""
print_summary
exit "$failed"
