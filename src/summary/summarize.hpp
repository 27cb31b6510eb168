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

// Writes the summary file `name`. `divisor` is 0 for none or the number of the benchmark
// measure that divides every value of a row; `columns` values per row; `n` bootstrap runs;
// `blocks` scenarios; `first_year` the calendar year of year index 1.
void summarize(RunContext& ctx, const RowSource& source, int divisor, int columns, double ci,
               const std::string& name, int n, int blocks, int first_year);

// Ascending heapsort of values[0..count-1] in place.
void sort(RunContext& ctx, int count, double* values);
void heapsort(int count, double* values);

}  // namespace hake
