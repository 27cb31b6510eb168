// One summary table (.STA): confidence limits, median, mean, deterministic value and standard
// deviation over the bootstrap runs, for every column of every block of a source.
#pragma once

#include <array>
#include <istream>
#include <string>
#include <utility>

#include "state/context.hpp"
#include "state/records.hpp"

namespace hake {

// Benchmark measures that divide the spawning stock in the relative summaries.
constexpr int kSsbAtMsy = Bench::kSsbMsy;
constexpr int kSsbAtF01 = Bench::kSsbF01;
constexpr int kSsbAtF20 = Bench::kSsbF20;
constexpr int kSsbAtF30 = Bench::kSsbF30;
constexpr int kSsbAtF40 = Bench::kSsbF40;

// Where the rows of a summary come from; the source also fixes the layout.
struct RowSource {
  std::istream* table = nullptr;  // null: the benchmark records of `box`
  std::string table_name;         // for error messages
  bool fleets = false;            // the "Fcurr" table: one column per fleet
  int box = 1;                    // box of the benchmark records (rows or divisors)

  static RowSource benchmarks(int b) { return RowSource{nullptr, "", false, b}; }
  static RowSource year_table(std::istream& in, std::string name, int b) {
    return RowSource{&in, std::move(name), false, b};
  }
  static RowSource fleet_table(std::istream& in, std::string name, int b) {
    return RowSource{&in, std::move(name), true, b};
  }
};

// Positions of the lower limit, median and upper limit in the sorted bootstrap values
// (1-based), and whether the interval had to be widened to the extreme values.
struct Positions {
  int lower = 0, median = 0, upper = 0;
  bool widened = false;
  double alpha = 0.0;  // tail probability actually used
};
Positions positions(double ci, int n);

// One summary file and what it is made of.
struct SummaryRequest {
  RowSource source;
  std::string name;    // the summary file, e.g. "SSBIO-1.STA"
  int columns = 0;     // values per row
  int runs = 0;        // bootstrap runs
  int blocks = 1;      // blocks of rows: the scenarios
  int divisor = 0;     // 0, or the benchmark field that divides every value of a row
  double ci = 0.0;     // confidence level, percent
  int first_year = 0;  // calendar year of year index 1
};

// Writes the summary file of the request.
void summarize(RunContext& ctx, const SummaryRequest& request);

// Ascending heapsort of values[0..count-1] in place.
void heapsort(int count, double* values);

// Leaves at each of the 1-based positions (those outside 1..count ignored) the value heapsort
// would leave there: by selection where equal values have equal bits (no NaN, not zeros of both
// signs), so the values are those of the sorted order whatever the method; by heapsort otherwise.
void place_sorted(int count, double* values, const int (&positions)[4]);

}  // namespace hake
