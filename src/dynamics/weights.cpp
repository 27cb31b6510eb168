// Weights at age, F at age and the catch-equation solve.
#include "dynamics/weights.hpp"

#include <cmath>

#include "support/exact_exp.hpp"
#include "support/exact_pow.hpp"

namespace hake {

namespace {
// Single-precision stopping limits of the Newton solve, as the doubles the solver compares with.
constexpr double kStepTolerance = 1.000000013351432e-10;   // 1e-10 in single precision
constexpr double kSlopeTolerance = 1.000000023742228e-32;  // 1e-32 in single precision
constexpr double kMaxF = 3.0;
constexpr int kMaxIterations = 20;
}  // namespace

double growth_weight(const Growth& gr, double t, double unchanged) {
  const auto& p = gr.p;
  if (gr.type == 1) {
    const double length = p[1] * exact_pow(1.0 - p[4] * exact_exp(-p[2] * (t - p[3])), 1.0 / p[4]);
    return p[5] * exact_pow(length, p[6]);
  }
  if (gr.type == 2) return p[1] * exact_exp(-exact_exp(-p[2] * (t - p[3])));
  return unchanged;
}

void getwaa(RunContext& ctx, int y) {
  const Cntrl& cn = ctx.cntrl;
  Statistics& st = ctx.stats;
  const int last_data = cn.year(YearSlot::kLastData);
  const bool data_year = y <= last_data;
  for (int b = 1; b <= cn.n_box; ++b) {
    const int first = cn.age(1, b);
    const int plus = cn.age(2, b);
    for (int g = 0; g <= cn.n_gears(b); ++g) {
      const Growth& gr = cn.growth(b, g);
      const double month = gr.p[7] / 12.0;
      for (int a = first; a <= plus; ++a) {
        double& w = st.w(b, g, a, y);
        if (cn.weight_type == 0) {
          double t;
          if (a < plus) {
            t = a + month;
          } else if (!data_year) {
            t = st.plusage(b) + month;
          } else {
            // Mean age of a plus group in equilibrium with this year's mortality.
            t = (plus - 1) + 1.0 / (1.0 - exact_exp(-st.m(b, plus) - st.f(b, plus, y))) + month;
          }
          w = growth_weight(gr, t, w);
        } else if (!data_year) {
          if (cn.weight_type == 1 && a == plus)
            w = growth_weight(gr, st.plusage(b) + month, w);
          else
            w = forecast_weight([&](int yy) { return st.w(b, g, a, yy); }, last_data,
                                ctx.advice.forecast_means);
        }
      }
    }
  }
}

void getfaa(RunContext& ctx, int y) {
  const Cntrl& cn = ctx.cntrl;
  Statistics& st = ctx.stats;
  for (int b = 1; b <= cn.n_box; ++b) {
    st.f100(b, y) = 0.0;
    for (int a = cn.age(1, b); a <= cn.age(2, b); ++a) {
      double& f = st.f(b, a, y);
      f = 0.0;
      for (int g = 1; g <= cn.n_gears(b); ++g) {
        double& fp = st.fp(b, g, a, y);
        fp = st.f_apical(b, g, y) * st.selectivity(b, g, a);
        f = f + fp;
        // The total keeps the fleet's full F; its yield comes from the landed part only.
        fp = fp * st.discard_mod(b, g, a);
      }
      st.f100(b, y) = max_replacing_nan(st.f100(b, y), f);
    }
  }
}

double getf(RunContext& ctx, double& excess, double C, double N, double M) {
  if (N <= 0.0) {
    ctx.console.message("NEGATIVE OR ZERO N");
    return 0.0;
  }
  const double cmax = 3.0 * N * (1.0 - exact_exp(-3.0 - M)) / (M + 3.0);
  if (C > cmax) {
    excess = C - cmax;
    return kMaxF;
  }

  const double z0 = C / N + M;
  double F = (C * z0 / N) / (1.0 - exact_exp(-z0));
  for (int it = 1; it <= kMaxIterations; ++it) {
    double Z = F + M;
    if (Z >= 709.0)
      Z = 709.0;
    else if (Z <= M)
      Z = M;
    const double e = exact_exp(-Z);
    const double d = 1.0 - e;
    const double slope = 1.0 - (d - e * Z) * C / (d * d * N);
    const double previous = F;
    F = F - (F - Z * C / (d * N)) / slope;
    if (std::fabs(F - previous) <= kStepTolerance) break;
    if (std::fabs(slope) < kSlopeTolerance) break;
  }

  if (F > kMaxF)
    F = kMaxF;
  else if (!(F >= 0.0))  // below 0, or no number at all (a degenerate step): no fishing
    F = 0.0;

  const double Z = F + M;
  // Z = 0 only with F = 0 and M = 0, where nothing is caught.
  const double taken = (Z == 0.0) ? 0.0 : F * N * (1.0 - exact_exp(-Z)) / Z;
  excess = C - taken;
  return F;
}

}  // namespace hake
