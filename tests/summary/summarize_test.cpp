// Positions, statistics, divisors, layouts and sorting of one summary table.
#include "summary/summarize.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "summary_fixture.hpp"
#include "support/fatal.hpp"

namespace hake {
namespace {

using testing_summary::lines_of;
using testing_summary::SummaryTest;

// Feeds small tables with known answers through summarize and compares the written summary and the
// captured console text with expected strings. Most cases go through year_summary, which wraps a
// text table in a stream, has TEST-1.STA written and returns its content; benchmark and divisor
// cases first fill the shared run context with set_benchmarks. Run 0 is the deterministic run and
// the rows after it are bootstrap runs, so n runs need n + 1 rows per block. The position,
// heapsort and place_sorted tests call those functions directly, without files or context.
const char* const kYearHeader =
    "   SCENARIO      YEAR         LOWER CL       MEDIAN       UPPER CL       AVERAGE        RUN "
    "0       STD. DEV.";
const char* const kWarning =
    " Warning: there were not enough data points to construct the requested confidence "
    "intervals.\n";

// One interval level and run count with the expected positions. Positions count from 1 in the
// sorted bootstrap values, so 1 is the smallest value and n the largest.
struct PositionCase {
  double ci;
  int n;
  int lower, median, upper;
  bool widened;
};

// With alpha = (100 - ci) / 200, a level of 80 and 100 runs give n*alpha = 10, hence positions 10
// and 91. When n*alpha falls below 1 there is no such position, and the interval is widened to 1
// and n.
TEST(Positions, IndexCases) {
  const PositionCase cases[] = {
      {80, 100, 10, 50, 91, false},  // alpha 0.1: the text's worked case
      {90, 5, 1, 3, 5, true},        // n*alpha 0.25: smallest, middle, largest
      {100, 7, 1, 4, 7, true},       // a 100% interval always needs widening
      {100, 1, 1, 1, 1, true},       // one bootstrap run
      {95, 40, 1, 20, 40, false},    // n*alpha just above 1
      {0, 3, 2, 2, 3, false},        // zero-width interval
      {-500, 4, 4, 2, 1, false},     // nonsense level: positions stay inside 1..n
  };
  for (const auto& c : cases) {
    const Positions p = positions(c.ci, c.n);
    EXPECT_EQ(p.lower, c.lower) << "ci " << c.ci << " n " << c.n;
    EXPECT_EQ(p.median, c.median) << "ci " << c.ci << " n " << c.n;
    EXPECT_EQ(p.upper, c.upper) << "ci " << c.ci << " n " << c.n;
    EXPECT_EQ(p.widened, c.widened) << "ci " << c.ci << " n " << c.n;
  }
  // The widened tail is 1/n formed in single precision.
  EXPECT_EQ(positions(90, 5).alpha, 0.20000000298023224);
  // Level 50 gives alpha 0.25, and 3 * 0.25 is below 1, so alpha becomes 1/3. The expected digits
  // are those of the float nearest 1/3; a quotient formed in double precision would fail this
  // exact comparison.
  EXPECT_EQ(positions(50, 3).alpha, 0.3333333432674408);
}

class SummarizeTest : public SummaryTest {
 protected:
  // The base set-up runs first, so the context is changed only after the fixture has prepared it.
  void SetUp() override {
    SummaryTest::SetUp();
    ctx().cntrl.year(4) = 2000;
  }
  // Summarizes a year table given as text, returns the summary file.
  std::string year_summary(const std::string& table, int columns, double ci, int n,
                           int blocks = 1, int divisor = 0) {
    // The stream is local, so the row source built on it may be used only until this function
    // returns; summarize has to finish reading within the call.
    std::istringstream in(table);
    summarize(ctx(), {.source = RowSource::year_table(in, "TEST-1.OUT", 1),
                      .name = "TEST-1.STA",
                      .columns = columns,
                      .runs = n,
                      .blocks = blocks,
                      .divisor = divisor,
                      .ci = ci,
                      .first_year = 2000});
    return read_file("TEST-1.STA");
  }
};

// One column of values for one year, with the exact summary line expected below the header. A null
// console means that nothing may be printed.
struct StatCase {
  const char* what;
  double ci;
  std::vector<double> rows;  // run 0 first
  const char* line;
  const char* console;
};

TEST_F(SummarizeTest, StatisticsOfOneColumn) {
  // A widened interval prints the warning and then the new level, 100 * (1 - 2/n): 60 for n = 5,
  // 33.3333 for n = 3 and -100 for n = 1. Each case supplies only that last part.
  const std::string head = std::string(kWarning) + "   The confidence intervals have been changed to ";
  const StatCase cases[] = {
      {"ci 90, n 5: widened to the extremes", 90, {9, 5, 3, 1, 4, 2},
       "       1         2000       0.100000E+01  0.300000E+01  0.500000E+01  0.300000E+01  "
       "0.900000E+01  0.158114E+01",
       "60.0000 percent\n"},
      {"n 1: every limit is the one bootstrap value", 90, {7, 4},
       "       1         2000       0.400000E+01  0.400000E+01  0.400000E+01  0.400000E+01  "
       "0.700000E+01  0.000000E+00",
       "-100.0000 percent\n"},
      {"n 0: the deterministic value, no warning", 90, {7},
       "       1         2000       0.700000E+01  0.700000E+01  0.700000E+01  0.700000E+01  "
       "0.700000E+01  0.000000E+00",
       nullptr},
      {"mean and SD leave run 0 out", 0, {100, 1, 2, 3},
       "       1         2000       0.200000E+01  0.200000E+01  0.300000E+01  0.200000E+01  "
       "0.100000E+03  0.100000E+01",
       nullptr},
      {"ci 100 with n 3", 100, {100, 3, 1, 2},
       "       1         2000       0.100000E+01  0.200000E+01  0.300000E+01  0.200000E+01  "
       "0.100000E+03  0.100000E+01",
       "33.3333 percent\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Console text accumulates over the loop, so it is emptied here to let each case see its own
    // output only.
    run_.out.str("");
    std::string table;
    // Run 0 is among the rows but is not a bootstrap run: six rows mean n = 5.
    const int n = static_cast<int>(c.rows.size()) - 1;
    for (int k = 0; k <= n; ++k)
      table += "1 " + std::to_string(k) + " " + std::to_string(c.rows[static_cast<std::size_t>(k)]) + "\n";
    // The whole file is compared, which also shows that each call replaces the summary of the case
    // before instead of adding to it.
    EXPECT_EQ(year_summary(table, 1, c.ci, n), std::string(kYearHeader) + "\n" + c.line + "\n");
    EXPECT_EQ(console(), c.console ? head + c.console : std::string());
  }
}

TEST_F(SummarizeTest, HundredRunsAtEightyPercent) {
  // Values 1..100 in scrambled order: the limits are the 10th and 91st, the median the mean of
  // the 50th and 51st.
  std::string table = "1 0 1000\n";
  // 37 and 100 share no factor, so (37 * k) % 100 takes each value 0..99 once; k = 1 gives 38 and
  // k = 100 gives 1.
  for (int k = 1; k <= 100; ++k)
    table += "1 " + std::to_string(k) + " " + std::to_string((37 * k) % 100 + 1) + ".0\n";
  EXPECT_EQ(year_summary(table, 1, 80, 100),
            std::string(kYearHeader) +
                "\n       1         2000       0.100000E+02  0.505000E+02  0.910000E+02  "
                "0.505000E+02  0.100000E+04  0.290115E+02\n");
  EXPECT_EQ(console(), "");
}

TEST_F(SummarizeTest, WarningRepeatedForEverySummary) {
  const std::string table = "1 0 5\n1 1 6\n1 2 7\n";
  // Two runs at level 95 give n*alpha = 0.05, so alpha becomes 1/2 and the level left is 100 * (1
  // - 2 * 0.5) = 0.
  year_summary(table, 1, 95, 2);
  year_summary(table, 1, 95, 2);
  const auto lines = lines_of(console());
  ASSERT_EQ(lines.size(), 4u);
  // lines_of drops the line ends, so the one that belongs to kWarning is put back before
  // comparing.
  EXPECT_EQ(lines[0] + "\n", kWarning);
  EXPECT_EQ(lines[1], "   The confidence intervals have been changed to 0.0000 percent");
  EXPECT_EQ(lines[2], lines[0]);
  EXPECT_EQ(lines[3], lines[1]);
}

TEST_F(SummarizeTest, ZeroSsbAtMsyGivesMinusOneEveryYear) {
  // Run 0 has SSB at MSY 0: its whole row is -1; runs 1 and 2 are divided by 2 and 4.
  std::vector<std::vector<double>> bm(3, std::vector<double>(38, 1.0));
  // The outer index is the run and the inner one the field less 1: the fixture stores this value
  // as field 6 of usable run 1. Runs 1 and 2 follow as usable runs 2 and 3.
  bm[0][5] = 0.0;
  bm[1][5] = 2.0;
  bm[2][5] = 4.0;
  set_benchmarks(1, bm);
  const std::string table = "1 0 10 20 30\n1 1 2 4 6\n1 2 8 8 8\n";
  // In 2000 the bootstrap values are 2/2 = 1 and 8/4 = 2, which gives mean 1.5 and deviation
  // 0.707107. The -1 of run 0 shows in its own column and does not enter these statistics.
  EXPECT_EQ(year_summary(table, 3, 0, 2, 1, kSsbAtMsy),
            std::string(kYearHeader) +
                "\n       1         2000       0.100000E+01  0.150000E+01  0.200000E+01  "
                "0.150000E+01 -0.100000E+01  0.707107E+00"
                "\n       1         2001       0.200000E+01  0.200000E+01  0.200000E+01  "
                "0.200000E+01 -0.100000E+01  0.000000E+00"
                "\n       1         2002       0.200000E+01  0.250000E+01  0.300000E+01  "
                "0.250000E+01 -0.100000E+01  0.707107E+00\n");
}

TEST_F(SummarizeTest, DivisorsThatAreNotPositiveBlankTheRow) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN needs its own case because every ordered comparison with it is false, so a test for values
  // at or below zero would let it through.
  for (double bad : {0.0, -3.0, nan}) {
    SCOPED_TRACE(bad);
    std::vector<std::vector<double>> bm(2, std::vector<double>(38, 1.0));
    bm[0][19] = 5.0;  // SSB at F20 of run 0
    bm[1][19] = bad;
    // The array is created on the first pass only; later passes overwrite it in place, which works
    // because the number of runs stays at two.
    set_benchmarks(1, bm);
    const std::string table = "1 0 10 20\n1 1 7 8\n";
    // Run 0 keeps its valid divisor, 10/5 = 2 and 20/5 = 4, while the only bootstrap row is -1
    // throughout. One bad divisor thus blanks its own run and no other.
    EXPECT_EQ(year_summary(table, 2, 0, 1, 1, kSsbAtF20),
              std::string(kYearHeader) +
                  "\n       1         2000      -0.100000E+01 -0.100000E+01 -0.100000E+01 "
                  "-0.100000E+01  0.200000E+01  0.000000E+00"
                  "\n       1         2001      -0.100000E+01 -0.100000E+01 -0.100000E+01 "
                  "-0.100000E+01  0.400000E+01  0.000000E+00\n");
  }
}

TEST_F(SummarizeTest, HeaderOnlyAboveScenarioOne) {
  // Two scenarios: one header, then the years of scenario 1, then those of scenario 2.
  const std::string two = "1 0 1 2\n1 1 3 4\n2 0 5 6\n2 1 7 8\n";
  // Two columns, one bootstrap run and two blocks: each block takes two rows and yields two year
  // lines, so with the header there are five lines.
  const auto lines = lines_of(year_summary(two, 2, 0, 1, 2));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], kYearHeader);
  EXPECT_EQ(lines[1].substr(0, 21), "       1         2000");
  EXPECT_EQ(lines[2].substr(0, 21), "       1         2001");
  EXPECT_EQ(lines[3].substr(0, 21), "       2         2000");
  EXPECT_EQ(lines[4].substr(0, 21), "       2         2001");
  // The number written is the one of the block's last row; no header unless it is 1.
  const auto odd = lines_of(year_summary("3 0 1\n4 1 2\n", 1, 0, 1));
  ASSERT_EQ(odd.size(), 1u);
  EXPECT_EQ(odd[0].substr(0, 21), "       4         2000");
}

