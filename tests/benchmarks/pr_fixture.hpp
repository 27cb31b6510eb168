// A small run for the per-recruit and benchmark tests, on the shared run-context builder:
// settings, run arrays and benchmark rows of one or two boxes with uniform rates that a case
// then varies.
#pragma once

#include <algorithm>
#include <cmath>

#include "benchmarks/per_recruit.hpp"
#include "fixtures/run_context.hpp"

namespace hake::testing {

struct PrRun : TestRun {
  // n_box boxes (sex_box > 0 makes them the two sexes of a sex-specific run), first age
  // `first`, plus ages plus1 and plus2; M = 0.2, full selectivity, no discards, no mixing,
  // every age mature, observed weights of 1, spawning at the start of the year.
  PrRun(int n_box, int first, int plus1, int plus2, int sex_box = 0, int model = 1) {
    const double sex = sex_box > 0 ? 0.5 : 1.0;
    boxes(n_box).model_type(model).sr_box(sex_box).sex_fractions(sex, sex).loops(3);
    fleets(1, 1).years(5, 8, 2000).ages(first, plus1, n_box == 2 ? plus2 : 0);
    weight_type(2).yr_box(1).pr_type(1).seed(-1234).sr_types(1, 1);
    allocate().project_arrays();
    const Cntrl& c = ctx.cntrl;
    for (int b = 1; b <= 2; ++b) {
      for (int a = first; a <= amax(c) + 1; ++a) {
        set_age(b, a, 1.0, 0.2, 1.0);
        ctx.stats.t(b, a) = 0.0;
      }
      ctx.stats.sr(2, b) = 1000.0;
      ctx.stats.sr(3, b) = 100.0;
    }
  }

  int first() const { return ctx.cntrl.age(1, 1); }
  int last() const { return amax(ctx.cntrl) + 1; }

  // Selectivity, natural mortality and observed weight (both slots) of box b at age a.
  void set_age(int b, int a, double sel, double m, double weight) {
    Statistics& st = ctx.stats;
    st.selectivity(b, 0, a) = sel;
    st.discard_mod(b, 0, a) = 1.0;
    st.m(b, a) = m;
    for (int g = 0; g <= 1; ++g) st.w(b, g, a, ctx.cntrl.year(2)) = weight;
    ctx.cntrl.maturity(b, a) = 1.0;
  }

  double bench(int r, int b, int k) { return ctx.stats.benchmarks(r, b, k); }

  // The per-recruit objective at x under the objective that pr_type names, handing on the
  // equilibrium of the evaluation before as the benchmark searches do; the result is kept.
  PerRecruitResult result;
  double eval(const double* x, int nx) {
    const PrObjective type =
        ctx.cntrl.pr_type == 2 ? PrObjective::kEquilibriumYield : PrObjective::kYieldPerRecruit;
    result = objective_yr(ctx, x, nx, type, ctx.bench.equilibrium);
    ctx.bench.equilibrium = result.equilibrium;
    return result.objective;
  }
  double ypr(int b) const { return result.ypr_of(b); }
  double sspr(int b) const { return result.sspr_of(b); }
};

// A one-box stock with a dome of yield per recruit: selectivity rising with age, weights
// growing, maturity from age 3, nages ages from age 1.
inline void shape_one_box(PrRun& run, int b = 1) {
  for (int a = run.first(); a <= run.last(); ++a) {
    const double sel = 1.0 / (1.0 + std::exp(-1.5 * (a - 3.0)));
    const double weight = 0.02 * std::pow(std::min(a, run.ctx.cntrl.age(2, b)) + 0.5, 2.6);
    run.set_age(b, a, sel, 0.25, weight);
    run.ctx.cntrl.maturity(b, a) = a < 3 ? 0.0 : (a == 3 ? 0.5 : 1.0);
  }
}

}  // namespace hake::testing
