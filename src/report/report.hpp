// The report tool as a library: arguments, the set of outputs built in memory, and their
// writing (each to a temporary name, renamed when complete).
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "report/run_data.hpp"

namespace hake::report {

struct Options {
  std::string dir = ".";
  std::string out;  // "" = DIR/report
  std::string control;
};

struct Arguments {
  Options options;
  bool help = false;
  std::string error;  // non-empty when the command line cannot be used
};
Arguments parse_arguments(const std::vector<std::string>& args);
std::string usage();

using Outputs = std::vector<std::pair<std::string, std::string>>;  // file name, contents

// Every output of the report, in the order written; index.html last.
Outputs build_report(const RunData& run);
std::string index_html(const RunData& run, const Outputs& outputs);

// Writes each file to a temporary name in `dir` and renames it when it is complete.
void write_outputs(const std::string& dir, const Outputs& outputs);

// The whole tool: returns the exit status; messages go to `out` and `err`.
int run_tool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace hake::report
