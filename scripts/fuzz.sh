#!/usr/bin/env bash
# Fuzzes the readers: builds the libFuzzer targets of fuzz/ with Clang (build/fuzz), then runs
# each in turn for SECONDS on a scratch copy of its seed corpus. Exits non-zero when a target
# reports a crash, leak, timeout or sanitizer finding; the reproducer's path is printed.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: scripts/fuzz.sh [SECONDS]   (seconds per target, default 30)"
  echo "  HAKE_FUZZ_TARGETS: targets to run (default: all five)"
  echo "  HAKE_JOBS: build jobs (default 2)"
}
case "${1:-}" in
  -h | --help) usage; exit 0 ;;
esac
secs="${1:-30}"
if ! [[ "$secs" =~ ^[0-9]+$ ]] || [ "$secs" -lt 1 ]; then
  echo "scripts/fuzz.sh: error: SECONDS must be a positive whole number, not '$secs'" >&2
  usage >&2
  exit 2
fi
targets=(${HAKE_FUZZ_TARGETS:-free_reader control scenario text_inputs binary_records})

# Clang's libFuzzer runtime comes in a package that clang only recommends.
need=()
command -v clang++ >/dev/null || need+=(clang)
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
if ! command -v clang++ >/dev/null ||
  ! ls "$(clang++ -print-runtime-dir)"/libclang_rt.fuzzer*.a >/dev/null 2>&1; then
  need+=(libclang-rt-dev)
fi
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${need[@]}"
fi

echo "=== fuzz: configure and build (build/fuzz, clang++)"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DHAKE_FUZZ=ON -DHAKE_BOUNDS_CHECK=ON -DHAKE_TESTS=OFF -DHAKE_BENCHMARKS=OFF >/dev/null
cmake --build build/fuzz -j "${HAKE_JOBS:-2}" --target hake_fuzz

scratch="$(mktemp -d "${TMPDIR:-/tmp}/hake-fuzz.XXXXXX")"
# The files a target writes for each input go to memory where it can (twice the executions).
filebase="${TMPDIR:-/tmp}"
[ -d /dev/shm ] && [ -w /dev/shm ] && filebase=/dev/shm
results=()
passed=0
failed=0
for t in "${targets[@]}"; do
  exe="build/fuzz/fuzz/fuzz_$t"
  work="$scratch/$t"
  mkdir -p "$work/corpus" "$work/artifacts"
  files="$(mktemp -d "$filebase/hake-fuzz-files.XXXXXX")"
  cp fuzz/corpus/"$t"/* "$work/corpus/"
  echo "=== fuzz: $t for ${secs}s"
  rc=0
  # TMPDIR: the target's own scratch folder lands there, removed below even after a crash.
  # -timeout: one input running 10 s counts as a hang.
  TMPDIR="$files" "$exe" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" \
    >"$work/log" 2>&1 || rc=$?
  rm -rf "$files"
  execs="$(grep -E '^stat::number_of_executed_units:' "$work/log" | awk '{print $2}' | tail -1)"
  artifacts=("$work"/artifacts/*)
  if [ "$rc" -eq 0 ] && [ ! -e "${artifacts[0]}" ]; then
    results+=("$t: ${execs:-?} executions, no finding")
    passed=$((passed + 1))
  else
    grep -E 'ERROR|SUMMARY|runtime error|terminate|deadly|leak|timeout|out-of-memory' "$work/log" |
      head -20 || true
    results+=("$t: FAILED (exit $rc) after ${execs:-?} executions; reproducer: ${artifacts[*]}; log: $work/log")
    failed=$((failed + 1))
  fi
done

echo
echo "=== fuzz summary (${secs}s per target)"
for r in "${results[@]}"; do echo "$r"; done
if [ "$failed" -eq 0 ]; then
  rm -rf "$scratch"
else
  echo "reproducers and logs kept in $scratch; replay one with build/fuzz/fuzz/fuzz_TARGET FILE"
fi
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
