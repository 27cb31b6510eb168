#!/usr/bin/env bash
# Builds the programs and companion tools into the GCC tree of the test script (build/gcc) and
# runs one of the bundled examples (examples/plaice by default, or examples/neacod or
# examples/twofleet with the argument "neacod" or "twofleet") in a scratch directory, with the
# example's answers on standard input; then writes its report and draws its figures with the R
# package hakecastr (installed into build/r-lib), and says where the programs, the package and
# the results are.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/gcc_tree.sh
. scripts/gcc_tree.sh

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v ninja >/dev/null || need+=(ninja-build)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/zlib.h ] || need+=(zlib1g-dev)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#need[@]} -gt 0 ]; then
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${need[@]}"
fi

# The test script's GCC settings, so that both scripts share one build folder; only the programs
# are built here, not the tests.
cmake -S . -B "$gcc_tree" "${gcc_settings[@]}" >/dev/null
cmake --build "$gcc_tree" --target "${gcc_programs[@]}" -j "${HAKE_JOBS:-2}"
bin="$(pwd)/$gcc_tree"

exe="$bin/new-hakecast"
example="${1:-plaice}"
src="examples/$example"
[ -f "$src/stdin.txt" ] || { echo "no example named $example (try plaice, neacod or twofleet)"; exit 2; }
work="$(mktemp -d "${TMPDIR:-/tmp}/hakecast-$example.XXXXXX")"
find "$src" -maxdepth 1 -type f ! -name README.md -exec cp {} "$work/" \;
ctl="$(head -n 1 "$work/stdin.txt" | tr -d "'\"\r" | awk '{print $1}')"
echo "=== checking $src/$ctl"
"$bin/hakecast-check" "$work/$ctl" || { echo "=== hakecast-check found errors"; exit 1; }
# The advice tables (Fbar over the ages the stock's advice uses, discards and catch) for the
# figures in the advice sheet's form; plaice's discards weighed with the assessment's discard
# weights.
fbar=()
[ "$example" = plaice ] && fbar=(--fbar 2-6 --discard-weights dwaa.txt)
[ "$example" = neacod ] && fbar=(--fbar 5-10)
echo "=== running new-hakecast ${fbar[*]} on $src in $work"
status=0
(cd "$work" && "$exe" "${fbar[@]}" < stdin.txt) | tee "$work/console.txt" || status=$?
if [ "$status" -eq 0 ] && grep -q '^ The number of usuable bootstrap runs is' "$work/console.txt"; then
  echo "=== done. Results in $work:"
  echo "===   per-run tables  *-1.OUT (SSBIO, YIELD, BIO_f, BIO_t, SSNUM, RECRT, Fapex, Fcurr, BENCH)"
  echo "===   summaries       *.STA;  spawner-recruit table SR_PARMS.OUT;  console  console.txt"
else
  echo "=== the run did not complete (exit status $status); files left in $work"
  exit 1
fi

# The catch-options table of the advice sheet (advice year 2019, the intermediate year at
# status-quo F), which the report's page shows first.
if [ "$example" = plaice ]; then
  echo "=== the catch-options table with hakecast-options"
  "$bin/hakecast-options" "$work/$ctl" --advice-year 2019 --fbar 2-6 --intermediate sq --fmsy 0.21 \
    --blim 207.288 --bpa 290.203 --btrigger 564.599 --discard-weights dwaa.txt | tail -n 3
fi

# Report: decision, risk and catch-option tables and the tidy exports of the finished run.
report_args=(--control "$work/$ctl" --console "$work/console.txt")
[ -f "$work/labels.txt" ] && report_args+=(--labels "$work/labels.txt")
# The reference points of the advice based on the plaice assessment, in thousand tonnes.
[ "$example" = plaice ] &&
  report_args+=(--blim 207.288 --bpa 290.203 --btrigger 564.599 --fmsy 0.21 --discard-weights dwaa.txt)
# Those of the cod advice of 2018 (examples/neacod/README.md).
[ "$example" = neacod ] &&
  report_args+=(--blim 220 --bpa 460 --btrigger 460 --fmsy 0.40 --fpa 0.40 --flim 0.74)
"$bin/hakecast-report" "${report_args[@]}" "$work"

# Figures: the R package hakecastr (R and ggplot2 from Debian when missing), installed into a
# private library under build/.
r_need=()
r_has() {
  command -v Rscript >/dev/null &&
    Rscript -e "quit(status = !requireNamespace('$1', quietly = TRUE))" >/dev/null 2>&1
}
command -v Rscript >/dev/null || r_need+=(r-base-core)
r_has ggplot2 || r_need+=(r-cran-ggplot2)
r_has data.table || r_need+=(r-cran-data.table)
r_has R.utils || r_need+=(r-cran-r.utils)
r_has ggrepel || r_need+=(r-cran-ggrepel)
r_has viridisLite || r_need+=(r-cran-viridislite)
if [ ${#r_need[@]} -gt 0 ]; then
  echo "=== installing ${r_need[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${r_need[@]}"
fi
rlib="$(pwd)/build/r-lib"
mkdir -p "$rlib"
R CMD INSTALL --no-test-load --library="$rlib" r/hakecastr >"$work/r-install.log" 2>&1 ||
  { cat "$work/r-install.log"; echo "=== could not install the R package hakecastr"; exit 1; }
echo "=== drawing the figures with hakecastr"
R_LIBS="$rlib" Rscript -e 'a <- commandArgs(TRUE); run <- hakecastr::read_run(a[1]); print(run)
  f <- hakecastr::save_figures(run, a[2]); cat(length(f), "figures written to", a[2], "\n")' \
  "$work" "$work/report"
# Written again so that its page shows the figures now in its folder.
"$bin/hakecast-report" "${report_args[@]}" "$work" >/dev/null
echo "=== report: open $work/report/index.html"
echo "=== programs (${gcc_programs[*]}) in $bin"
echo "=== R package hakecastr in $rlib: use it with R_LIBS=$rlib"
