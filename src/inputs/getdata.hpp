// Loads one run's history: the nine input files, then the spawner-recruit settings and the
// projection base.
#pragma once

#include "state/context.hpp"

namespace hake {

// r: usable-run index (selects the record of binary files); s: scenario index.
void getdata(RunContext& ctx, int r, int s);

// Spawner-recruit decoding, fit or read-back, and the parameter table (after reading 9).
void sr_inputs(RunContext& ctx, int r, int s);

// Patch, partial F, projection selectivities, discard modifications, historical stock,
// plus-group age and the first projection year.
void projection_base(RunContext& ctx, int r);

}  // namespace hake
