// The programs' command line: --help and --version, and --fbar, which asks for the advice
// tables. A run is otherwise driven by the control file and the console answers, so with no
// arguments nothing changes.
#pragma once

#include <ostream>
#include <string>

#include "state/context.hpp"

namespace hake {

// Reads the arguments. Returns -1 when the program is to run: with no arguments, or with
// "--fbar A1-A2" (or "--fbar=A1-A2"), whose ages go into `fbar`. Otherwise writes the answer
// (stdout for --help and --version; for anything else a message and the usage on stderr) and
// returns the exit status: 0 for the two flags, 2 for anything else.
int command_line(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                 FbarAges& fbar);

// The console line that names the Fbar ages, "FBAR AGES A1 TO A2".
std::string fbar_line(const FbarAges& fbar);

// Fbar ages that are not ages of every box of the run stop it (Fatal).
void check_fbar_ages(const Cntrl& cntrl, const FbarAges& fbar);

}  // namespace hake
