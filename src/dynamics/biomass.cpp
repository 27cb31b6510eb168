// Spawning stock, biomass and yield of one year.
#include "dynamics/biomass.hpp"

#include <algorithm>
#include <cmath>

#include "support/exact_exp.hpp"

namespace hake {

// Needs the numbers, F and weights of year y in place for both boxes, since fish of one box may
// spend the year in the other.
void getssb(RunContext& ctx, int y) {
  const Cntrl& cn = ctx.cntrl;
  Statistics& st = ctx.stats;
  for (int b = 1; b <= cn.n_box; ++b) {
    const int o = 3 - b;
    const double month_b = cn.growth(b, 0).p[7];
    const double month_o = cn.growth(o, 0).p[7];
    double& ssb = st.ssb(b, y);
    double& ssn = st.ssn(b, y);
    ssb = 0.0;
    ssn = 0.0;
    // Age 0 never spawns.
    for (int a = std::max(cn.age(1, b), 1); a <= cn.age(2, b); ++a) {
      // Survival from the start of the year to the spawning month: with Z = 0.4 and month 6,
      // exp(-0.2) = 0.819 of the fish are left to spawn.
      const double ss_b = exact_exp(-total_mortality(st, b, a, y) * month_b / 12.0);
      const double mat = cn.maturity(b, a);
      const double w0 = st.w(b, 0, a, y);
      if (cn.model_type == 1) {
        const double p = present(st, b, a, y);
        ssb = ssb + p * mat * ss_b * w0 / 1000.0;
        ssn = ssn + p * mat * ss_b;
      } else {
        // Under overlap the stock spawns as stock b wherever its fish spent the year.
        const double ss_o = exact_exp(-total_mortality(st, o, a, y) * month_o / 12.0);
        // Averages survival over where the stock's fish live: with t = 0.2, ss_o = 0.5 and ss_b =
        // 0.8, the fraction is 0.1 + 0.64 = 0.74.
        const double t = st.t(b, a);
        const double n = st.n(b, a, y);
        ssb = ssb + (t * ss_o + (1.0 - t) * ss_b) * n * mat * w0 / 1000.0;
        ssn = ssn + ((1.0 - t) * ss_b + t * ss_o) * n * mat;
      }
    }
    // Only the weight is floored; ssn may stay 0.
    if (ssb < kSsbFloor) ssb = kSsbFloor;
  }
}

void getbiomass(RunContext& ctx, int y) {
  const Cntrl& cn = ctx.cntrl;
  Statistics& st = ctx.stats;
  for (int b = 1; b <= cn.n_box; ++b) {
    double& bio = st.biomass(b, y);
    double& fbio = st.fbiomass(b, y);
    bio = 0.0;
    fbio = 0.0;
    // Scales F at age below: an age fished at half of this value adds half its biomass to fbio.
    // When it is not positive, fbio stays 0 and the division is skipped.
    const double fmax = st.f100(b, y);
    for (int a = cn.age(1, b); a <= cn.age(2, b); ++a) {
      const double Z = total_mortality(st, b, a, y);
      // Mean fraction alive over the year; its limit is 1 when nothing dies.
      const double c = (Z == 0.0) ? 1.0 / 1000.0 : (1.0 - exact_exp(-Z)) / Z / 1000.0;
      const double p = present(st, b, a, y);
      // Slot 1 holds the weights getyield uses for fleet 1, whereas getssb takes slot 0.
      const double w1 = st.w(b, 1, a, y);
      bio = bio + p * w1 * c;
      if (fmax > 0.0) fbio = fbio + c * p * w1 * st.f(b, a, y) / fmax;
    }
  }
}

void getyield(RunContext& ctx, int y) {
  const Cntrl& cn = ctx.cntrl;
  Statistics& st = ctx.stats;
  for (int b = 1; b <= cn.n_box; ++b) {
    double& total = st.sum_yld(b, y);
    total = 0.0;
    for (int g = 1; g <= cn.n_gears(b); ++g) {
      double& yld = st.yld(b, g, y);
      yld = 0.0;
      for (int a = cn.age(1, b); a <= cn.age(2, b); ++a) {
        const double Z = total_mortality(st, b, a, y);
        // Only the fleet's own fp counts as catch, while Z holds all deaths. With 1000 fish, fp =
        // 0.2, weight 0.5 and Z = 0.5, the rate is 100 and the yield 100 * 0.787 = 78.7.
        const double catch_rate = present(st, b, a, y) * st.fp(b, g, a, y) * st.w(b, g, a, y);
        // With no mortality at all the catch equation tends to the rate itself.
        yld = yld + ((Z == 0.0) ? catch_rate : catch_rate * (1.0 - exact_exp(-Z)) / Z);
      }
      total = total + yld;
    }
    // The fleets' own yields are kept, so below the floor they need not add up to the total.
    if (total < kYieldFloor) total = 0.0;
  }
}

}  // namespace hake
