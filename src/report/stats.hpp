// Medians and bounds over the bootstrap runs, taken at the same sorted positions as the .STA
// summaries so that a bound in a report table is the bound the summary shows.
#pragma once

#include <vector>

#include "report/run_data.hpp"

namespace hake::report {

struct Quantiles {
  double lower, median, upper;  // NaN when no run has a number
  int runs = 0;                 // values that entered (numbers only)
  bool widened = false;         // too few runs for the level: the bounds are the extremes
};

// Over `values` (bootstrap runs; values that are not numbers are left out) at level `ci` in %.
Quantiles bootstrap_quantiles(std::vector<double> values, double ci);

// The same for one year (or fleet) column j of a scenario of a class table, runs 1..n.
Quantiles column_quantiles(const ClassTable& table, int scenario, int j, double ci);

}  // namespace hake::report
