// Numbers at age of the next year under the diffusion or the overlap model.
#include "dynamics/numbers.hpp"

#include <algorithm>
#include <cmath>

#include "dynamics/biomass.hpp"
#include "dynamics/stock_recruit.hpp"
#include "support/exact_exp.hpp"

namespace hake {

namespace {
double survival(const Statistics& st, int b, int a, int y) { return exact_exp(-st.m(b, a) - st.f(b, a, y)); }
}  // namespace

double plus_group_mean_age(double age_sum, double plus_number, int plus_age) {
  const double L = plus_age;
  if (plus_number == 0.0) return L;
  const double q = age_sum / plus_number;
  return (q > L) ? std::trunc(q) : L;
}

void getn(RunContext& ctx, int y, int r) {
  const Cntrl& cn = ctx.cntrl;
  Statistics& st = ctx.stats;
  const int nb = cn.n_box;
  const bool diffusion = cn.model_type == 1;

  // 1. Survivors; the plus group's survivors go to the scratch cell L+1 for now.
  for (int b = 1; b <= nb; ++b) {
    const int o = 3 - b;
    for (int a = cn.age(1, b); a <= cn.age(2, b); ++a) {
      const double tb = st.t(b, a);
      if (diffusion)
        st.n(b, a + 1, y + 1) =
            survival(st, b, a, y) * (st.n(o, a, y) * st.t(o, a) + (1.0 - tb) * st.n(b, a, y));
      else
        st.n(b, a + 1, y + 1) =
            (survival(st, o, a, y) * tb + (1.0 - tb) * survival(st, b, a, y)) * st.n(b, a, y);
    }
  }

  // 2. Age sums of the plus groups, all boxes before any merge (movers bring their box's age).
  double age_sum[3] = {0.0, 0.0, 0.0};
  for (int b = 1; b <= nb; ++b) {
    const int o = 3 - b;
    const int L = cn.age(2, b);
    if (diffusion) {
      double entering = 0.0;
      if (L - 1 >= cn.age(1, b))
        entering = L * survival(st, b, L - 1, y) *
                   (st.n(o, L - 1, y) * st.t(o, L - 1) + (1.0 - st.t(b, L - 1)) * st.n(b, L - 1, y));
      age_sum[b] = entering + survival(st, b, L, y) *
                                  ((1.0 + st.plusage(b)) * st.n(b, L, y) * (1.0 - st.t(b, L)) +
                                   (1.0 + st.plusage(o)) * st.n(o, L, y) * st.t(o, L));
    } else {
      age_sum[b] = L * st.n(b, L, y + 1) + (1.0 + st.plusage(b)) * st.n(b, L + 1, y + 1);
    }
  }

  // 3. Merge the scratch cell into the plus group.
  for (int b = 1; b <= nb; ++b) {
    const int L = cn.age(2, b);
    st.n(b, L, y + 1) = st.n(b, L, y + 1) + st.n(b, L + 1, y + 1);
    st.plusage(b) = plus_group_mean_age(age_sum[b], st.n(b, L, y + 1), L);
  }

  // 4. Age-0 recruits come from the spawning stock of the same year, which must exist first.
  if (cn.age(1, 1) == 0) {
    for (int b = 1; b <= nb; ++b) st.n(b, 0, y + 1) = 0.0;
    getwaa(ctx, y + 1);
    getssb(ctx, y + 1);
  }

  // 5. Predicted recruits.
  double rtot = 0.0;
  for (int b = 1; b <= nb; ++b) {
    if (y == cn.year(YearSlot::kLastData)) ctx.dyn.eps(b) = (cn.r_file.kind == 0) ? st.sr(SrRow::kLastResidual, b) : st.sr(SrRow::residual(y), b);
    double R = 0.0;
    recruits(ctx, R, b, y + 1);
    const double kept = std::max(R, 0.0);
    st.n(b, cn.age(1, b), y + 1) = kept;
    rtot = rtot + kept;
  }

  // 6. Recruitment variability, bootstrap runs only; each sex's share of a shared relation.
  double eps[3] = {0.0, ctx.dyn.eps(1), ctx.dyn.eps(2)};
  recruitment_deviations(ctx, r, rtot, DeviationStep{y + 1, y, true}, eps);
  ctx.dyn.eps(1) = eps[1];
  ctx.dyn.eps(2) = eps[2];
}

void recruitment_deviations(RunContext& ctx, int r, double rtot, const DeviationStep& step,
                            double* eps) {
  const Cntrl& cn = ctx.cntrl;
  Statistics& st = ctx.stats;
  const int nb = cn.n_box;
  const int y = step.year;
  const bool shared = cn.sr_box > 0;
  const int k_shared = (cn.sr_box == 1 || cn.sr_box == 2) ? cn.sr_box : 1;
  double r_star = rtot;
  for (int b = 1; b <= nb; ++b) {
    const bool per_box = !shared || cn.sr_type(b) == 6;
    int k;
    double x;
    if (per_box) {
      k = b;
      x = st.n(b, cn.age(1, b), y);
    } else {
      if (b > 1) break;  // the shared recruitment takes one deviation, in box 1's pass
      k = k_shared;
      x = rtot;
    }
    if (x > 0.0 && r > 1) {
      if (cn.sr_type(b) == 6) {
        // Type 6 always takes the per-box branch, so k is b here.
        const int pick =
            cn.rec_year(1) + static_cast<int>(std::trunc(cn.n_rec * st.rand(r, k, step.resample_year)));
        x = st.n(b, cn.age(1, b), pick);
      } else {
        const double draw = std::fabs(st.sr(SrRow::kSigma, k)) * st.u(r, k, y);
        eps[k] = step.carried ? st.sr(SrRow::kRho, k) * eps[k] + draw : draw + eps[k];
        x = (cn.errortype == 1) ? x * exact_exp(eps[k]) : x + eps[k];
      }
      st.n(b, cn.age(1, b), y) = x;
    }
    if (!per_box) r_star = x;
  }

  // Each sex takes its fraction of the shared recruitment.
  if (shared && cn.sr_type(k_shared) != 6)
    for (int b = 1; b <= nb; ++b) st.n(b, cn.age(1, b), y) = cn.sex_fraction(b) * r_star;
}

}  // namespace hake
