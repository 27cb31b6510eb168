// What the companion tools that run the program share on their command lines: the words of the
// command line, the box and fleet of the run, the program, the output folder, and how a stop
// or a fault ends the tool.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "report/reference.hpp"
#include "search/trial_run.hpp"

namespace hake::search {

// One word of a command line.
struct Word {
  enum class Kind { Help, Version, KeepWork, Path, Option };
  Kind kind = Kind::Path;
  std::string name;   // the option ("--box"), or the path
  std::string value;  // the option's value
};

// "--name=value", or "--name value" for the names `takes_value` accepts; --help (-h), --version
// and --keep-work as flags; anything else not beginning with "--" as a path. Throws Fatal
// (status 2) for an unknown option or a missing value.
std::vector<Word> command_words(const std::vector<std::string>& args,
                                const std::function<bool(const std::string&)>& takes_value);

// Throws Fatal (status 2) unless `box` and `fleet` are a box and fleet of the run.
void check_fleet(const RunFolder& run, int box, int fleet);

// Throws Fatal (status 2) unless the Fbar ages A1-A2 are ages of every box of the run.
void check_fbar_ages(const RunFolder& run, int first, int last);

// A probability as a fraction (0.05) or a percentage (5%); Fatal (status 2) otherwise.
double probability(const std::string& option, const std::string& text);

// The program to run, found as find_program finds it; Fatal (status 2) when it is not there.
std::string program_path(const std::string& name, const std::string& own_dir, const std::string& tool);

// The output folder (`out`, or `default_name` in the run folder), checked before the first
// program run that it can be created and written, so that an answer has somewhere to go. A
// folder that is not there yet is left to be created with the outputs.
std::string output_folder(const std::string& out, const RunFolder& run, const std::string& default_name);

// The program's own options that the tools pass on to every program run.
struct AdviceArgs {
  std::string discard_weights;  // --discard-weights FILE, relative to the run folder
  int forecast_means = 0;       // --forecast-means N; 0 = not given
};

// Whether `option` is one of them (each takes a value).
bool advice_option(const std::string& option);

// Reads the value of such an option into `a`; Fatal (status 2) for a bad value.
void read_advice_option(const std::string& option, const std::string& value, AdviceArgs& a);

// Adds `a` to the arguments of every program run: a discard-weights file in the run folder is
// copied into the scratch copy under its name, any other is named by its absolute path. Fatal
// (status 2) when the file is not there or N is more than the run's assessment years.
void pass_advice_args(const RunFolder& run, const AdviceArgs& a, ProgramStart& start);

// The program and its arguments as typed on a command line.
std::string program_line(const std::string& program, const ProgramStart& start);

// The unit check of the given levels on the tables of the first program run: Fatal (status 2)
// naming every level refused, else the warnings, one line each.
std::vector<std::string> unit_check(const report::RunData& first_run,
                                    const std::vector<report::GivenLevel>& levels, const report::Units& units);

// Runs a tool's body and turns a stop signal, a fatal stop or a fault into its message on
// `err` ("FILE:LINE: error: ..." where a file line is at fault, else "TOOL: error: ...") and
// the exit status (128 + the signal, or 2).
int run_guarded(const std::string& tool, std::ostream& out, std::ostream& err, const std::function<int()>& body);

}  // namespace hake::search
