// The two command-line flags of the programs. They take no options otherwise: a run is driven
// by the control file and the console answers, so with no arguments nothing changes.
#pragma once

#include <ostream>

namespace hake {

// Handles --help and --version. Returns -1 when there are no arguments (run as usual);
// otherwise writes the answer (stdout for the two flags, the usage on stderr for anything
// else) and returns the exit status: 0 for the flags, 2 for anything else.
int command_line(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace hake