TEST_F(SummarizeTest, BenchmarkLayoutAndSexSpecificNote) {
  // Only run 0 has a record, matching runs = 0 below, so every limit, the median and the average
  // repeat its value and the deviation is 0.
  std::vector<std::vector<double>> bm(1, std::vector<double>(38, 0.0));
  bm[0][0] = -0.25;
  set_benchmarks(1, bm);
  for (int sr_box : {0, 2}) {
    ctx().cntrl.sr_box = sr_box;
    summarize(ctx(), {.source = RowSource::benchmarks(1), .name = "BENCH-1.STA", .columns = 38,
                      .runs = 0, .ci = 90, .first_year = 2000});
    const auto lines = lines_of(read_file("BENCH-1.STA"));
    // One header and 38 measures make 39 lines; a positive sr_box adds the note as the fortieth.
    ASSERT_EQ(lines.size(), sr_box > 0 ? 40u : 39u);
    EXPECT_EQ(lines[0],
              "             MEASURE            LOWER CL       MEDIAN       UPPER CL       AVERAGE "
              "       RUN 0       STD. DEV.");
    EXPECT_EQ(lines[1],
              "             F at MSY        -0.250000E+00 -0.250000E+00 -0.250000E+00 "
              "-0.250000E+00 -0.250000E+00  0.000000E+00");
    EXPECT_EQ(lines[38],
              "             SSB at 75% Fmax  0.000000E+00  0.000000E+00  0.000000E+00  "
              "0.000000E+00  0.000000E+00  0.000000E+00");
    if (sr_box > 0) {
      EXPECT_EQ(lines[39], "      Note: All statistics are sex-specific except F and SSB values.");
    }
  }
}

