#!/usr/bin/env bash
# Runs the end-to-end and release test programs of two builds, keeping a copy of every run
# directory they make, and requires the two sets of files and console outputs to be
# byte-identical. Use it to show that a change to the code leaves every output as it was:
#   scripts/compare_e2e.sh build/before build/after
# Both builds need their tests (HAKE_TESTS=ON). Differences are listed; the exit status is 1.
set -euo pipefail
cd "$(dirname "$0")/.."
a="${1:?usage: compare_e2e.sh BUILD_A BUILD_B}"
b="${2:?usage: compare_e2e.sh BUILD_A BUILD_B}"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/hakecast-e2e.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
for build in "$a" "$b"; do
  keep="$scratch/$(echo "$build" | tr '/' '_')"
  mkdir -p "$keep"
  for t in test_e2e test_release; do
    [ -x "$build/$t" ] || { echo "compare_e2e: $build/$t is not built"; exit 2; }
    HAKE_E2E_KEEP="$keep" "$build/$t" --gtest_brief=1 >/dev/null 2>&1 || true
  done
done
ka="$scratch/$(echo "$a" | tr '/' '_')"
kb="$scratch/$(echo "$b" | tr '/' '_')"
if diff -r "$ka" "$kb" > "$scratch/diff.txt"; then
  echo "compare_e2e: $(find "$ka" -name work -type d | wc -l) run directories byte-identical between $a and $b"
else
  echo "compare_e2e: outputs differ between $a and $b"
  grep -E '^(Only in|diff -r|Binary)' "$scratch/diff.txt" | sed "s|$scratch/||g" | head -60
  exit 1
fi
