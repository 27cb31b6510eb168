// One program run of trial scenarios: the run folder copied to a scratch folder, a scenario file
// of trial scenarios written there, the program started with the user's answers on standard
// input, and its tables read back and judged with the report's own code. The run's own files
// are never written.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "report/run_data.hpp"
#include "search/search.hpp"

namespace hake::search {

// What the search needs of a run folder, read once with the program's own readers.
struct RunFolder {
  std::string dir;           // folder of the control file ("." when it has none)
  std::string control_name;  // file name of the control file
  int n_box = 1, n_loops = 1;
  int boots = 0;  // bootstrap runs
  std::array<int, 2> gears{};
  int first_calendar = 0;   // calendar year of year index 1
  int last_assessment = 0;  // year index
  int years = 0;            // last projection year index
  std::array<int, 2> first_age{}, last_age{};  // ages of each box
  std::string scenario_name;             // as the control file names it
  std::vector<std::string> named_files;  // every input file it names, as named
  // Scenario 1 of the scenario file: [box-1][fleet-1][projection year-1].
  std::array<std::vector<std::vector<double>>, 2> quota, fmax;
  int projection_years() const { return years - last_assessment; }
  int index(int calendar) const { return calendar - first_calendar + 1; }
  int calendar(int index_) const { return first_calendar + index_ - 1; }
};

// Whether a relative name stays in the folder it is relative to (no "..", not absolute).
bool inside_folder(const std::string& name);

// Throws Fatal (status 2) with the program's own message when the control or scenario file
// cannot be read.
RunFolder read_run_folder(const std::string& control_path);

// The fleet that varies and how.
struct VariedFleet {
  Vary vary = Vary::Catch;
  int box = 1, fleet = 1;
  int from = 1;          // first projection year (1-based) that takes the trial value
  double f_cap = 2.0;    // F limit of the fleet while its catch varies
};

// A catch limit that never binds: the fleet fishes at its F limit.
constexpr double kNoCatchLimit = 1e15;

// One trial scenario: scenario 1 of the run with the limits of some fleets replaced over a range
// of projection years. Changes apply in order, a later one over an earlier one.
struct LimitChange {
  int box = 1, fleet = 1;
  int from = 1, to = 0;  // projection years (1-based), inclusive; to = 0: to the last
  double quota = kNoCatchLimit, fmax = 0.0;
};
struct TrialScenario {
  std::string title;  // the comment line that heads it, after "scenario N: "
  std::vector<LimitChange> changes;
};

// Scenario file text of the trial scenarios, in order. `heading` lines are written as comments
// first.
std::string scenario_file_text(const RunFolder& run, const std::vector<TrialScenario>& scenarios,
                               const std::vector<std::string>& heading);

// Scenario file text: one scenario per value, each a copy of scenario 1 with the fleet changed
// from the first varied year to the end. `heading` lines are written as comments first.
std::string scenario_text(const RunFolder& run, const VariedFleet& varied, const std::vector<double>& values,
                          const std::vector<std::string>& heading);

// What a run of this folder is given on standard input: --answers FILE, else answers.txt or
// stdin.txt in the run folder, else nothing (the control-file name alone). `source` says which.
std::vector<std::string> read_answers(const std::string& file, const std::string& run_dir,
                                      std::string& source);

// Standard input for a program run of `scenarios` trial scenarios: the control-file name, the
// user's answers as given, then the answer to the question asked in every run of every
// scenario (the first word answer, when there is one and it does not stop the program)
// repeated enough times for every run of every trial scenario.
// Release 2.01 asks for no name when the control file is "proj.ctl" (it opens that name
// first): then `name_line` is false and the user's first line is dropped.
std::string trial_answers(const std::vector<std::string>& user, const std::string& control_name,
                          int runs, int scenarios, bool name_line = true);

// Whether `program` is release 2.01, from what it prints for --version.
bool is_release_201(const std::string& program);

// Where new-hakecast (or another program named by --program) is: a name with a slash as it
// stands, else the folder of this executable, then PATH. "" when not found.
std::string find_program(const std::string& name, const std::string& own_dir);

// SIGINT, SIGTERM, SIGHUP and SIGQUIT, caught while a search runs (unless ignored when it
// started): the program run under way is stopped and the scratch folder removed before the
// search ends with status 128 + the signal. SIGPIPE is ignored meanwhile, so that a console
// gone away cannot end the tool before it has cleaned up.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  // The signal caught since the search began; 0 when none.
  static int caught();
};

// Thrown when a stop signal was caught; the scratch folder goes as the stack unwinds.
struct Interrupted {
  int signal = 0;
};

struct RunnerSettings {
  std::string program;
  std::vector<std::string> answers;  // the user's, as read
  VariedFleet varied;
  Criterion criterion;
  bool keep = false;  // keep the scratch folder
  bool release_201 = false;
  // Called on the tables of program run 1 before anything else is done with them (the unit
  // check of the given levels, which needs run 0's history); may throw Fatal.
  std::function<void(const report::RunData&)> first_run;
};

// How a tool other than the search starts the program.
struct ProgramStart {
  std::vector<std::string> args;         // given to every program run (--fbar A1-A2 ...)
  std::string tool = "hakecast-search";  // names the scratch folder
  std::vector<std::string> files;        // more files of the run folder to copy, as named there
};

class TrialRunner {
 public:
  TrialRunner(const RunFolder& run, RunnerSettings settings, ProgramStart start = {});
  ~TrialRunner();
  TrialRunner(const TrialRunner&) = delete;
  TrialRunner& operator=(const TrialRunner&) = delete;

  // Runs the program once on one scenario per value. Throws Fatal (status 2) naming the
  // program's own message when the run failed; a failed run is never judged.
  std::vector<TrialResult> operator()(const std::vector<double>& values, int program_run);

  // Runs the program once on the given scenario file text of `scenarios` scenarios and reads
  // its tables back. Throws Fatal (status 2) naming the program's own message when it failed.
  report::RunData run_program(const std::string& scenario_file, int scenarios, int program_run);

  const std::string& scratch() const { return root_; }
  // Keep the scratch folder (a run failed: the user will want to look at it).
  void keep() { settings_.keep = true; }

 private:
  void copy_inputs();
  const RunFolder& run_;
  RunnerSettings settings_;
  ProgramStart start_;
  std::string root_;  // scratch folder: work/ is the program's folder, logs beside it
  std::string work_;
};

}  // namespace hake::search
