// hakecast-search's command line: options read and checked against the run folder, the search
// run, and its outputs (search.csv, result.csv, result.txt, found.scn) written.
#pragma once

#include <iosfwd>
#include <limits>
#include <string>
#include <vector>

#include "search/command.hpp"
#include "search/search.hpp"

namespace hake::search {

// A year option not given (0 is a year, if not one of the run's).
constexpr int kNoYear = std::numeric_limits<int>::min();

struct Options {
  std::string control;  // path/to/run/CONTROL_FILE
  std::string program = "new-hakecast";
  std::string answers;  // "" = answers.txt or stdin.txt in the run folder
  std::string out;      // "" = search/ in the run folder
  std::string units = "thousands,kg";  // of the inputs: names the unit of the levels
  AdviceArgs advice;                   // passed on to every program run
  Vary vary = Vary::Catch;
  int box = 1, fleet = 1;
  int from_year = kNoYear;  // calendar; kNoYear = the first projection year
  double f_cap = 2.0, f_max = 2.0;
  bool have_blim = false, have_bpa = false;
  double blim = 0, risk = -1, bpa = 0, prob = -1;
  int years_first = kNoYear, years_last = kNoYear;  // calendar; kNoYear = from the first varied year to the end
  int by_year = kNoYear;
  bool have_fbar = false;
  int fbar_first = 0, fbar_last = 0;
  double fmsy = 0, pstar = -1;
  double precision = 0.01;
  int per_run = 4;
  bool keep_work = false;
};

// Parses the command line; throws Fatal (status 2) with the message. `help` is set for --help
// and `version` for --version.
Options parse_options(const std::vector<std::string>& args, bool& help, bool& version);

void usage(std::ostream& os);

// The whole tool: exit status 0 found, 1 no value meets the criterion or it never binds, 2 bad
// input or a failed program run. `own_dir` is the folder of the executable.
int run_tool(const std::vector<std::string>& args, const std::string& own_dir, std::ostream& out,
             std::ostream& err);

}  // namespace hake::search
