// One year forward: survivors with intermixing, the plus group and its mean age, and recruits
// with their deviations (the only step that moves the population in time).
#pragma once

#include "dynamics/weights.hpp"
#include "state/context.hpp"

namespace hake {

// Numbers at age of year index y+1 from those of year y, for run r (1 = deterministic; bootstrap
// runs r > 1 draw deviations from row r of u and rand). Resets the carried deviation ctx.dyn.eps
// when y = year(2), the first projection step of a run.
void getn(RunContext& ctx, int y, int r);

// Mean age of the plus group after a step: A/n cut to whole years, never below the plus age
// (and the plus age itself when the plus group is empty or the ratio is not a number).
double plus_group_mean_age(double age_sum, double plus_number, int plus_age);

}  // namespace hake
