// Catch limits: finds the fleets whose yield at their F limit exceeds their catch limit and
// solves, box by box, for the F values that bring those yields down to the limits.
#pragma once

#include <vector>

#include "estimation/minimiser.hpp"
#include "state/context.hpp"

namespace hake {

// What one solve (one box, one year) reads, copied once per solve into contiguous age rows:
// the objective is evaluated thousands of times per solve on the same arrays.
struct CatchSolveView {
  int a = 1, o = 2, na = 0, no = 0, n_gears = 0;
  bool sex = false;
  std::size_t stride = 0;  // ages per row
  std::vector<double> navail;        // numbers available in box a, by age of box a
  std::vector<double> m_a, m_o;      // natural mortality of box a / box o at its own ages
  std::vector<double> n_o_own;       // numbers of box o at its own ages (sex-specific)
  // By fleet and age, row l-1 of stride values; _o rows are box o at its own ages.
  std::vector<double> sel_a, sel_o, dm_a, dm_o, w_a, w_o;
  std::vector<double> f_fixed, tac;  // by fleet 1..G
  std::vector<char> limited;         // by fleet 1..G
  const double* row(const std::vector<double>& v, int l) const {
    return v.data() + static_cast<std::size_t>(l - 1) * stride;
  }
};

// Work storage of the solver, sized once from the settings and reused for every solve.
struct CatchLimitWork {
  explicit CatchLimitWork(const Cntrl& c);
  std::vector<double> x;        // limited fleets' F, then the objective value
  std::vector<double> z, s;     // total mortality and survival, [box a / box o][age]
  std::size_t stride = 0;       // ages per box slot in z and s, rounded up to whole blocks of 4
  std::vector<double> f_all;    // every fleet's F at the trial point, by fleet 1..G
  std::vector<double> yhat;     // yields of the limited fleets at the trial point
  bool avx2 = false;            // evaluate four ages at a time (same bits as one at a time)
  CatchSolveView view;
  SimplexWork simplex;
};

// Sum over the limited fleets of box b in year y of (yield at x - catch limit)^2; x holds the
// limited fleets' F in increasing fleet order. Allocates nothing.
double objective_f(RunContext& ctx, CatchLimitWork& work, int b, int y, const double* x, int n);

// The same objective on a view prepared by prepare_catch_solve for box b and year y; four ages
// at a time where work.avx2 is set (by default where the processor has AVX2 and FMA).
double objective_f_prepared(CatchLimitWork& work, const double* x, int n);
void prepare_catch_solve(RunContext& ctx, CatchLimitWork& work, int b, int y);

// Clears and sets signal, sumsignal and tac(., ., y) from the yields at the F limits.
void flag_catch_limits(RunContext& ctx, int y);

// Start value of a limited fleet's F from its catch limit and last year's biomass.
double catch_limit_start(double tac, double fbiomass_prev, double biomass_prev);

// The whole step for year y: flagging, then one joint solve per box with a limited fleet.
void apply_catch_limits(RunContext& ctx, int y, CatchLimitWork& work);

}  // namespace hake
