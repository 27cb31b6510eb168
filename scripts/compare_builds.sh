#!/usr/bin/env bash
# Runs every bundled example with the GCC and the Clang build of both programs and requires
# byte-identical files and console output: results must not depend on the compiler.
set -euo pipefail
cd "$(dirname "$0")/.."
gcc_dir="$(cd "${1:-build/gcc}" && pwd)"
clang_dir="$(cd "${2:-build/clang}" && pwd)"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/hakecast-compare.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
checked=0
for exe in new-hakecast hakecast; do
  for ex in examples/*/; do
    ex="${ex%/}"
    name="$(basename "$ex")"
    [ -f "$ex/stdin.txt" ] || continue
    for side in a b; do
      build="$gcc_dir"
      [ "$side" = b ] && build="$clang_dir"
      out="$scratch/$exe-$name-$side"
      mkdir -p "$out"
      find "$ex" -maxdepth 1 -type f ! -name README.md -exec cp {} "$out/" \;
      status=0
      (cd "$out" && "$build/$exe" < stdin.txt > console.txt 2>&1) || status=$?
      echo "$status" > "$out/status.txt"
    done
    if ! diff -r "$scratch/$exe-$name-a" "$scratch/$exe-$name-b" > "$scratch/diff.txt"; then
      echo "compare: $exe on $ex differs between $gcc_dir and $clang_dir"
      head -40 "$scratch/diff.txt"
      exit 1
    fi
    checked=$((checked + 1))
  done
done
echo "compare: $checked example runs byte-identical between $gcc_dir and $clang_dir"
