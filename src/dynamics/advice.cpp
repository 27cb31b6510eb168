// Fbar and discarded weight of one box and year, for the advice tables.
#include "dynamics/advice.hpp"

#include <algorithm>
#include <cmath>

#include "dynamics/biomass.hpp"

namespace hake {

namespace {

// F of fleet g's whole catch at age a, computed as the projection base and getfaa compute it.
double fleet_catch_f(const RunContext& ctx, int b, int g, int a, int y) {
  const Statistics& st = ctx.stats;
  if (y <= ctx.cntrl.year(YearSlot::kLastData))
    return st.f(b, a, y) * st.cp(b, g, a, y) / st.c(b, a, y);
  return st.f_apical(b, g, y) * st.selectivity(b, g, a);
}

// Weight of a discarded fish: the discard weights when a file gives them (projection years
// take the slot after the last assessment year), else the fleet's landings weight.
double discard_weight(const RunContext& ctx, int b, int g, int a, int y) {
  const auto& dw = ctx.advice.discard_w;
  if (!dw.exists()) return ctx.stats.w(b, g, a, y);
  return dw(b, g, a, std::min(y, ctx.cntrl.year(YearSlot::kLastData) + 1));
}

}  // namespace

double fbar_total(const RunContext& ctx, int b, int y, const FbarAges& ages) {
  double sum = 0.0;
  for (int a = ages.first; a <= ages.last; ++a) sum = sum + ctx.stats.f(b, a, y);
  return sum / (ages.last - ages.first + 1);
}

double fbar_landed(const RunContext& ctx, int b, int y, const FbarAges& ages) {
  double sum = 0.0;
  for (int a = ages.first; a <= ages.last; ++a) {
    double landed = 0.0;
    for (int g = 1; g <= ctx.cntrl.n_gears(b); ++g) landed = landed + ctx.stats.fp(b, g, a, y);
    sum = sum + landed;
  }
  return sum / (ages.last - ages.first + 1);
}

double discarded_weight(const RunContext& ctx, int b, int y) {
  const Cntrl& cn = ctx.cntrl;
  const Statistics& st = ctx.stats;
  double total = 0.0;
  for (int g = 1; g <= cn.n_gears(b); ++g) {
    double fleet = 0.0;
    for (int a = cn.age(1, b); a <= cn.age(2, b); ++a) {
      const double discarded_f = fleet_catch_f(ctx, b, g, a, y) - st.fp(b, g, a, y);
      const double Z = total_mortality(st, b, a, y);
      const double rate = present(st, b, a, y) * discarded_f * discard_weight(ctx, b, g, a, y);
      // As in the yield: with no mortality at all the catch equation tends to the rate itself.
      fleet = fleet + ((Z == 0.0) ? rate : rate * (1.0 - std::exp(-Z)) / Z);
    }
    total = total + fleet;
  }
  return total;
}

}  // namespace hake
