// Summary statistics of one table: rows of every run read block by block, each column reduced to
// its interval, median, mean, deterministic value and spread, and written in its fixed layout.
#include "summary/summarize.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "summary/table_reader.hpp"
#include "support/fatal.hpp"
#include "support/number_format.hpp"

namespace hake {

namespace {

// Single-precision 0.51 and 1.51, as the positions have always been rounded.
constexpr double kC1 = 0.5099999904632568;
// The extra 1 makes the upper limit the mirror of the lower: with 1000 runs at 90 percent they are
// the 951st and the 50th value, each with 49 values beyond it.
constexpr double kC2 = 1.5099999904632568;

// Truncated position kept inside 1..n, so that a confidence level outside 0..100 (or not a
// number) still picks an existing value instead of reading past the sorted values.
int position(double v, int n) {
  // The negated test is also true for NaN, which a plain v < 1.0 would let through.
  if (!(v >= 1.0)) return 1;
  // Checked before the cast, because converting a double that does not fit an int is undefined.
  if (v >= static_cast<double>(n)) return n;
  return static_cast<int>(v);
}

// The warning's percentage: fixed point with four decimals, no padding.
std::string percent(double v) {
  const std::string s = format_f(v, 20, 4);
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? s : s.substr(first);
}

enum class Layout { Benchmark, Year, Fleet };

const char* const kStatHeadings[6] = {"LOWER CL ", "MEDIAN  ",  "UPPER CL ",
                                      "AVERAGE ",  "  RUN 0  ", "STD. DEV."};
const char* const kTableHeadings[6] = {"LOWER CL ", "MEDIAN  ", "UPPER CL ",
                                       "AVERAGE ",  " RUN 0  ", "STD. DEV."};

// The 13 blanks, 15-wide measure name and single blank match the start of the benchmark rows in
// summarize(), so a width changed in one place has to change in both.
std::string benchmark_header() {
  std::string line = std::string(13, ' ') + left_align("MEASURE", 15) + " ";
  for (const char* h : kStatHeadings) line += right_align(h, 12) + "  ";
  return trim_right(line);
}

std::string table_header(Layout layout) {
  const char* heads[8] = {"SCENARIO", layout == Layout::Fleet ? "FLEET   " : "YEAR    "};
  for (int i = 0; i < 6; ++i) heads[i + 2] = kTableHeadings[i];
  std::string line = " ";
  for (const char* h : heads) line += right_align(h, 10) + "    ";
  return trim_right(line);
}

void append_stats(std::string& line, const double (&st)[6]) {
  for (double v : st) {
    line += format_e(v, 13, 6);
    line += ' ';
  }
}

// Runs count from 0 but the records from 1, so run r is at first index r + 1. The bounds are
// checked here because the caller indexes the returned array itself.
const OffsetArray<double, 3>& benchmark_records(RunContext& ctx, int box, int run) {
  const auto& bm = ctx.stats.benchmarks;
  if (!bm.exists() || run < 0 || run + 1 > bm.hi(0) || box < bm.lo(1) || box > bm.hi(1))
    throw Fatal({"ERROR: there is no benchmark record of run " + std::to_string(run) +
                 " for box " + std::to_string(box)});
  return bm;
}

}  // namespace

// When the tail holds less than one value, alpha becomes 1/n and the limits fall on the extremes.
// With n = 10 and ci = 95, 10 * 0.025 = 0.25 is below 1, so alpha is 0.1, the positions are 1, 5
// and 10, and the reported level is 80 percent.
Positions positions(double ci, int n) {
  Positions p;
  double alpha = (1.0 - ci / 100.0) / 2.0;
  const double dn = static_cast<double>(n);
  if (dn * alpha < 1.0) {
    alpha = static_cast<double>(1.0f / static_cast<float>(n));
    p.widened = true;
  }
  p.alpha = alpha;
  p.lower = position(alpha * dn + kC1, n);
  p.median = position(0.5 * dn + kC1, n);
  p.upper = position((1.0 - alpha) * dn + kC2, n);
  return p;
}

void summarize(RunContext& ctx, const SummaryRequest& request) {
  const RowSource& source = request.source;
  const std::string& name = request.name;
  const int columns = request.columns;
  const int n = request.runs;
  const int blocks = request.blocks;
  const int divisor = request.divisor;
  const double ci = request.ci;
  const int first_year = request.first_year;
  if (n < 0) throw Fatal({"ERROR: no usable run to summarize in " + trim_right(name)});
  const Layout layout = source.table == nullptr ? Layout::Benchmark
                        : source.fleets         ? Layout::Fleet
                                                : Layout::Year;
  if (layout == Layout::Benchmark && columns > 38)
    throw Fatal({"ERROR: the benchmark summary has only 38 measures"});

  std::ofstream out(ctx.path(name), std::ios::out | std::ios::trunc);
  if (!out) throw Fatal({"ERROR: cannot create the summary file " + trim_right(name)});

  Positions pos;
  if (n >= 1) {
    pos = positions(ci, n);
    if (pos.widened) {
      ctx.console.message(
          "Warning: there were not enough data points to construct the requested confidence "
          "intervals.");
      ctx.console.message("  The confidence intervals have been changed to " +
                          percent((1.0 - 2.0 * pos.alpha) * 100.0) + " percent");
    }
  }

  // One block of rows and the bootstrap values of one column, sized once for this table.
  const int nrows = n + 1;
  const std::size_t width = static_cast<std::size_t>(columns > 0 ? columns : 0);
  std::vector<double> rows, s;
  try {
    rows.resize(static_cast<std::size_t>(nrows) * width);
    s.resize(static_cast<std::size_t>(n > 0 ? n : 1));
  } catch (const std::exception&) {
    throw Fatal({"ERROR: not enough memory to summarize " + std::to_string(nrows) + " runs of " +
                 std::to_string(columns) + " values in " + trim_right(name)});
  }
  // One reader serves the whole table, so each block goes on where the previous one stopped.
  std::unique_ptr<TableReader> reader;
  if (source.table != nullptr)
    reader = std::make_unique<TableReader>(*source.table, source.table_name);

  bool header_written = false;
  for (int block = 1; block <= blocks; ++block) {
    int scenario = 1;
    for (int k = 1; k <= nrows; ++k) {
      double* row = rows.data() + static_cast<std::size_t>(k - 1) * width;
      int run = k - 1;
      if (reader) {
        reader->require(scenario, run, row, columns,
                        "run " + std::to_string(k - 1) + " of scenario " + std::to_string(block) +
                            " has been read");
        // A row out of place means the table and the run count disagree: every statistic of
        // the block would be taken from the wrong runs.
        if (run != k - 1)
          throw Fatal({"ERROR: the table " + reader->name() + " holds run " + std::to_string(run) +
                       " where run " + std::to_string(k - 1) + " of scenario " +
                       std::to_string(block) + " was expected"});
      } else {
        const auto& bm = benchmark_records(ctx, source.box, run);
        for (int j = 1; j <= columns; ++j) row[j - 1] = bm(k, source.box, j);
      }

      double v = 1.0;
      // Each run is divided by its own benchmark, not by a shared one. Without a divisor v stays 1
      // and the values pass unchanged.
      if (divisor > 0) v = benchmark_records(ctx, source.box, run)(run + 1, source.box, divisor);
      if (v > 0.0) {
        for (std::size_t j = 0; j < width; ++j) row[j] = row[j] / v;
      } else {
        // A zero, negative or NaN divisor marks the whole row with -1, and these values count in
        // the statistics like the others.
        for (std::size_t j = 0; j < width; ++j) row[j] = -1.0;
      }
    }

    // Year and fleet tables get a header only where the scenario number read from the rows is 1,
    // so later scenarios follow under the same header.
    if (layout == Layout::Benchmark) {
      if (!header_written) out << benchmark_header() << '\n';
      header_written = true;
    } else if (scenario == 1) {
      out << table_header(layout) << '\n';
    }

    for (int j = 1; j <= columns; ++j) {
      auto x = [&](int k) {
        return rows[static_cast<std::size_t>(k - 1) * width +
                    static_cast<std::size_t>(j - 1)];
      };
      double lower, median, upper, mean, sd = 0.0;
      if (n <= 0) {
        // With run 0 alone, its value fills the limits, median and mean, and the deviation stays
        // 0.
        lower = median = upper = mean = x(1);
      } else {
        auto at = [&](int i) -> double& { return s[static_cast<std::size_t>(i)]; };
        // The values are copied because place_sorted() reorders s, while rows has to stay intact
        // for x(1), the run 0 value printed below.
        for (int k = 1; k <= n; ++k) at(k - 1) = x(k + 1);
        mean = 0.0;
        // Mean and deviation are taken before place_sorted(), since floating-point sums depend on
        // the order of their terms.
        for (int k = 1; k <= n; ++k) mean += at(k - 1) / static_cast<double>(n);
        if (n >= 2) {
          double ss = 0.0;
          for (int k = 1; k <= n; ++k) {
            const double d = at(k - 1) - mean;
            ss += d * d;
          }
          sd = std::sqrt(ss / static_cast<double>(n - 1));
          // Only these positions are sure to hold their sorted value afterwards; reading another
          // element of s would need its position added here.
          const int wanted[4] = {pos.lower, pos.median, pos.median + 1, pos.upper};
          place_sorted(n, s.data(), wanted);
        }
        lower = at(pos.lower - 1);
        upper = at(pos.upper - 1);
        // For n = 10 the position is 5 and values 5 and 6 are averaged; for n = 11 it is 6 and
        // that value is the median.
        median = (n % 2 == 1 || pos.median + 1 > n) ? at(pos.median - 1)
                                                    : (at(pos.median - 1) + at(pos.median)) / 2.0;
      }
      const double st[6] = {lower, median, upper, mean, x(1), sd};

      std::string line;
      if (layout == Layout::Benchmark) {
        line = std::string(13, ' ') + left_align(bench_field(j).summary_label, 15) + " ";
      } else {
        const int label = layout == Layout::Year ? j + first_year - 1 : j;
        line = "    " + format_i(scenario, 4) + std::string(9, ' ') + format_i(label, 4) +
               std::string(6, ' ');
      }
      append_stats(line, st);
      out << trim_right(line) << '\n';
    }
    if (layout == Layout::Benchmark && ctx.cntrl.sr_box > 0)
      out << "      Note: All statistics are sex-specific except F and SSB values." << '\n';
  }

  out.close();
  // Tested after close(), so buffered output that fails to be written at the end is reported too.
  if (!out) throw Fatal({"ERROR: cannot write the summary file " + trim_right(name)});
}

void heapsort(int count, double* values) {
  if (count < 2) return;
  // 1-based indices over values[0..count-1].
  auto a = [values](int i) -> double& { return values[i - 1]; };
  // While l > 1 the loop builds a heap with the largest value on top. After that each pass moves
  // the top to the end and sifts the displaced value down: 3, 1, 2 is already a heap, then becomes
  // 2, 1, 3 and finally 1, 2, 3.
  int l = count / 2 + 1;
  int ir = count;
  for (;;) {
    double rra;
    if (l > 1) {
      rra = a(--l);
    } else {
      rra = a(ir);
      a(ir) = a(1);
      if (--ir == 1) {
        a(1) = rra;
        return;
      }
    }
    int i = l;
    int j = l + l;
    while (j <= ir) {
      // The larger child is the one to move up; j < ir keeps a(j + 1) inside the heap.
      if (j < ir && a(j) < a(j + 1)) ++j;
      if (rra < a(j)) {
        a(i) = a(j);
        i = j;
        j += j;
      } else {
        break;
      }
    }
    a(i) = rra;
  }
}

namespace {

// Equal values have equal bits unless they are zeros of both signs; NaN has no place in an order.
bool order_is_unique(int count, const double* values) {
  bool positive_zero = false, negative_zero = false;
  for (int i = 0; i < count; ++i) {
    const double v = values[i];
    if (v != v) return false;
    if (v == 0.0) (std::signbit(v) ? negative_zero : positive_zero) = true;
  }
  return !(positive_zero && negative_zero);
}

}  // namespace

void place_sorted(int count, double* values, const int (&positions)[4]) {
  if (count < 2) return;
  if (!order_is_unique(count, values)) {
    heapsort(count, values);
    return;
  }
  int wanted[4];
  for (int i = 0; i < 4; ++i) wanted[i] = positions[i];
  // In ascending order each selection works only on the part behind the last placed position, as
  // nth_element leaves nothing smaller there: 1, 5, 6, 10 narrows the range each time.
  std::sort(wanted, wanted + 4);
  double* first = values;
  for (int p : wanted) {
    // Besides positions outside 1..count, this skips a repeated one, which an earlier round has
    // already put in place.
    if (p < 1 || p > count || values + p <= first) continue;
    std::nth_element(first, values + (p - 1), values + count);
    first = values + p;
  }
}

}  // namespace hake
