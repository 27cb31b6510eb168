// The program's one random stream: ran1 (three congruential generators and a 97-value table)
// and rnorm (polar method) on top of it, with their state in the run context.
#pragma once

#include "state/context.hpp"
#include "support/offset_array.hpp"

namespace hake {

// Uniform deviate in [0, 1); a negative seed re-initialises; seed is set to 1 after initialising.
double ran1(RunContext& ctx, int& seed);
// Standard normal deviate; successive calls return the two deviates of one accepted pair.
double rnorm(RunContext& ctx, int& seed);
// Fills u(i,b,j) and rand(i,b,j) for runs i = 1..runs, boxes 1..2, years j = 1..years.
void getrandom(RunContext& ctx, OffsetArray<double, 3>& u, OffsetArray<double, 3>& rand, int runs,
               int years, int& seed);

}  // namespace hake
