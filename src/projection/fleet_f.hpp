// F limits of the scenario turned into a fleet's F: a plain value, the run's current F, or one of
// the run's benchmark Fs selected by a code.
#pragma once

#include "state/context.hpp"

namespace hake {

constexpr double kCodeCurrentF = -99900.0;

// The entry times 100, truncated toward zero (-0.9 gives -90); kept as a real so that entries
// too large for an integer stay ordinary F values.
double benchmark_code(double entry);

// Benchmark field selected by a code (1, 7, 12, 17, 21, 25, 29, 34), 0 for the current-F code
// and -1 when the code selects nothing.
int benchmark_field(double code);

// F of fleet g of box b in year y for usable run k from its F-limit entry; in a sex-specific
// run a plain entry of box 2 takes box 1's F of the same fleet and year.
double limit_f(RunContext& ctx, int k, int b, int g, int y, double entry);

}  // namespace hake
