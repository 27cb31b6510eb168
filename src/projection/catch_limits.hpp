// Catch limits: finds the fleets whose yield at their F limit exceeds their catch limit and
// solves, box by box, for the F values that bring those yields down to the limits.
#pragma once

#include <vector>

#include "estimation/minimiser.hpp"
#include "state/context.hpp"

namespace hake {

// Work storage of the solver, sized once from the settings and reused for every solve.
struct CatchLimitWork {
  explicit CatchLimitWork(const Cntrl& c);
  int a0 = 0;                   // first age of the age index
  std::vector<double> x;        // limited fleets' F, then the objective value
  std::vector<double> z, s;     // total mortality and survival, [box 0/1][age]
  std::vector<double> navail;   // numbers available in the solved box, by age
  std::size_t stride = 0;       // ages per box slot in z and s
  SimplexWork simplex;
};

// Sum over the limited fleets of box box(5) in year year(5) of (yield at x - catch limit)^2;
// x holds the limited fleets' F in increasing fleet order. Allocates nothing.
double objective_f(RunContext& ctx, CatchLimitWork& work, const double* x, int n);

// Clears and sets signal, sumsignal and tac(., ., y) from the yields at the F limits.
void flag_catch_limits(RunContext& ctx, int y);

// Start value of a limited fleet's F from its catch limit and last year's biomass.
double catch_limit_start(double tac, double fbiomass_prev, double biomass_prev);

// The whole step for year y: flagging, then one joint solve per box with a limited fleet.
void apply_catch_limits(RunContext& ctx, int y, CatchLimitWork& work);

}  // namespace hake
