// The whole summary phase on a tiny hand-made run: per-run tables written in their exact layout,
// the expected summary files written out by hand.
#include "summary/results.hpp"

#include "summary_fixture.hpp"
#include "support/fatal.hpp"

namespace hake {
namespace {

using testing_summary::lines_of;
using testing_summary::SummaryTest;

// One box, years 2000..2002, two scenarios, three usable bootstrap runs.
const char* const kSsbio =
    "     1     0   0.1000E+03   0.2000E+03   0.3000E+03\n"
    "     1     1   0.3000E+01   0.2000E+01   0.9000E+01\n"
    "     1     2   0.1000E+01   0.4000E+01   0.6000E+01\n"
    "     1     3   0.2000E+01   0.6000E+01   0.3000E+01\n"
    "     2     0   0.5000E+02   0.6000E+02   0.7000E+02\n"
    "     2     1   0.3000E+01  -0.6000E+01   0.9000E+01\n"
    "     2     2   0.9000E+01  -0.6000E+01   0.6000E+01\n"
    "     2     3   0.6000E+01  -0.6000E+01   0.3000E+01\n";

// The same records, each continued on a second line of values only.
const char* const kSsbioSplit =
    "     1     0   0.1000E+03   0.2000E+03\n   0.3000E+03\n"
    "     1     1   0.3000E+01   0.2000E+01\n   0.9000E+01\n"
    "     1     2   0.1000E+01   0.4000E+01\n   0.6000E+01\n"
    "     1     3   0.2000E+01   0.6000E+01\n   0.3000E+01\n"
    "     2     0   0.5000E+02   0.6000E+02\n   0.7000E+02\n"
    "     2     1   0.3000E+01  -0.6000E+01\n   0.9000E+01\n"
    "     2     2   0.9000E+01  -0.6000E+01\n   0.6000E+01\n"
    "     2     3   0.6000E+01  -0.6000E+01\n   0.3000E+01\n";

// The columns are scenario, run and one value for each of the two fleets, not for years. Only
// scenario 1 has records although the run has two scenarios, and the expected summary likewise has
// rows for scenario 1 alone.
const char* const kFcurr =
    "     1     0   0.5000E+00   0.4000E+00\n"
    "     1     1   0.3000E+00   0.1000E+00\n"
    "     1     2   0.6000E+00   0.2000E+00\n"
    "     1     3   0.9000E+00   0.3000E+00\n";

// The literal is broken inside "RUN 0" only for line width; the pieces join into one header line.
// The tables by year share it, while the fleet and benchmark summaries have their own.
const char* const kYearHeader =
    "   SCENARIO      YEAR         LOWER CL       MEDIAN       UPPER CL       AVERAGE        RUN "
    "0       STD. DEV.\n";

// With three runs the limits are the smallest and largest value and the median is the middle one.
// Scenario 1 in 2000 has 3, 1 and 2: sorted 1, 2, 3, mean 2, and standard deviation 1 with divisor
// n - 1. Run 0, here 100, has its own column and does not enter the other figures. Scenario 2 in
// 2001 has -6 in every run, which gives a deviation of 0 and shows that a minus sign takes the
// place of a blank.
const std::string kSsbioSta = std::string(kYearHeader) +
    "       1         2000       0.100000E+01  0.200000E+01  0.300000E+01  0.200000E+01  0.100000E+03  0.100000E+01\n"
    "       1         2001       0.200000E+01  0.400000E+01  0.600000E+01  0.400000E+01  0.200000E+03  0.200000E+01\n"
    "       1         2002       0.300000E+01  0.600000E+01  0.900000E+01  0.600000E+01  0.300000E+03  0.300000E+01\n"
    "       2         2000       0.300000E+01  0.600000E+01  0.900000E+01  0.600000E+01  0.500000E+02  0.300000E+01\n"
    "       2         2001      -0.600000E+01 -0.600000E+01 -0.600000E+01 -0.600000E+01  0.600000E+02  0.000000E+00\n"
    "       2         2002       0.300000E+01  0.600000E+01  0.900000E+01  0.600000E+01  0.700000E+02  0.300000E+01\n";

// The rows go by fleet where the other tables go by year. Fleet 1 has 0.3, 0.6 and 0.9 in the
// three runs, so the mean is 0.6 and the deviation 0.3; the 0.5 of run 0 stands apart.
const std::string kFcurrSta =
    "   SCENARIO      FLEET        LOWER CL       MEDIAN       UPPER CL       AVERAGE        RUN 0       STD. DEV.\n"
    "       1            1       0.300000E+00  0.600000E+00  0.900000E+00  0.600000E+00  0.500000E+00  0.300000E+00\n"
    "       1            2       0.100000E+00  0.200000E+00  0.300000E+00  0.200000E+00  0.400000E+00  0.100000E+00\n";

// SSB at MSY of runs 0..3 is 100, 0, 2, 1: run 1 becomes -1 in every year.
const std::string kSsbMsySta = std::string(kYearHeader) +
    "       1         2000      -0.100000E+01  0.500000E+00  0.200000E+01  0.500000E+00  0.100000E+01  0.150000E+01\n"
    "       1         2001      -0.100000E+01  0.200000E+01  0.600000E+01  0.233333E+01  0.200000E+01  0.351188E+01\n"
    "       1         2002      -0.100000E+01  0.300000E+01  0.300000E+01  0.166667E+01  0.300000E+01  0.230940E+01\n"
    "       2         2000      -0.100000E+01  0.450000E+01  0.600000E+01  0.316667E+01  0.500000E+00  0.368556E+01\n"
    "       2         2001      -0.600000E+01 -0.300000E+01 -0.100000E+01 -0.333333E+01  0.600000E+00  0.251661E+01\n"
    "       2         2002      -0.100000E+01  0.300000E+01  0.300000E+01  0.166667E+01  0.700000E+00  0.230940E+01\n";

// SSB at F20 of runs 0..3 is 20, 40, 60, 80.
const std::string kSsbF20Sta = std::string(kYearHeader) +
    "       1         2000       0.166667E-01  0.250000E-01  0.750000E-01  0.388889E-01  0.500000E+01  0.315495E-01\n"
    "       1         2001       0.500000E-01  0.666667E-01  0.750000E-01  0.638889E-01  0.100000E+02  0.127294E-01\n"
    "       1         2002       0.375000E-01  0.100000E+00  0.225000E+00  0.120833E+00  0.150000E+02  0.954703E-01\n"
    "       2         2000       0.750000E-01  0.750000E-01  0.150000E+00  0.100000E+00  0.250000E+01  0.433013E-01\n"
    "       2         2001      -0.150000E+00 -0.100000E+00 -0.750000E-01 -0.108333E+00  0.300000E+01  0.381881E-01\n"
    "       2         2002       0.375000E-01  0.100000E+00  0.225000E+00  0.120833E+00  0.350000E+01  0.954703E-01\n";

// Field f of usable run k is f*k (SSB at MSY excepted): lower 2f, median 3f, upper 4f,
// mean 3f, run 0 f, SD f.
const std::string kBenchSta =
    "             MEASURE            LOWER CL       MEDIAN       UPPER CL       AVERAGE        RUN 0       STD. DEV.\n"
    "             F at MSY         0.200000E+01  0.300000E+01  0.400000E+01  0.300000E+01  0.100000E+01  0.100000E+01\n"
    "             MSY              0.400000E+01  0.600000E+01  0.800000E+01  0.600000E+01  0.200000E+01  0.200000E+01\n"
    "             Y/R at MSY       0.600000E+01  0.900000E+01  0.120000E+02  0.900000E+01  0.300000E+01  0.300000E+01\n"
    "             S/R at MSY       0.800000E+01  0.120000E+02  0.160000E+02  0.120000E+02  0.400000E+01  0.400000E+01\n"
    "             SPR AT MSY       0.100000E+02  0.150000E+02  0.200000E+02  0.150000E+02  0.500000E+01  0.500000E+01\n"
    "             SSB AT MSY       0.000000E+00  0.100000E+01  0.200000E+01  0.100000E+01  0.100000E+03  0.100000E+01\n"
    "             F at max. Y/R    0.140000E+02  0.210000E+02  0.280000E+02  0.210000E+02  0.700000E+01  0.700000E+01\n"
    "             Y/R maximum      0.160000E+02  0.240000E+02  0.320000E+02  0.240000E+02  0.800000E+01  0.800000E+01\n"
    "             S/R at Fmax      0.180000E+02  0.270000E+02  0.360000E+02  0.270000E+02  0.900000E+01  0.900000E+01\n"
    "             SPR at Fmax      0.200000E+02  0.300000E+02  0.400000E+02  0.300000E+02  0.100000E+02  0.100000E+02\n"
    "             SSB at Fmax      0.220000E+02  0.330000E+02  0.440000E+02  0.330000E+02  0.110000E+02  0.110000E+02\n"
    "             F 0.1            0.240000E+02  0.360000E+02  0.480000E+02  0.360000E+02  0.120000E+02  0.120000E+02\n"
    "             Y/R at F0.1      0.260000E+02  0.390000E+02  0.520000E+02  0.390000E+02  0.130000E+02  0.130000E+02\n"
    "             S/R at F0.1      0.280000E+02  0.420000E+02  0.560000E+02  0.420000E+02  0.140000E+02  0.140000E+02\n"
    "             SPR at F0.1      0.300000E+02  0.450000E+02  0.600000E+02  0.450000E+02  0.150000E+02  0.150000E+02\n"
    "             SSB at F0.1      0.320000E+02  0.480000E+02  0.640000E+02  0.480000E+02  0.160000E+02  0.160000E+02\n"
    "             F 20% SPR        0.340000E+02  0.510000E+02  0.680000E+02  0.510000E+02  0.170000E+02  0.170000E+02\n"
    "             Y/R at F20       0.360000E+02  0.540000E+02  0.720000E+02  0.540000E+02  0.180000E+02  0.180000E+02\n"
    "             S/R at F20       0.380000E+02  0.570000E+02  0.760000E+02  0.570000E+02  0.190000E+02  0.190000E+02\n"
    "             SSB at F20       0.400000E+02  0.600000E+02  0.800000E+02  0.600000E+02  0.200000E+02  0.200000E+02\n"
    "             F 30% SPR        0.420000E+02  0.630000E+02  0.840000E+02  0.630000E+02  0.210000E+02  0.210000E+02\n"
    "             Y/R at F30       0.440000E+02  0.660000E+02  0.880000E+02  0.660000E+02  0.220000E+02  0.220000E+02\n"
    "             S/R at F30       0.460000E+02  0.690000E+02  0.920000E+02  0.690000E+02  0.230000E+02  0.230000E+02\n"
    "             SSB at F30       0.480000E+02  0.720000E+02  0.960000E+02  0.720000E+02  0.240000E+02  0.240000E+02\n"
    "             F 40% SPR        0.500000E+02  0.750000E+02  0.100000E+03  0.750000E+02  0.250000E+02  0.250000E+02\n"
    "             Y/R at F40       0.520000E+02  0.780000E+02  0.104000E+03  0.780000E+02  0.260000E+02  0.260000E+02\n"
    "             S/R at F40       0.540000E+02  0.810000E+02  0.108000E+03  0.810000E+02  0.270000E+02  0.270000E+02\n"
    "             SSB at F40       0.560000E+02  0.840000E+02  0.112000E+03  0.840000E+02  0.280000E+02  0.280000E+02\n"
    "             F 90% max Y/R    0.580000E+02  0.870000E+02  0.116000E+03  0.870000E+02  0.290000E+02  0.290000E+02\n"
    "             Y 90% max Y/R    0.600000E+02  0.900000E+02  0.120000E+03  0.900000E+02  0.300000E+02  0.300000E+02\n"
    "             Y/R 90% max Y/R  0.620000E+02  0.930000E+02  0.124000E+03  0.930000E+02  0.310000E+02  0.310000E+02\n"
    "             S/R 90% max Y/R  0.640000E+02  0.960000E+02  0.128000E+03  0.960000E+02  0.320000E+02  0.320000E+02\n"
    "             SSB 90% max Y/R  0.660000E+02  0.990000E+02  0.132000E+03  0.990000E+02  0.330000E+02  0.330000E+02\n"
    "             F 75% of Fmax    0.680000E+02  0.102000E+03  0.136000E+03  0.102000E+03  0.340000E+02  0.340000E+02\n"
    "             Y 75% of Fmax    0.700000E+02  0.105000E+03  0.140000E+03  0.105000E+03  0.350000E+02  0.350000E+02\n"
    "             Y/R at 75% Fmax  0.720000E+02  0.108000E+03  0.144000E+03  0.108000E+03  0.360000E+02  0.360000E+02\n"
    "             S/R at 75% Fmax  0.740000E+02  0.111000E+03  0.148000E+03  0.111000E+03  0.370000E+02  0.370000E+02\n"
    "             SSB at 75% Fmax  0.760000E+02  0.114000E+03  0.152000E+03  0.114000E+03  0.380000E+02  0.380000E+02\n";

// In the order of the table classes, but counted from 0 while the classes count from 1, so class i
// is element i - 1. The console test walks the same list, so the order also fixes the expected
// output.
const char* const kCodes[8] = {"SSBIO", "YIELD", "BIO_f", "BIO_t", "SSNUM", "RECRT", "Fapex", "Fcurr"};

// Fills the settings, the benchmark records and the open tables that the summary phase reads. Each
// test calls tiny_run first and then results, and the expected texts above hold only for these
// numbers.
class ResultsTest : public SummaryTest {
 protected:
  // Settings and tables of the tiny run for `boxes` boxes (box 2 holds the same records).
  void tiny_run(int boxes) {
    Cntrl& c = ctx().cntrl;
    c.n_box = boxes;
    c.year(1) = 2000;
    // Slots 2 and 3 hold year numbers counted from 1, while slots 1 and 4 hold calendar years.
    // Year 3 is therefore 2002, the last year in the expected files.
    c.year(2) = 2;
    c.year(3) = 3;
    c.year(4) = 2000;
    c.n_scenarios = 2;
    // Four runs in all: run 0 and the three bootstrap runs set on the next line.
    c.n_loops = 4;
    c.n_boots = 3;
    // Three runs cannot give a 50 percent interval, so each summary warns and changes it; the
    // console test expects that warning.
    c.ci = 50;
    c.n_gears(1) = 2;
    c.n_gears(2) = 2;
    // Row k is run k - 1, and field f in it is f times k. Field 20 is thus 20 in run 0 and 40, 60
    // and 80 in runs 1 to 3.
    std::vector<std::vector<double>> bm(4, std::vector<double>(38));
    for (std::size_t k = 1; k <= 4; ++k)
      for (std::size_t f = 1; f <= 38; ++f) bm[k - 1][f - 1] = static_cast<double>(f * k);
    // Index 5 is field 6, SSB at MSY, and replaces the regular values. The 0 in run 1 reaches the
    // case of a division by zero in the relative summary, while the benchmark summary counts it as
    // an ordinary value: 0, 2 and 1 have the median 1.
    bm[0][5] = 100;
    bm[1][5] = 0;
    bm[2][5] = 2;
    bm[3][5] = 1;
    for (int b = 1; b <= boxes; ++b) {
      set_benchmarks(b, bm);
      const std::string sfx = "-" + std::to_string(b) + ".OUT";
      // RECRT gets the records broken over two lines and Fcurr the table by fleet; the other six
      // share one text, so their summaries would have equal numbers.
      for (int i = 1; i <= 8; ++i) {
        const std::string code = kCodes[i - 1];
        const char* text = code == "Fcurr" ? kFcurr : code == "RECRT" ? kSsbioSplit : kSsbio;
        open_table(b, i, code + sfx, text);
      }
      // Only a header line, no records: the figures in the benchmark summary come from the records
      // set above and not from this table.
      open_table(b, 9, "BENCH" + sfx, " RUN #       F MSY\n");
    }
  }
};

TEST_F(ResultsTest, TinyRunWholeFiles) {
  tiny_run(1);
  results(ctx());
  EXPECT_EQ(read_file("BENCH-1.STA"), kBenchSta);
  EXPECT_EQ(read_file("SSBIO-1.STA"), kSsbioSta);
  // The expected text is that of SSBIO because the split records hold the same values; a reader
  // that took one line for one record would fail here.
  EXPECT_EQ(read_file("RECRT-1.STA"), kSsbioSta);  // records over two lines read alike
  EXPECT_EQ(read_file("Fcurr-1.STA"), kFcurrSta);
  // In scenario 1 for 2000, SSB of 3, 1 and 2 over 0, 2 and 1 gives -1, 0.5 and 2, with mean 0.5.
  // The -1 is counted like any other value, so it becomes the lower limit.
  EXPECT_EQ(read_file("SSBMSY-1.STA"), kSsbMsySta);
  // The same SSB values over 40, 60 and 80 give 0.075, 0.016667 and 0.025. Each run is divided by
  // its own benchmark before sorting, so the order changes: run 1 has the largest ratio. Run 0 is
  // 100 over 20, that is 5.
  EXPECT_EQ(read_file("SSBF20-1.STA"), kSsbF20Sta);
  for (const char* name : {"BENCH", "SSBIO", "YIELD", "BIO_f", "BIO_t", "SSNUM", "RECRT", "Fapex",
                           "Fcurr", "SSBMSY", "SSBF01", "SSBF20", "SSBF30", "SSBF40"}) {
    // Nine table classes and five relative summaries, each for box 1 only; a file for box 2 would
    // mean the loop went past the box count.
    EXPECT_TRUE(exists(std::string(name) + "-1.STA")) << name;
    EXPECT_FALSE(exists(std::string(name) + "-2.STA")) << name;
  }
  // The tables are opened by the setup but must be closed once results returns. Both indexes are
  // box and class numbers, counted from 1.
  for (int i = 1; i <= 9; ++i) EXPECT_FALSE(ctx().files.tables[1][static_cast<std::size_t>(i)].is_open());
}

TEST_F(ResultsTest, ConsoleLinesInOrderForEachBox) {
  tiny_run(2);
  results(ctx());
  const std::string warn =
      " Warning: there were not enough data points to construct the requested confidence "
      "intervals.\n"
      "   The confidence intervals have been changed to 33.3333 percent\n";
  // The text of one box: benchmarks, then eight classes, then five relative summaries. Each of
  // these 14 headings is followed by the warning, because the interval is checked anew for every
  // summary.
  std::string box = " SUMMARIZING BENCHMARKS\n" + warn;
  for (const char* code : kCodes) box += std::string(" SUMMARIZING    ") + code + "\n" + warn;
  for (const char* what : {"MSY", "F01", "F20", "F30", "F40"})
    box += std::string(" SUMMARIZING SSB RELATIVE TO SSB AT ") + what + "\n" + warn;
  // The opening line comes once and the box text twice, which shows that box 1 is finished before
  // box 2 starts. The whole output is compared, so an extra or missing line fails too.
  EXPECT_EQ(console(), " COMPUTING SUMMARY STATISITICS\n" + box + box);
  // Box 2 has its own files, made from its own tables and records.
  EXPECT_EQ(read_file("SSBMSY-2.STA"), kSsbMsySta);
  EXPECT_EQ(read_file("Fcurr-2.STA"), kFcurrSta);
  for (int b = 1; b <= 2; ++b)
    for (int i = 1; i <= 9; ++i)
      EXPECT_FALSE(ctx().files.tables[static_cast<std::size_t>(b)][static_cast<std::size_t>(i)].is_open());
}

// Checks what is left behind when reading fails midway: the error must identify the table and the
// missing record, and earlier summaries must stay usable.
TEST_F(ResultsTest, TruncatedTableStopsTheRun) {
  tiny_run(1);
  // YIELD lost its last record: the message names that table.
  auto& yield = ctx().files.tables[1][2];
  // The setup has already opened this table, so it is closed before the same place is opened again
  // with the shortened text.
  yield.close();
  // The text is cut where the record of scenario 2, run 3 begins. Seven whole records remain, so
  // the reader meets the end of the file at a record boundary and not inside a line.
  open_table(1, 2, "YIELD-1.OUT", std::string(kSsbio).substr(0, std::string(kSsbio).rfind("     2     3")));
  // The exception is caught by hand because its text is checked as well as its type; without the
  // failure below, a run that ended normally would pass.
  try {
    results(ctx());
    ADD_FAILURE() << "no error";
  } catch (const Fatal& f) {
    EXPECT_EQ(f.lines().at(0),
              "ERROR: the table YIELD-1.OUT ends before run 3 of scenario 2 has been read");
  }
  // SSBIO is class 1 and YIELD class 2, so the first file is already written and closed to further
  // change when the second table fails.
  EXPECT_EQ(read_file("SSBIO-1.STA"), kSsbioSta);  // summaries before it are complete
}

}  // namespace
}  // namespace hake
