// A finished run directory as the report sees it: every per-run table of every box, read once
// and checked for shape, with the calendar years and the confidence level to use.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace hake::report {

// Class codes in table order; index 0..7.
extern const std::array<const char*, 8> kClassCodes;
constexpr int kSsbio = 0, kYield = 1, kBioF = 2, kBioT = 3, kSsnum = 4, kRecrt = 5, kFapex = 6,
              kFcurr = 7;
constexpr int kBenchFields = 38;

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
  std::array<ClassTable, 8> classes;
  std::string bench_file;
  std::vector<std::array<double, kBenchFields>> bench;  // [run][field-1]
  int scenarios() const { return classes[kSsbio].scenarios; }
  int boots() const { return classes[kSsbio].runs - 1; }  // usable bootstrap runs
  int years() const { return classes[kSsbio].width; }
  int fleets() const { return classes[kFcurr].width; }
  // Benchmark field (1-based as in the record) of a run.
  double benchmark(int run, int field) const {
    return bench[static_cast<std::size_t>(run)][static_cast<std::size_t>(field - 1)];
  }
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
  int calendar(int j) const { return first_year + j - 1; }
  // First year index that the decision tables cover.
  int first_projection() const { return last_assessment > 0 ? last_assessment + 1 : 1; }
};

struct LoadOptions {
  std::string dir = ".";
  std::string control;  // control file named by the user ("" = none)
};

// Reads and checks every table; throws Fatal naming the offending file.
RunData load_run(const LoadOptions& opt);

// Values per record of a class table, from the shape of its first record (the free-format
// reader cannot see where a record that runs over several lines ends). 0 for an empty table.
int record_width(const std::string& path);

// Years of the control file, read by the program's own control phase.
struct ControlYears {
  int first_year = 0, last_assessment = 0, years = 0, n_box = 0;
  double ci = 0.0;
  std::array<int, 2> gears{};
};
ControlYears read_control_years(const std::string& control_path);

// Calendar year of index 1 from a year-layout summary table (.STA); 0 when none is usable.
int first_year_from_summaries(const std::string& dir, std::string& used_file);

}  // namespace hake::report
