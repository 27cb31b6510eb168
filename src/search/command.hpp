// What the companion tools that run the program share on their command lines: the words of the
// command line, the box and fleet of the run, the program, the output folder, and how a stop
// or a fault ends the tool.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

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

// Runs a tool's body and turns a stop signal, a fatal stop or a fault into its message on
// `err` ("FILE:LINE: error: ..." where a file line is at fault, else "TOOL: error: ...") and
// the exit status (128 + the signal, or 2).
int run_guarded(const std::string& tool, std::ostream& out, std::ostream& err, const std::function<int()>& body);

}  // namespace hake::search
