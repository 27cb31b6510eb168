// Follows one recruit through its life under constant F: yield and spawning stock per recruit,
// and the equilibrium yield the spawner-recruit relation supports.
#include "benchmarks/per_recruit.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "dynamics/weights.hpp"
#include "support/cpu_features.hpp"
#include "support/exact_exp.hpp"

namespace hake {

namespace {

constexpr double kNegativeSum = 1.0000000331813535e32;  // 1e32 held in single precision
constexpr double kPenalty = 1e10;

// Last age of the life table: the plus age when the plus group is closed (one box), the larger
// plus age of the two sexes, or age 40 for two separate boxes followed explicitly.
int last_age(const Cntrl& c) {
  if (c.sr_box <= 0) return c.n_box == 1 ? c.age(2, 1) : 40;
  return std::max(c.age(2, 1), c.age(2, 2));
}

bool counts_for_objective(int b, int yr_box) { return b == yr_box || (yr_box != 1 && yr_box != 2); }

}  // namespace

void prepare_per_recruit(RunContext& ctx, PerRecruitWork& work) {
  const Cntrl& c = ctx.cntrl;
  const Statistics& st = ctx.stats;
  const int first = c.age(1, 1);
  const int last = last_age(c);
  if (first < 0 || last - first + 1 > PerRecruitWork::kAges)
    throw std::out_of_range("per-recruit ages outside 0..100");
  work.size_for(first, last);
  const bool closed = c.n_box == 1 || c.sr_box > 0;
  for (int b = 1; b <= 2; ++b) {
    work.p7_spawn[static_cast<std::size_t>(b - 1)] = c.growth(b, 0).p[7];
    for (int a = first; a <= last; ++a) work.row(b, a) = PerRecruitAge{};
  }

  for (int b = 1; b <= c.n_box; ++b) {
    const int plus = c.age(2, b);
    double previous[2] = {0.0, 0.0};  // a curve of another type keeps the weight of the age before
    for (int a = first; a <= last; ++a) {
      PerRecruitAge& row = work.row(b, a);
      // In a sex-specific run a sex whose plus group is closed already takes no further part.
      row.active = !(c.sr_box > 0 && plus < a);
      if (!row.active) continue;
      const int ap = std::min(a, plus);
      row.ap = ap;
      row.sel = st.selectivity(b, 0, ap);
      row.m = st.m(b, ap);
      row.dmod = st.discard_mod(b, 0, ap);
      row.t_own = st.t(b, ap);
      row.t_other = st.t(3 - b, ap);
      row.mat = c.maturity(b, ap);
      row.close = closed && a == plus;
      for (int g = 0; g <= 1; ++g) {
        const std::size_t gi = static_cast<std::size_t>(g);
        const Growth& gr = c.growth(b, g);
        if (c.weight_type == 0 || (c.weight_type == 1 && a >= plus)) {
          const double t = a + gr.p[7] / 12.0;
          if (gr.type == 1 || gr.type == 2) {
            if (row.close) {
              row.w_on_z[gi] = true;  // mean age of the plus group depends on Z
              row.t_base[gi] = t;
            } else {
              row.w[gi] = growth_weight(gr, t, previous[g]);
              previous[g] = row.w[gi];
            }
          } else {
            row.w[gi] = previous[g];
          }
        } else {
          row.w[gi] = st.w(b, g, ap, c.year(YearSlot::kLastData));
          previous[g] = row.w[gi];
        }
      }
    }
  }
}

namespace {

// The evaluation, compiled once for any processor and once with FMA instructions for exp.
[[gnu::always_inline]] inline PerRecruitResult evaluate(const RunContext& ctx, const PerRecruitWork& work,
                                                        const double* x, int nx, PrObjective type,
                                                        const Equilibrium& previous) {
  const Cntrl& c = ctx.cntrl;
  const Statistics& st = ctx.stats;
  const int nb = c.n_box;
  const bool shared = c.sr_box > 0;
  const bool diffusion = c.model_type == 1;

  double f = 0.0;
  double yr[2] = {0.0, 0.0};
  double ss[2] = {0.0, 0.0};
  double N[2] = {c.sex_fraction(1), c.sex_fraction(2)};

  double P = 0.0;
  for (int i = 0; i < nx; ++i) {
    const double xi = x[i];
    if (xi < 0.0) P = P + (xi * xi + 1.0) * kPenalty;
    if (xi > 3.0) P = P + ((xi - 3.0) * (xi - 3.0) + 1.0) * kPenalty;
  }

  double Fb[2];
  for (int b = 0; b < nb; ++b) {
    const double F = shared ? x[0] : x[b];
    Fb[b] = (F >= 0.0) ? F : 0.0;  // negative or not a number counts as no fishing
  }

  double Z[2] = {0.0, 0.0}, S[2] = {0.0, 0.0}, C[2] = {0.0, 0.0}, MW[2] = {0.0, 0.0};
  double Sp[2] = {0.0, 0.0}, W1[2] = {0.0, 0.0};
  const PerRecruitAge* rows[2] = {nullptr, nullptr};

  for (int a = work.first_age; a <= work.last_age; ++a) {
    // Pass 1: rates of age a.
    for (int b = 0; b < nb; ++b) {
      const PerRecruitAge& row = work.row(b + 1, a);
      rows[b] = &row;
      if (!row.active) continue;
      const double Fa = Fb[b] * row.sel;
      Z[b] = Fa + row.m;
      const double Fd = Fa * row.dmod;
      const double e = exp_detail::exp_inline(-Z[b]);
      S[b] = e;
      if (row.close) N[b] = N[b] / (1.0 - e);
      double wt[2];
      for (int g = 0; g <= 1; ++g) {
        const std::size_t gi = static_cast<std::size_t>(g);
        wt[g] = row.w_on_z[gi] ? growth_weight(c.growth(b + 1, g), row.t_base[gi] + e / (1.0 - e), 0.0)
                               : row.w[gi];
      }
      C[b] = (1.0 - e) * Fd / Z[b];
      MW[b] = row.mat * wt[0];
      Sp[b] = exp_detail::exp_inline(-Z[b] * work.p7_spawn[static_cast<std::size_t>(b)] / 12.0);
      W1[b] = wt[1];
    }
    // Pass 2: accumulation.
    for (int b = 0; b < nb; ++b) {
      const PerRecruitAge& row = *rows[b];
      if (!row.active) continue;
      const int o = 1 - b;
      if (diffusion) {
        const double Pb = (1.0 - row.t_own) * N[b] + N[o] * row.t_other;
        yr[b] += Pb * W1[b] * C[b];
        ss[b] += Pb * MW[b] * Sp[b];
      } else {
        yr[b] += (row.t_own * C[o] + (1.0 - row.t_own) * C[b]) * N[b] * W1[b];
        ss[b] += N[b] * MW[b] * (row.t_own * Sp[o] + (1.0 - row.t_own) * Sp[b]);
      }
    }
    // Pass 3: survivors to age a+1, from the numbers before the pass.
    const double N0[2] = {N[0], N[1]};
    for (int b = 0; b < nb; ++b) {
      const PerRecruitAge& row = *rows[b];
      if (!row.active) continue;
      const int o = 1 - b;
      if (diffusion)
        N[b] = S[b] * (N0[o] * row.t_other + (1.0 - row.t_own) * N0[b]);
      else
        N[b] = (S[o] * row.t_own + (1.0 - row.t_own) * S[b]) * N0[b];
    }
  }

  PerRecruitResult res;
  res.equilibrium = previous;
  for (int b = 0; b < 2; ++b) {
    res.ypr[static_cast<std::size_t>(b)] = yr[b];
    res.sspr[static_cast<std::size_t>(b)] = ss[b];
  }

  for (int b = 1; b <= nb; ++b) {
    double Sb;
    if (!shared) {
      Sb = res.sspr_of(b);
    } else {
      Sb = 0.0;
      for (int i = 1; i <= nb; ++i)
        if (i == c.sr_box || c.sr_box >= 3) Sb = Sb + res.sspr_of(i);
    }
    const double y = res.ypr_of(b);
    const std::size_t bi = static_cast<std::size_t>(b - 1);
    if (Sb < 0.0 || y < 0.0) {
      f = kNegativeSum;  // assigned, not added
    } else if (type == PrObjective::kYieldPerRecruit) {
      if (counts_for_objective(b, c.yr_box)) f = f - y;
    } else {
      const double alpha = st.sr(SrRow::kAlpha, b);
      const double beta = st.sr(SrRow::kBeta, b);
      double& ssb = res.equilibrium.ssb[bi];
      if (c.sr_type(b) == 1)
        ssb = Sb * alpha / 1000.0 - beta;
      else if (c.sr_type(b) == 2)
        ssb = std::log(Sb * alpha / 1000.0) / beta;
      res.equilibrium.yield[bi] = Sb > 0.0 ? ssb * y / Sb : 0.0;
      if (counts_for_objective(b, c.yr_box)) f = f - res.equilibrium.yield[bi];
    }
  }
  res.objective = f + P;
  return res;
}

#if defined(__x86_64__)
[[gnu::target("avx2,fma")]] PerRecruitResult evaluate_fused(const RunContext& ctx, const PerRecruitWork& work,
                                                            const double* x, int nx, PrObjective type,
                                                            const Equilibrium& previous) {
  return evaluate(ctx, work, x, nx, type, previous);
}
#endif

}  // namespace

PerRecruitResult evaluate_per_recruit(const RunContext& ctx, const PerRecruitWork& work,
                                      const double* x, int nx, PrObjective type,
                                      const Equilibrium& previous) {
#if defined(__x86_64__)
  if (has_avx2_fma()) return evaluate_fused(ctx, work, x, nx, type, previous);
#endif
  return evaluate(ctx, work, x, nx, type, previous);
}

PerRecruitResult objective_yr(RunContext& ctx, const double* x, int nx, PrObjective type,
                              const Equilibrium& previous) {
  PerRecruitWork work;
  prepare_per_recruit(ctx, work);
  return evaluate_per_recruit(ctx, work, x, nx, type, previous);
}

}  // namespace hake