TEST_F(SummarizeTest, NoTrailingBlanks) {
  std::vector<std::vector<double>> bm(2, std::vector<double>(38, 1.0));
  set_benchmarks(1, bm);
  // A positive sr_box brings in the closing note, so that line is checked for trailing blanks too.
  ctx().cntrl.sr_box = 1;
  summarize(ctx(), {.source = RowSource::benchmarks(1), .name = "BENCH-1.STA", .columns = 38,
                    .runs = 1, .ci = 90, .first_year = 2000});
  std::istringstream fleets("1 0 1 2 3\n1 1 4 5 6\n");
  summarize(ctx(), {.source = RowSource::fleet_table(fleets, "Fcurr-1.OUT", 1), .name = "Fcurr-1.STA",
                    .columns = 3, .runs = 1, .ci = 90, .first_year = 2000});
  for (const char* name : {"BENCH-1.STA", "Fcurr-1.STA"}) {
    for (const auto& l : lines_of(read_file(name))) {
      // back() on an empty string is undefined, so an empty line has to end the test before the
      // next check.
      ASSERT_FALSE(l.empty()) << name;
      EXPECT_NE(l.back(), ' ') << name << ": '" << l << "'";
    }
  }
}

// A faulty table, read as two columns and runs 0 to 2, with a piece of text that the error must
// contain.
struct BadTable {
  const char* what;
  const char* text;
  const char* message_part;
};

