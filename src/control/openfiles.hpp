// Creates the per-run output tables and opens the scenario file at the start of the projections.
#pragma once

#include <string>

#include "state/context.hpp"

namespace hake {

// Creates (or empties) the selectivity listing "sel.OUT", which the projection base fills; the
// driver opens it before the control file is read.
void open_selectivity_listing(RunContext& ctx);

// Writes "OPENING OUTPUT FILES", creates (or empties) the nine tables of every box, and the four
// advice tables when the Fbar ages are set (otherwise removes any left by an earlier run); opens
// the scenario file and reads the number of scenarios from its first line that is not a comment.
void openfiles(RunContext& ctx);

// Opens the scenario file and reads the number of scenarios (the part of openfiles that reads).
void open_scenario_file(RunContext& ctx);

// File name of table i (1..8 the class codes, 9 the benchmark table, 10..13 the advice tables)
// of box b, e.g. "SSBIO-1.OUT".
std::string table_name(const Cntrl& cntrl, int b, int i);

}  // namespace hake
