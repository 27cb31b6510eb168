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

// Where a recruitment-deviation step takes its draws and how it keeps the deviation. The
// projection carries each box's deviation from year to year (decayed by rho, then the normal
// draw of the recruits' year added) and picks resampled recruits with the uniform draw of the
// year before; the projection base restarts the deviation every year from a residual its
// caller has decayed and stored, and uses the draws of the recruits' own year.
struct DeviationStep {
  int year;           // year index of the recruits; the normal draw u(r, k, year)
  int resample_year;  // year of the uniform draw rand(r, b, .) that picks a past recruitment
  bool carried;       // eps <- rho eps + |sigma| u (carried) or eps <- |sigma| u + eps
};

// Recruitment variability of run r (bootstrap runs r > 1 only) on the predicted recruits
// n(b, age(1,b), step.year), whose sum over the boxes is rtot: a resampled past recruitment
// (type 6), or a deviation eps[k] (k = 1..2) per box or, in a sex-specific run, one for the
// shared relation, whose result each sex then takes its fraction of.
void recruitment_deviations(RunContext& ctx, int r, double rtot, const DeviationStep& step,
                            double* eps);

// Mean age of the plus group after a step: A/n cut to whole years, never below the plus age
// (and the plus age itself when the plus group is empty or the ratio is not a number).
double plus_group_mean_age(double age_sum, double plus_number, int plus_age);

}  // namespace hake