TEST_F(SummarizeTest, BadTablesStopWithTheTableNamed) {
  const BadTable cases[] = {
      {"ends before the block is complete", "1 0 1 2\n1 1 3 4\n", "run 2 of scenario 1"},
      {"ends inside a row", "1 0 1 2\n1 1 3 4\n1 2 5\n", "TEST-1.OUT"},
      {"value not a number", "1 0 1 2\n1 1 3 x4\n1 2 5 6\n", "'x4' is not a number"},
      {"run number not an integer", "1 0 1 2\n1 1.5 3 4\n1 2 5 6\n", "TEST-1.OUT"},
      {"runs out of order", "1 0 1 2\n1 2 3 4\n1 1 5 6\n", "holds run 2 where run 1"},
      {"empty table", "", "run 0 of scenario 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      year_summary(c.text, 2, 90, 2);
      // Reached only when summarize accepts the table; without it a missing error would pass
      // unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const Fatal& f) {
      ASSERT_EQ(f.lines().size(), 1u);
      EXPECT_NE(f.lines()[0].find("TEST-1.OUT"), std::string::npos) << f.lines()[0];
      EXPECT_NE(f.lines()[0].find(c.message_part), std::string::npos) << f.lines()[0];
      EXPECT_NE(f.status(), 0);
    }
  }
}

TEST_F(SummarizeTest, MissingBenchmarkRecordIsAnError) {
  set_benchmarks(1, std::vector<std::vector<double>>(2, std::vector<double>(38, 1.0)));
  // Three bootstrap runs claimed, records for one only.
  EXPECT_THROW(summarize(ctx(), {.source = RowSource::benchmarks(1), .name = "BENCH-1.STA",
                                 .columns = 38, .runs = 3, .ci = 90, .first_year = 2000}),
               Fatal);
  // This table is complete for runs 0 to 3, so the error can come only from the divisors, which
  // exist for runs 0 and 1.
  std::istringstream in("1 0 1\n1 1 2\n1 2 3\n1 3 4\n");
  EXPECT_THROW(summarize(ctx(), {.source = RowSource::year_table(in, "SSBIO-1.OUT", 1),
                                 .name = "SSBMSY-1.STA", .columns = 1, .runs = 3,
                                 .divisor = kSsbAtMsy, .ci = 90, .first_year = 2000}),
               Fatal);
}

