// hakecast-options' command line: options read and checked against the run folder, the rows
// found through program runs, and the output set (options.csv, options.txt, scenarios.scn,
// trials.csv) written.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "options/plan.hpp"
#include "options/rows.hpp"
#include "search/command.hpp"

namespace hake::options {

struct Options {
  std::string control;
  std::string program = "new-hakecast";
  std::string answers, out;
  std::string units = "thousands,kg";
  int advice_year = 0;  // calendar
  int fbar_first = -1, fbar_last = -1;
  Given given;
  Intermediate intermediate = Intermediate::Scenario1;
  double intermediate_tac = 0.0;
  int box = 1, fleet = 1;
  double f_max = 2.0;
  std::vector<double> f_values, catches;
  std::vector<std::string> rows;
  search::AdviceArgs advice;  // passed on to every program run
  int per_run = 3;  // factors per searched row and program run
  bool keep_work = false;
};

// Throws Fatal (status 2) with the message; `help` and `version` are set for those flags.
Options parse_options(const std::vector<std::string>& args, bool& help, bool& version);

void usage(std::ostream& os);

// The whole tool: exit status 0 every row found or reported as not attainable, 2 bad input or
// a failed program run. `own_dir` is the folder of the executable.
int run_tool(const std::vector<std::string>& args, const std::string& own_dir, std::ostream& out,
             std::ostream& err);

}  // namespace hake::options
