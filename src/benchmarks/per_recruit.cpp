// Follows one recruit through its life under constant F: yield and spawning stock per recruit,
// and the equilibrium yield the spawner-recruit relation supports.
#include "benchmarks/per_recruit.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "dynamics/weights.hpp"
#include "support/cpu_features.hpp"
#include "support/exact_exp.hpp"
#include "support/exact_log.hpp"
#include "support/lanes4.hpp"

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
  const int forecast_means = ctx.advice.forecast_means;
  if (first < 0 || last - first + 1 > PerRecruitWork::kAges)
    throw std::out_of_range("per-recruit ages outside 0..100");
  work.size_for(first, last);
  work.avx2 = has_avx2_fma();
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
      row.stay = 1.0 - row.t_own;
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
          // The weights of the projection years, as getwaa carries them forward.
          row.w[gi] = forecast_weight([&](int y) { return st.w(b, g, ap, y); },
                                      c.year(YearSlot::kLastData), forecast_means);
          previous[g] = row.w[gi];
        }
      }
    }
  }
}

namespace {

// The life table of one recruit at the fishing mortality Fb of each box: the yield and the
// spawning stock per recruit of each box. Written over the number type L, so one source serves
// one F at a time (double) and four (Lanes4) with the same operations in the same order.
template <bool kFused, class L>
[[gnu::always_inline]] inline void life_table(const Cntrl& c, const PerRecruitWork& work, const L (&Fb)[2],
                                              L (&yr)[2], L (&ss)[2]) {
  const int nb = c.n_box;
  const bool diffusion = c.model_type == 1;
  L N[2] = {c.sex_fraction(1), c.sex_fraction(2)};
  L Z[2] = {0.0, 0.0}, S[2] = {0.0, 0.0}, C[2] = {0.0, 0.0}, MW[2] = {0.0, 0.0};
  L Sp[2] = {0.0, 0.0}, W1[2] = {0.0, 0.0};
  const PerRecruitAge* rows[2] = {nullptr, nullptr};

  for (int a = work.first_age; a <= work.last_age; ++a) {
    // Pass 1: rates of age a.
    for (int b = 0; b < nb; ++b) {
      const PerRecruitAge& row = work.row(b + 1, a);
      rows[b] = &row;
      if (!row.active) continue;
      const L Fa = Fb[b] * row.sel;
      Z[b] = Fa + row.m;
      const L Fd = Fa * row.dmod;
      const L e = lane_exp<kFused>(-Z[b]);
      S[b] = e;
      if (row.close) N[b] = N[b] / (1.0 - e);
      L wt[2];
      for (int g = 0; g <= 1; ++g) {
        const std::size_t gi = static_cast<std::size_t>(g);
        if (row.w_on_z[gi]) {
          const Growth& gr = c.growth(b + 1, g);
          wt[g] = per_lane(row.t_base[gi] + e / (1.0 - e), [&gr](double t) { return growth_weight(gr, t, 0.0); });
        } else {
          wt[g] = row.w[gi];
        }
      }
      C[b] = (1.0 - e) * Fd / Z[b];
      MW[b] = row.mat * wt[0];
      Sp[b] = lane_exp<kFused>(-Z[b] * work.p7_spawn[static_cast<std::size_t>(b)] / 12.0);
      W1[b] = wt[1];
    }
    // Pass 2: accumulation.
    for (int b = 0; b < nb; ++b) {
      const PerRecruitAge& row = *rows[b];
      if (!row.active) continue;
      const int o = 1 - b;
      if (diffusion) {
        const L Pb = row.stay * N[b] + N[o] * row.t_other;
        yr[b] += Pb * W1[b] * C[b];
        ss[b] += Pb * MW[b] * Sp[b];
      } else {
        yr[b] += (row.t_own * C[o] + row.stay * C[b]) * N[b] * W1[b];
        ss[b] += N[b] * MW[b] * (row.t_own * Sp[o] + row.stay * Sp[b]);
      }
    }
    // Pass 3: survivors to age a+1, from the numbers before the pass.
    const L N0[2] = {N[0], N[1]};
    for (int b = 0; b < nb; ++b) {
      const PerRecruitAge& row = *rows[b];
      if (!row.active) continue;
      const int o = 1 - b;
      if (diffusion)
        N[b] = S[b] * (N0[o] * row.t_other + row.stay * N0[b]);
      else
        N[b] = (S[o] * row.t_own + row.stay * S[b]) * N0[b];
    }
  }
}

// F of box b at the multipliers x: one shared by the sexes or one per box; negative or not a
// number counts as no fishing.
[[gnu::always_inline]] inline double box_f(const Cntrl& c, const double* x, int b) {
  const double F = c.sr_box > 0 ? x[0] : x[b];
  return (F >= 0.0) ? F : 0.0;
}

// The result from the life table's sums: the objective with its penalty for multipliers
// outside [0, 3], and under the equilibrium-yield objective the equilibrium values.
[[gnu::always_inline]] inline PerRecruitResult finish(const RunContext& ctx, const double* x, int nx,
                                                      const double (&yr)[2], const double (&ss)[2],
                                                      PrObjective type, const Equilibrium& previous) {
  const Cntrl& c = ctx.cntrl;
  const Statistics& st = ctx.stats;
  const int nb = c.n_box;
  const bool shared = c.sr_box > 0;

  double P = 0.0;
  for (int i = 0; i < nx; ++i) {
    const double xi = x[i];
    if (xi < 0.0) P = P + (xi * xi + 1.0) * kPenalty;
    if (xi > 3.0) P = P + ((xi - 3.0) * (xi - 3.0) + 1.0) * kPenalty;
  }

  PerRecruitResult res;
  res.equilibrium = previous;
  for (int b = 0; b < 2; ++b) {
    res.ypr[static_cast<std::size_t>(b)] = yr[b];
    res.sspr[static_cast<std::size_t>(b)] = ss[b];
  }

  double f = 0.0;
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
        ssb = exact_log(Sb * alpha / 1000.0) / beta;
      res.equilibrium.yield[bi] = Sb > 0.0 ? ssb * y / Sb : 0.0;
      if (counts_for_objective(b, c.yr_box)) f = f - res.equilibrium.yield[bi];
    }
  }
  res.objective = f + P;
  return res;
}

