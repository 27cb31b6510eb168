#!/usr/bin/env bash
# Runs every end-to-end and release test case of one build, and both programs on the quota case
# of tools/make_quota.py, twice: the second time with the C library's AVX2 and FMA variants
# masked, as on a processor (or a virtual machine's generic processor model) without them; the
# program's kernels then take their portable path. Requires byte-identical files and console
# outputs: the digits must not depend on the processor.
#   scripts/compare_libc_variants.sh build/gcc
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:?usage: compare_libc_variants.sh BUILD}"
build="$(cd "$build" && pwd)"
mask="glibc.cpu.hwcaps=-AVX2_Usable,-FMA_Usable,-AVX2,-FMA,-FMA4"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/hakecast-libc.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
for t in test_e2e test_release new-hakecast hakecast; do
  [ -x "$build/$t" ] || { echo "compare_libc_variants: $build/$t is not built"; exit 2; }
done
python3 tools/make_quota.py --out "$scratch/quota" >/dev/null
for side in plain masked; do
  env=()
  [ "$side" = masked ] && env=(GLIBC_TUNABLES="$mask")
  mkdir -p "$scratch/$side"
  for t in test_e2e test_release; do
    env "${env[@]}" HAKE_E2E_KEEP="$scratch/$side" "$build/$t" --gtest_brief=1 >/dev/null 2>&1 || true
  done
  for exe in new-hakecast hakecast; do
    run="$scratch/$side/quota-$exe/work"
    mkdir -p "$run"
    cp "$scratch/quota"/* "$run/"
    (cd "$run" && env "${env[@]}" "$build/$exe" <stdin.txt >console.txt 2>&1) || true
  done
done
runs="$(find "$scratch/plain" -name work -type d | wc -l)"
if diff -r "$scratch/plain" "$scratch/masked" >"$scratch/diff.txt"; then
  echo "compare_libc_variants: $runs run directories byte-identical with the C library's AVX2 and FMA variants masked"
  echo "0 tests failed out of $runs"
else
  bad="$(grep -E '^(Only in|diff -r|Binary)' "$scratch/diff.txt" | sed -E 's|^diff -r ([^ ]*)/work/.*|\1|; s|^Only in ([^:]*)/work.*|\1|' | sort -u | wc -l)"
  echo "compare_libc_variants: outputs differ with the C library's AVX2 and FMA variants masked"
  grep -E '^(Only in|diff -r|Binary)' "$scratch/diff.txt" | sed "s|$scratch/||g" | head -60
  echo "$bad tests failed out of $runs"
  exit 1
fi
