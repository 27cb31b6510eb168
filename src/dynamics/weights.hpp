// Per-age weights and fishing mortality that every other computation multiplies together, and
// the catch-equation solve that turns a catch at age back into F.
#pragma once

#include "state/context.hpp"

namespace hake {

// Growth curve of one weight slot at age t (years): type 1 generalised von Bertalanffy length
// turned into weight by a power law, type 2 Gompertz in weight. Any other type gives `unchanged`.
double growth_weight(const Growth& gr, double t, double unchanged);

// Weights at age w(b,g,a,y) of year index y for every box, slot 0..n_gears(b) and age, under
// the rule of `weight_type` (curve in all years; or observed data years carried forward).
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