// One evaluation, compiled once for any processor and once with FMA instructions for exp
// (kFused).
template <bool kFused = false>
[[gnu::always_inline]] inline PerRecruitResult evaluate(const RunContext& ctx, const PerRecruitWork& work,
                                                        const double* x, int nx, PrObjective type,
                                                        const Equilibrium& previous) {
  const Cntrl& c = ctx.cntrl;
  double Fb[2] = {0.0, 0.0};
  for (int b = 0; b < c.n_box; ++b) Fb[b] = box_f(c, x, b);
  double yr[2] = {0.0, 0.0};
  double ss[2] = {0.0, 0.0};
  life_table<kFused>(c, work, Fb, yr, ss);
  return finish(ctx, x, nx, yr, ss, type, previous);
}

#if defined(__x86_64__)
[[gnu::target("avx2,fma")]] PerRecruitResult evaluate_fused(const RunContext& ctx, const PerRecruitWork& work,
                                                            const double* x, int nx, PrObjective type,
                                                            const Equilibrium& previous) {
  return evaluate<true>(ctx, work, x, nx, type, previous);
}

// Four evaluations at one multiplier each, one per lane.
[[gnu::target("avx2,fma"), gnu::flatten]] void evaluate_lanes4(const RunContext& ctx, const PerRecruitWork& work,
                                                               const double (&F)[4], PrObjective type,
                                                               const Equilibrium& previous,
                                                               PerRecruitResult (&out)[4]) {
  const Cntrl& c = ctx.cntrl;
  Lanes4 Fb[2] = {0.0, 0.0};
  for (int b = 0; b < c.n_box; ++b)
    Fb[b] = Lanes4(__m256d{box_f(c, &F[0], 0), box_f(c, &F[1], 0), box_f(c, &F[2], 0), box_f(c, &F[3], 0)});
  Lanes4 yr[2] = {0.0, 0.0};
  Lanes4 ss[2] = {0.0, 0.0};
  life_table<true>(c, work, Fb, yr, ss);
  for (int k = 0; k < 4; ++k) {
    const double yk[2] = {yr[0].v[k], yr[1].v[k]};
    const double sk[2] = {ss[0].v[k], ss[1].v[k]};
    out[k] = finish(ctx, &F[k], 1, yk, sk, type, previous);
  }
}
#endif

}  // namespace

PerRecruitResult evaluate_per_recruit(const RunContext& ctx, const PerRecruitWork& work,
                                      const double* x, int nx, PrObjective type,
                                      const Equilibrium& previous) {
#if defined(__x86_64__)
  if (work.avx2) return evaluate_fused(ctx, work, x, nx, type, previous);
#endif
  return evaluate(ctx, work, x, nx, type, previous);
}

void evaluate_per_recruit4(const RunContext& ctx, const PerRecruitWork& work, const double (&F)[4],
                           PrObjective type, const Equilibrium& previous, PerRecruitResult (&out)[4]) {
  if (ctx.cntrl.n_box == 2 && ctx.cntrl.sr_box <= 0)
    throw std::invalid_argument("four-lane per-recruit evaluation needs one multiplier");
#if defined(__x86_64__)
  if (work.avx2) return evaluate_lanes4(ctx, work, F, type, previous, out);
#endif
  for (int k = 0; k < 4; ++k) out[k] = evaluate(ctx, work, &F[k], 1, type, previous);
}

PerRecruitResult objective_yr(RunContext& ctx, const double* x, int nx, PrObjective type,
                              const Equilibrium& previous) {
  PerRecruitWork work;
  prepare_per_recruit(ctx, work);
  return evaluate_per_recruit(ctx, work, x, nx, type, previous);
}

}  // namespace hake
