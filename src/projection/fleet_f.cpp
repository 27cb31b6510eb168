// Benchmark codes of the F limits.
#include "projection/fleet_f.hpp"

#include <cmath>

namespace hake {

double benchmark_code(double entry) { return std::trunc(entry * 100.0); }

int benchmark_field(double code) {
  if (code == kCodeCurrentF) return 0;
  // Table rows with code 0.0 are skipped, so an entry of 0, or 0.005 truncated to 0, gives -1 and
  // limit_f keeps it as a plain F.
  for (const BenchFieldDef& field : kBenchRecord)
    if (field.code != 0.0 && code == field.code) return field.field;
  return -1;
}

double limit_f(RunContext& ctx, int k, int b, int g, int y, double entry) {
  const Statistics& st = ctx.stats;
  const int field = benchmark_field(benchmark_code(entry));
  if (field == 0) return st.f_current(k, b, g);
  if (field > 0) return st.benchmarks(k, b, field);
  // Needs box 1's F for year y already set; project_year fills the boxes in ascending order.
  if (ctx.cntrl.sr_box > 0 && b == 2) return st.f_apical(1, g, y);
  return entry;
}

}  // namespace hake
