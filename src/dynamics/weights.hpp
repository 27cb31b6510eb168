// Per-age weights and fishing mortality that every other computation multiplies together, and
// the catch-equation solve that turns a catch at age back into F.
#pragma once

#include "state/context.hpp"

namespace hake {

// Growth curve of one weight slot at age t (years): type 1 generalised von Bertalanffy length
// turned into weight by a power law, type 2 Gompertz in weight. Any other type gives `unchanged`.
double growth_weight(const Growth& gr, double t, double unchanged);

// The weight that a projection year carries forward from the assessment years 1..last, with
// at(y) the weight of year index y: the last year's, or with n > 0 the mean of the last n years
// (summed from the oldest, then divided by n).
template <class At>
double forecast_weight(At at, int last, int n) {
  if (n <= 0) return at(last);
  double sum = 0.0;
  for (int y = last - n + 1; y <= last; ++y) sum = sum + at(y);
  return sum / n;
}

// Weights at age w(b,g,a,y) of year index y for every box, slot 0..n_gears(b) and age, under
// the rule of `weight_type` (curve in all years; or observed data years carried forward, as
// forecast_weight with ctx.advice.forecast_means).
void getwaa(RunContext& ctx, int y);

// Total F, retained partial F and the largest total F at age of year index y from each fleet's
// apical F, selectivity and discard modifier.
void getfaa(RunContext& ctx, int y);

// F in [0, 3] that takes catch C from N fish under natural mortality M (Baranov equation).
// excess receives the part of C that this F cannot take; when N <= 0 the line
// "NEGATIVE OR ZERO N" is written, F = 0 is returned and excess is left as it was.
double getf(RunContext& ctx, double& excess, double C, double N, double M);

// Largest value so far, where a running value that is not a number gives way to the new one.
inline double max_replacing_nan(double current, double value) {
  return (current != current || value > current) ? value : current;
}

}  // namespace hake
