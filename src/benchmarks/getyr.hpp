// The biological reference points of one run: Fmax, F0.1, the 90% and 75% rules, the F at 20%,
// 30% and 40% spawning potential, F at MSY, with their per-recruit and equilibrium values.
#pragma once

#include "state/context.hpp"

namespace hake {

// Fills benchmarks(r, b, 1..38) for every box of usable run r (1 = the deterministic run, the
// only one that writes progress lines). Leaves pr_type at 1.
void getyr(RunContext& ctx, int r);

}  // namespace hake
