// Catch limits: finds the fleets whose yield at their F limit exceeds their catch limit and
// solves, box by box, for the F values that bring those yields down to the limits.
#pragma once

#include <vector>

#include "estimation/minimiser.hpp"
#include "state/context.hpp"

namespace hake {

// An age slice of a result array: the value at a box's first age and the step to the next age.
struct AgeSlice {
  const double* p = nullptr;
  std::ptrdiff_t step = 0;
  double operator[](int i) const { return p[i * step]; }
};

// The arrays one solve reads, located once per solve (one box, one year).
struct CatchSolveView {
  int a = 1, o = 2, na = 0, no = 0, n_gears = 0;
  bool sex = false;
  AgeSlice n_a, n_o, t_a, t_o, m_a, m_o, n_o_own;  // n_o_own: box o at its own ages
  std::vector<AgeSlice> sel_a, sel_o, dm_a, dm_o, w_a, w_o;  // by fleet 1..G
  std::vector<double> f_fixed, tac;                          // by fleet 1..G
  std::vector<char> limited;                                 // by fleet 1..G
};

// Work storage of the solver, sized once from the settings and reused for every solve.
struct CatchLimitWork {
  explicit CatchLimitWork(const Cntrl& c);
  std::vector<double> x;        // limited fleets' F, then the objective value
  std::vector<double> z, s;     // total mortality and survival, [box a / box o][age]
  std::vector<double> navail;   // numbers available in the solved box, by age
  std::size_t stride = 0;       // ages per box slot in z and s
  CatchSolveView view;
  SimplexWork simplex;
};

// Sum over the limited fleets of box b in year y of (yield at x - catch limit)^2; x holds the
// limited fleets' F in increasing fleet order. Allocates nothing.
double objective_f(RunContext& ctx, CatchLimitWork& work, int b, int y, const double* x, int n);

// The same objective on a view prepared by prepare_catch_solve for box b and year y.
double objective_f_prepared(CatchLimitWork& work, const double* x, int n);
void prepare_catch_solve(RunContext& ctx, CatchLimitWork& work, int b, int y);

// Clears and sets signal, sumsignal and tac(., ., y) from the yields at the F limits.
void flag_catch_limits(RunContext& ctx, int y);

// Start value of a limited fleet's F from its catch limit and last year's biomass.
double catch_limit_start(double tac, double fbiomass_prev, double biomass_prev);

// The whole step for year y: flagging, then one joint solve per box with a limited fleet.
void apply_catch_limits(RunContext& ctx, int y, CatchLimitWork& work);

}  // namespace hake
