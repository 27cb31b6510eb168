// Yield and spawning stock per recruit under constant F: the objective of the benchmark searches.
#pragma once

#include "benchmarks/per_recruit_work.hpp"
#include "state/context.hpp"

namespace hake {

// Minus the yield per recruit (pr_type 1) or minus the equilibrium yield (pr_type 2) at the F
// multipliers x[0..nx-1], plus the penalty for F outside [0, 3]. Sets srtemp, yrtemp and, for
// pr_type 2, msytemp and ssbmsytemp.
double objective_yr(RunContext& ctx, const double* x, int nx);

// Fills the per-age table of the current run's rates; the result depends only on the settings
// and run arrays, not on F, pr_type or the spawner-recruit parameters.
void prepare_per_recruit(RunContext& ctx, PerRecruitWork& work);

// objective_yr on a table already prepared for the current run (the benchmark searches call
// this many thousand times; it allocates nothing).
double evaluate_per_recruit(RunContext& ctx, const PerRecruitWork& work, const double* x, int nx);

}  // namespace hake