TEST_F(SummarizeTest, LargerThanTheOldCapacity) {
  // 2100 runs and 520 years: storage comes from the settings, not from fixed limits.
  const int n = 2100, years = 520;
  std::string table;
  for (int k = 0; k <= n; ++k) {
    table += "1 " + std::to_string(k);
    // 11 and 2100 share no factor, so the bootstrap runs hold 1..2100 once each in scrambled
    // order, the same value in every year of a run.
    for (int j = 1; j <= years; ++j) table += " " + std::to_string(k == 0 ? 0 : (k * 11) % n + 1);
    table += "\n";
  }
  const auto lines = lines_of(year_summary(table, years, 0, n));
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(years + 1));
  // Values 1..2100 each once: positions 1050, 1050 and 1051; median and mean 1050.5.
  EXPECT_EQ(lines[years],
            "       1         2519       0.105000E+04  0.105050E+04  0.105100E+04  0.105050E+04  "
            "0.000000E+00  0.606362E+03");
}

TEST(Heapsort, AgreesWithStdSort) {
  std::mt19937 gen(11);
  std::uniform_int_distribution<int> small(0, 5);
  std::normal_distribution<double> normal(0.0, 10.0);
  // Count 0 is included: the data pointer of an empty vector may be null, and heapsort must cope
  // with that.
  for (int count = 0; count <= 40; ++count) {
    for (int trial = 0; trial < 5; ++trial) {
      std::vector<double> v(static_cast<std::size_t>(count));
      for (auto& x : v) x = trial % 2 == 0 ? normal(gen) : small(gen);  // odd trials: ties
      if (trial == 4) std::sort(v.rbegin(), v.rend());                  // descending input
      std::vector<double> want = v;
      std::sort(want.begin(), want.end());
      heapsort(count, v.data());
      EXPECT_EQ(v, want) << "count " << count << " trial " << trial;
    }
  }
}

// Selection leaves at the asked positions the bits heapsort leaves there: ties, runs of equal
// values, zeros of one sign, and the inputs that keep heapsort (NaN, zeros of both signs), on
// every group of positions a summary asks for (lower, median, median + 1, upper).
TEST(PlaceSorted, GivesHeapsortsValuesAtThePositionsAsked) {
  std::mt19937 gen(16);
  std::uniform_int_distribution<int> small(0, 5);
  std::normal_distribution<double> normal(0.0, 10.0);
  int compared = 0;
  for (int count : {2, 3, 4, 5, 12, 41, 200, 1001}) {
    for (int trial = 0; trial < 6; ++trial) {
      std::vector<double> v(static_cast<std::size_t>(count));
      for (auto& x : v) x = trial % 2 == 0 ? normal(gen) : small(gen);  // odd trials: ties
      // With a NaN present, std::sort has no valid ordering to work with, so the reference in this
      // test is heapsort itself.
      if (trial == 2) v[v.size() / 2] = std::nan("");
      if (trial == 3) {
        v[0] = -0.0;
        v[v.size() - 1] = 0.0;
      }
      // Turns 0, 1 and 2 into negative zero, which gives a long run of equal values whose zeros
      // all have the same sign.
      if (trial == 5)
        for (auto& x : v) x = x < 3 ? -0.0 : x;
      for (double ci : {80.0, 90.0, 95.0, 100.0}) {
        const Positions pos = positions(ci, count);
        // Positions may repeat: two values at level 100 ask for 1, 1, 2 and 2.
        const int wanted[4] = {pos.lower, pos.median, pos.median + 1, pos.upper};
        // Both routines work in place, so each level starts from fresh copies of the same input.
        std::vector<double> sorted = v, placed = v;
        heapsort(count, sorted.data());
        place_sorted(count, placed.data(), wanted);
        for (int p : wanted) {
          if (p > count) continue;
          const auto i = static_cast<std::size_t>(p - 1);
          // Bits are compared because == would call 0.0 and -0.0 equal and a NaN different from
          // itself.
          EXPECT_TRUE(std::bit_cast<std::uint64_t>(placed[i]) == std::bit_cast<std::uint64_t>(sorted[i]))
              << "count " << count << " trial " << trial << " position " << p << ": " << placed[i]
              << " against " << sorted[i];
          ++compared;
        }
      }
    }
  }
  // Eight counts, six trials, four levels and four positions make at most 768 comparisons; the
  // bound catches a loop that skips too many of them.
  EXPECT_GT(compared, 600);
}

}  // namespace
}  // namespace hake
