// The programs' command line: --help and --version, --fbar, which asks for the advice tables,
// and the advice inputs --discard-weights and --forecast-means. A run is otherwise driven by
// the control file and the console answers, so with no arguments nothing changes.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "state/context.hpp"

namespace hake {

// Reads the arguments. Returns -1 when the program is to run: with no arguments, or with
// "--fbar A1-A2", "--discard-weights FILE" (with --fbar) and "--forecast-means N" (each also as
// "--name=VALUE"), which go into `options`. Otherwise writes the answer (stdout for --help and
// --version; for anything else a message and the usage on stderr) and returns the exit status:
// 0 for the two flags, 2 for anything else.
int command_line(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                 ProgramOptions& options);

// The console line that names the Fbar ages, "FBAR AGES A1 TO A2".
std::string fbar_line(const FbarAges& fbar);

// Fbar ages that are not ages of every box of the run stop it (Fatal).
void check_fbar_ages(const Cntrl& cntrl, const FbarAges& fbar);

// Advice inputs that the run cannot use stop it (Fatal): either option with weights from the
// growth curves (weight type 0), more forecast years than assessment years.
void check_advice_inputs(const Cntrl& cntrl, const AdviceInputs& advice);

// The console lines that name the advice inputs asked for (none without them).
std::vector<std::string> advice_lines(const AdviceInputs& advice);

}  // namespace hake
