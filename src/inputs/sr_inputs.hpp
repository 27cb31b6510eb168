// Pieces of the spawner-recruit input step that are worth reaching on their own: the code
// decoding with its two console questions, and the rows of the parameter table.
#pragma once

#include <string>

#include "state/context.hpp"

namespace hake {

// Decodes the model code of every box into sr_type, sr_penalty and do_steepness, asking the
// penalty years (once per program run) and the differing-curves question on the way.
void decode_sr_codes(RunContext& ctx);

// The penalty-years question: prompt, two calendar years read, rec_penalty set and clamped.
void ask_penalty_years(RunContext& ctx);

// The yes/no question when the two boxes' relations differ; "N..." or "n..." stops the program.
void curve_warning(RunContext& ctx);

// Header line and the row of usable run r of "SR_PARMS.OUT"; p1, p2 are the two parameters
// shown for boxes 1 and 2 (index 0 unused).
std::string srparms_header();

// Closes the parameter table if it is open; a failed close is fatal with the table's name.
void close_srparms(RunContext& ctx);
std::string srparms_row(const RunContext& ctx, int r, const double* p1, const double* p2);

}  // namespace hake
