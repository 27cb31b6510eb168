// Discard weights at age from the command line's file, for the discarded weight of the advice
// tables: read once per program run, after the control file.
#pragma once

#include "state/context.hpp"

namespace hake {

// Reads ctx.advice.discard_weights (relative to the run folder) into ctx.advice.discard_w when
// a file is named: records for box b, fleet g = 1..n_gears(b), assessment year y, each "box,
// fleet, calendar year" and one weight per age, in that order. Projection years take the last
// assessment year's weights, or the mean of the last forecast_means years. A record out of
// sequence or a negative weight stops the run (Fatal).
void read_discard_weights(RunContext& ctx);

}  // namespace hake
