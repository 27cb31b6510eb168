// Fits the spawner-recruit relation of each box (or the one shared relation of a sex-specific
// run) to the historical recruitments and spawning stocks.
#pragma once

#include <vector>

#include "state/context.hpp"

namespace hake {

// Recomputes weights and spawning stocks of every data year, then fits: rows 2..5 of `sr`
// (alpha, beta, sigma, rho = 0) and `var_r` of every fitted box.
void sr_fit(RunContext& ctx);

// Recruitment R_t and spawning stock S_s of the relation fitted for box b: the box's own, or,
// in a sex-specific run, both sexes' recruits against the stock chosen by sr_box.
double sr_observed_recruits(const RunContext& ctx, int b, int t);
double sr_observed_ssb(const RunContext& ctx, int b, int s);

// Concentrated negative log-likelihood of a Beverton-Holt or Ricker relation, x = (alpha, beta),
// for box k, with the optional maximum-recruitment penalty. Sets sr(4,k) to the residual
// standard deviation (bounded below by sr_mse_minimum) when it is positive on entry.
// Holds only a reference: no allocation per call.
struct objective_sr {
  RunContext& ctx;
  int k;  // box whose relation is fitted
  // The log of each fitted year's observed recruitment, the same in every evaluation of a fit:
  // taken in the first one.
  mutable std::vector<double> log_r{};
  double operator()(const double* x, int n) const;
};

}  // namespace hake
