// Yield and spawning stock per recruit under constant F: the objective of the benchmark searches.
#pragma once

#include <array>

#include "benchmarks/per_recruit_work.hpp"
#include "state/context.hpp"

namespace hake {

// What the per-recruit objective maximises (pr_type 1 and 2).
enum class PrObjective { kYieldPerRecruit = 1, kEquilibriumYield = 2 };

// One evaluation at a vector of F multipliers: per box ([0] box 1), the yield and spawning
// stock per recruit, the equilibrium values, and the objective value.
struct PerRecruitResult {
  double objective = 0.0;  // minus the quantity maximised, plus the penalty for F outside [0, 3]
  std::array<double, 2> ypr{};   // yield per recruit
  std::array<double, 2> sspr{};  // spawning stock per recruit
  Equilibrium equilibrium;

  double ypr_of(int b) const { return ypr[static_cast<std::size_t>(b - 1)]; }
  double sspr_of(int b) const { return sspr[static_cast<std::size_t>(b - 1)]; }
};

// Prepares the table for the current run and evaluates at the multipliers x[0..nx-1].
// `previous` is the equilibrium the evaluation keeps where it computes none.
PerRecruitResult objective_yr(RunContext& ctx, const double* x, int nx, PrObjective type,
                              const Equilibrium& previous = {});

// Fills the per-age table of the current run's rates; the result depends only on the settings
// and run arrays, not on F, the objective or the spawner-recruit parameters.
void prepare_per_recruit(RunContext& ctx, PerRecruitWork& work);

// objective_yr on a table already prepared for the current run (the benchmark searches call
// this many thousand times; it allocates nothing).
PerRecruitResult evaluate_per_recruit(const RunContext& ctx, const PerRecruitWork& work,
                                      const double* x, int nx, PrObjective type,
                                      const Equilibrium& previous);

// Four evaluations at one multiplier each (F[k], the one F of a box or of both sexes), with the
// bits of four calls of evaluate_per_recruit, each handed `previous`; four at once where the
// processor has AVX2 and FMA. Not for two boxes with a multiplier each.
void evaluate_per_recruit4(const RunContext& ctx, const PerRecruitWork& work, const double (&F)[4],
                           PrObjective type, const Equilibrium& previous, PerRecruitResult (&out)[4]);

}  // namespace hake
