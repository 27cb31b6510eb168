// Benchmark codes of the F limits.
#include "projection/fleet_f.hpp"

#include <cmath>

namespace hake {

double benchmark_code(double entry) { return std::trunc(entry * 100.0); }

int benchmark_field(double code) {
  if (code == kCodeCurrentF) return 0;
  if (code == -4000.0) return 25;
  if (code == -3000.0) return 21;
  if (code == -2000.0) return 17;
  if (code == -200.0) return 1;
  if (code == -100.0) return 7;
  if (code == -90.0) return 29;
  if (code == -75.0) return 34;
  if (code == -10.0) return 12;
  return -1;
}

double limit_f(RunContext& ctx, int k, int b, int g, int y, double entry) {
  const Statistics& st = ctx.stats;
  const int field = benchmark_field(benchmark_code(entry));
  if (field == 0) return st.f_current(k, b, g);
  if (field > 0) return st.benchmarks(k, b, field);
  if (ctx.cntrl.sr_box > 0 && b == 2) return st.f_apical(1, g, y);
  return entry;
}

}  // namespace hake
