// A finished run directory as the report sees it: every per-run table of every box, read once
// and checked for shape, with the calendar years and the confidence level to use.
#pragma once

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "report/run_files.hpp"
#include "state/context.hpp"
#include "support/console.hpp"
#include "state/records.hpp"

namespace hake::report {

// Class codes in table order; index 0..7 (TableClass less one).
extern const std::array<const char*, 8> kClassCodes;
constexpr int kSsbio = TableClass::kSsbio - 1, kYield = TableClass::kYield - 1,
              kBioF = TableClass::kBioF - 1, kBioT = TableClass::kBioT - 1,
              kSsnum = TableClass::kSsnum - 1, kRecrt = TableClass::kRecrt - 1,
              kFapex = TableClass::kFapex - 1, kFcurr = TableClass::kFcurr - 1;
// The advice tables (written by the programs only with --fbar) follow the class tables: index
// 8..11 of BoxData::classes; kAdviceCodes gives their codes.
constexpr int kFbarT = 8, kFbarL = 9, kDiscw = 10, kCatchT = 11, kAllClasses = 12;
extern const std::array<const char*, 4> kAdviceCodes;
// Code of table index 0..11.
const char* class_code(int i);

// One class table: values(scenario, run) holds the record's values (years or fleets).
struct ClassTable {
  std::string file;  // path as opened, for messages
  int width = 0;     // values per record
  int scenarios = 0;
  int runs = 0;  // records per scenario (run numbers 0..runs-1)
  std::vector<double> data;  // [(scenario-1)*runs + run]*width + j
  double value(int scenario, int run, int j) const {
    const auto u = [](int v) { return static_cast<std::size_t>(v); };
    return data[(u(scenario - 1) * u(runs) + u(run)) * u(width) + u(j)];
  }
};

struct BoxData {
  int box = 1;
  std::array<ClassTable, kAllClasses> classes;  // the advice tables only when has_advice
  bool has_advice = false;
  // What F and SSB each run is judged by in the decision tables, quadrants and matrices: its
  // own F and SSB at MSY (`given` false), or given FMSY and MSY Btrigger, with F the Fbar of
  // the FBART table when there is one and apical F otherwise.
  struct Basis {
    bool given = false;
    double fmsy = 0.0, btrigger = 0.0;
  } basis;
  int f_class() const { return basis.given && has_advice ? kFbarT : kFapex; }
  std::string bench_file;
  std::vector<std::array<double, kBenchFields>> bench;  // [run][field-1]
  int first_age = 0, plus_age = 0;          // from the control file; 0 = not known
  std::vector<SummaryFile> summaries;       // the .STA files found, in the order written
  int scenarios() const { return classes[kSsbio].scenarios; }
  int boots() const { return classes[kSsbio].runs - 1; }  // usable bootstrap runs
  int years() const { return classes[kSsbio].width; }
  int fleets() const { return classes[kFcurr].width; }
  // Benchmark field (1-based as in the record) of a run.
  double benchmark(int run, int field) const {
    return bench[static_cast<std::size_t>(run)][static_cast<std::size_t>(field - 1)];
  }
};

// One box and assessment year. Landings = sum over fleets and ages of C (1 - d) w, with C the
// catch at age (landings and discards), d the discarded fraction and w the fleet's weight;
// discards likewise with d and the discard weights: NaN when the fleets discard that year and no
// discard weights were given.
struct ObservedCatch {
  int box = 1, year = 1;  // year index
  double landings = 0.0, discards = 0.0, catch_total = 0.0;
};

struct RunData {
  std::string dir;
  std::string shown_dir;  // the same as an absolute path, for the pages
  std::vector<BoxData> boxes;
  int years = 0;              // year indices 1..years in every year table
  int first_year = 1;         // calendar year of index 1
  bool first_year_known = false;
  int last_assessment = 0;    // year index of the last assessment year; 0 = not known
  double ci = 80.0;
  bool ci_from_control = false;
  std::vector<std::string> notes;  // what the report had to assume, shown in its outputs
  std::string control_path;        // control file used ("" = none)
  std::string program;             // which program wrote the tables ("" = not known)
  // A run that did not finish: why, and whether the user asked for it to be reported anyway.
  std::vector<std::string> unfinished;
  bool partial = false;
  std::vector<SrParams> sr_params;        // SR_PARMS.OUT, when present
  bool have_sr_params = false;
  std::vector<Selectivity> selectivity;   // sel.OUT, when present and its shape is known
  bool have_selectivity = false;
  std::vector<ObservedCatch> observed;    // from the inputs, with --control
  bool have_observed = false;
  // Calendar years of the recruitments a fit, a mean or a resampling of recruitment uses (the
  // control file's recruitment years); 0 = not known.
  int recruitment_first = 0, recruitment_last = 0;
  // Fbar ages: as the console log names them (0 = not known), and as in force for the report.
  int console_fbar_first = 0, console_fbar_last = 0;
  int fbar_first = 0, fbar_last = 0;
  bool has_advice() const { return boxes.front().has_advice; }
  int calendar(int j) const { return first_year + j - 1; }
  // First year index that the decision tables cover.
  int first_projection() const { return last_assessment > 0 ? last_assessment + 1 : 1; }
};

struct LoadOptions {
  std::string dir = ".";
  std::string control;  // control file named by the user ("" = none); relative to `dir`
  std::string console;  // console log of the run ("" = none)
  bool partial = false; // report a run that did not finish instead of refusing it
};

// Reads and checks every table; throws Fatal naming the offending file. A run that did not
// finish is refused unless `partial` is set; then only its complete scenarios are kept.
RunData load_run(const LoadOptions& opt);

// Values per record of a class table, from the shape of its first record (the free-format
// reader cannot see where a record that runs over several lines ends). 0 for an empty table.
int record_width(const std::string& path);

// Years of the control file, read by the program's own control phase.
struct ControlYears {
  int first_year = 0, last_assessment = 0, years = 0, n_box = 0, n_loops = 0;
  double ci = 0.0;
  std::array<int, 2> gears{}, first_age{}, plus_age{};
  std::array<int, 2> recruitment_years{};  // year indices of the spawner-recruit recruitment years
  std::string scenario_file;  // path of the scenario file, as the run opens it
};
ControlYears read_control_years(const std::string& control_path);

// The program's own control phase run on a control file (its prompts answered and discarded),
// for tools that need more of the settings than the years. Throws Fatal as the program stops.
class ControlPhase {
 public:
  explicit ControlPhase(const std::string& control_path);
  RunContext& ctx() { return ctx_; }
  const RunContext& ctx() const { return ctx_; }

 private:
  std::istringstream answers_;
  std::ostringstream discarded_;
  Console console_;
  RunContext ctx_;
};

// Fbar ages named by a console log's "FBAR AGES A1 TO A2" line; {0, 0} when it has none.
std::array<int, 2> console_fbar_ages(const std::string& path);

// First console line of a log that reports an error, as "LOG, line N: ERROR: ..."; "" when
// none. The control-file prompt's "ERROR: The control file ..." is not fatal and is skipped.
std::string console_error(const std::string& path);

// The run's control file: a relative name is taken from the run directory, where the
// programs read it.
std::string resolve_control(const std::string& dir, const std::string& control);

// Calendar year of index 1 from a year-layout summary table (.STA); 0 when none is usable.
int first_year_from_summaries(const std::string& dir, std::string& used_file);

}  // namespace hake::report
