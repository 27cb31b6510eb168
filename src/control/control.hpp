// The control-file phase and its record reader.
#pragma once

#include <string>
#include <vector>

#include "state/context.hpp"
#include "support/free_reader.hpp"

namespace hake {

// Asks for the control file, reads every group, checks the settings, sizes `bad`.
void control(RunContext& ctx);

// Reads the next group (ni integers, nr reals, nc character values) after skipping comment lines.
// ints/reals/texts are 1-based in the model; here index 0 is the first value.
void readit(RunContext& ctx, FreeReader& source, int ni, int nr, int nc, int* ints, double* reals,
            std::string* texts);

}  // namespace hake
