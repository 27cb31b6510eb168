// Loads one run's history: the nine input files, then the spawner-recruit settings and the
// projection base.
#pragma once

#include "state/context.hpp"

namespace hake {

// r: usable-run index (selects the record of binary files); s: scenario index.
// Clears n, f, ssb, w, m and do_steepness, reads the nine inputs, then calls sr_inputs and
// projection_base.
void getdata(RunContext& ctx, int r, int s);

// The clearing and the nine readings alone (the part of getdata before the spawner-recruit step).
void read_inputs(RunContext& ctx, int r, int s);

// Spawner-recruit decoding, fit or read-back, and the parameter table (after reading 9).
void sr_inputs(RunContext& ctx, int r, int s);

// Patch, partial F, projection selectivities, discard modifications, historical stock,
// plus-group age and the first projection year.
void projection_base(RunContext& ctx, int r, int s);

}  // namespace hake
