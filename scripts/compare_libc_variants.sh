#!/usr/bin/env bash
# Runs the end-to-end and release test programs of one build twice, the second time with the
# C library's AVX2 and FMA variants masked (its exp, log and pow then take their other code, and
# the program's kernels their portable path), and requires byte-identical files and console
# outputs: the digits must not depend on the processor.
#   scripts/compare_libc_variants.sh build/gcc
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:?usage: compare_libc_variants.sh BUILD}"
mask="glibc.cpu.hwcaps=-AVX2_Usable,-FMA_Usable,-AVX2,-FMA,-FMA4"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/hakecast-libc.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
for side in plain masked; do
  mkdir -p "$scratch/$side"
  for t in test_e2e test_release; do
    [ -x "$build/$t" ] || { echo "compare_libc_variants: $build/$t is not built"; exit 2; }
    if [ "$side" = masked ]; then
      GLIBC_TUNABLES="$mask" HAKE_E2E_KEEP="$scratch/$side" "$build/$t" --gtest_brief=1 >/dev/null 2>&1 || true
    else
      HAKE_E2E_KEEP="$scratch/$side" "$build/$t" --gtest_brief=1 >/dev/null 2>&1 || true
    fi
  done
done
if diff -r "$scratch/plain" "$scratch/masked" > "$scratch/diff.txt"; then
  echo "compare_libc_variants: $(find "$scratch/plain" -name work -type d | wc -l) run directories byte-identical with the C library's AVX2 and FMA variants masked"
else
  echo "compare_libc_variants: outputs differ with the C library's AVX2 and FMA variants masked"
  grep -E '^(Only in|diff -r|Binary)' "$scratch/diff.txt" | sed "s|$scratch/||g" | head -60
  exit 1
fi
