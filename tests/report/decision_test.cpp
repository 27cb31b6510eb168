// Decision probabilities on run directories small enough to count by hand: ties at the reference
// level, non-positive and missing benchmarks, one bootstrap run and none.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "report/decision.hpp"
#include "report/run_data.hpp"
#include "report_fixture.hpp"

namespace hake::report {
namespace {

using testing::ScratchDir;

// Four bootstrap runs, two years. Run 3 has SSB at MSY 0; run 2 has SSB at F30 not a number;
// SSB at F40 is negative in every run. Run 2 sits exactly on SSB at MSY in both years and on
// F at MSY; run 3 sits exactly on SSB at F0.1 in year 1.
class HandCounted : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string ssb =
        "     1     0   0.1000E+03   0.2000E+03\n"
        "     1     1   0.5000E+02   0.1500E+03\n"
        "     1     2   0.1000E+03   0.1000E+03\n"
        "     1     3   0.8000E+02   0.3000E+03\n"
        "     1     4   0.1200E+03   0.9000E+02\n";
    const std::string fapex =
        "     1     0   0.3000E+00   0.3000E+00\n"
        "     1     1   0.2000E+00   0.5000E+00\n"
        "     1     2   0.4000E+00   0.4000E+00\n"
        "     1     3   0.1000E+00   0.1000E+00\n"
        "     1     4   0.5000E+00   0.3000E+00\n";
    const std::string fcurr =
        "     1     0   0.3000E+00\n     1     1   0.3000E+00\n     1     2   0.3000E+00\n"
        "     1     3   0.3000E+00\n     1     4   0.3000E+00\n";
    for (const char* code : {"SSBIO", "YIELD", "BIO_f", "BIO_t", "SSNUM", "RECRT"})
      dir.write(std::string(code) + "-1.OUT", ssb);
    dir.write("Fapex-1.OUT", fapex);
    dir.write("Fcurr-1.OUT", fcurr);
    const double msy[] = {100, 100, 100, 0, 100};
    std::string bench = testing::bench_header();
    for (int r = 0; r <= 4; ++r)
      bench += testing::bench_line(
          r, testing::bench_fields({{1, 0.4}, {6, msy[r]}, {16, 80}, {20, 40},
                                    {24, r == 2 ? std::nan("") : 60.0}, {28, -5}}));
    dir.write("BENCH-1.OUT", bench);
    testing::write_summaries(dir, 1, 1, 2, 1, 1);  // year indices as calendar years
    LoadOptions opt;
    opt.dir = dir.dir().string();
    run = load_run(opt);
    rows = decision_rows(run, run.boxes.front());
  }

  ScratchDir dir;
  RunData run;
  std::vector<DecisionRow> rows;
};

TEST_F(HandCounted, EachRunAgainstItsOwnBenchmarks) {
  ASSERT_EQ(rows.size(), 2u);
  struct Expect {
    int hits, used;
  };
  // Criteria in column order: B>=Bmsy, F<=Fmsy, green, B>=B0.1, B>=B20, B>=B30, B>=B40.
  const Expect year1[] = {{2, 3}, {3, 4}, {1, 3}, {3, 4}, {4, 4}, {2, 3}, {0, 0}};
  const Expect year2[] = {{2, 3}, {3, 4}, {1, 3}, {4, 4}, {4, 4}, {3, 3}, {0, 0}};
  for (int c = 0; c < kCriteria; ++c) {
    SCOPED_TRACE(kCriterionList[static_cast<std::size_t>(c)].key);
    EXPECT_EQ(rows[0].prob[static_cast<std::size_t>(c)].hits, year1[c].hits);
    EXPECT_EQ(rows[0].prob[static_cast<std::size_t>(c)].used, year1[c].used);
    EXPECT_EQ(rows[1].prob[static_cast<std::size_t>(c)].hits, year2[c].hits);
    EXPECT_EQ(rows[1].prob[static_cast<std::size_t>(c)].used, year2[c].used);
  }
  EXPECT_EQ(rows[0].runs, 4);
  EXPECT_FALSE(rows[0].prob[6].defined());
}

TEST_F(HandCounted, RunZeroIsReportedApartAsRatios) {
  EXPECT_DOUBLE_EQ(rows[0].run0[0], 1.0);
  EXPECT_DOUBLE_EQ(rows[0].run0[1], 0.3 / 0.4);
  EXPECT_DOUBLE_EQ(rows[0].run0[3], 100.0 / 80.0);
  EXPECT_DOUBLE_EQ(rows[1].run0[0], 2.0);
  EXPECT_TRUE(std::isnan(rows[0].run0[6]));  // SSB at F40 is not positive in run 0
}

TEST_F(HandCounted, CsvCarriesProbabilitiesAndCountsUsed) {
  const std::string csv = decision_csv(run, run.boxes.front(), rows);
  std::istringstream in(csv);
  std::string header, line1;
  std::getline(in, header);
  std::getline(in, line1);
  EXPECT_EQ(header,
            "box,scenario,year,runs,p_ssb_ge_ssbmsy,used_ssb_ge_ssbmsy,p_f_le_fmsy,used_f_le_fmsy,"
            "p_green,used_green,p_ssb_ge_ssbf01,used_ssb_ge_ssbf01,p_ssb_ge_ssbf20,used_ssb_ge_ssbf20,"
            "p_ssb_ge_ssbf30,used_ssb_ge_ssbf30,p_ssb_ge_ssbf40,used_ssb_ge_ssbf40,"
            "run0_ssb_over_ssbmsy,run0_f_over_fmsy,run0_ssb_over_ssbf01,run0_ssb_over_ssbf20,"
            "run0_ssb_over_ssbf30,run0_ssb_over_ssbf40");
  // No calendar years known: year indices.
  EXPECT_EQ(line1,
            "1,1,1,4,0.6666666666666666,3,0.75,4,0.3333333333333333,3,0.75,4,1,4,0.6666666666666666,"
            "3,NA,0,1,0.7499999999999999,1.25,2.5,1.6666666666666667,NA");
}

TEST_F(HandCounted, TextTableNamesTheRunsLeftOut) {
  const std::string txt = decision_txt(run, run.boxes.front(), rows);
  EXPECT_NE(txt.find("SSB at or above SSB at MSY: benchmark field 6 not positive in run 3\n"),
            std::string::npos) << txt;
  EXPECT_NE(txt.find("benchmark field 24 not positive in run 2\n"), std::string::npos);
  EXPECT_NE(txt.find("benchmark field 28 not positive in runs 1, 2, 3, 4\n"), std::string::npos);
  EXPECT_NE(txt.find("benchmark field 28 not positive in run 0 (its ratio is NA)"),
            std::string::npos);
  // The year-1 row: probabilities to three places, NA where no run counts.
  EXPECT_NE(txt.find("     1     4    0.667    0.750    0.333    0.750    1.000    0.667       NA"),
            std::string::npos) << txt;
}

// One year, run 0 plus the bootstrap runs given as (SSB, SSB at MSY).
struct SmallCase {
  const char* name;
  std::vector<std::pair<double, double>> boots;
  int hits, used;
};

TEST(DecisionSmallRuns, OneBootstrapRunAndNone) {
  const SmallCase cases[] = {
      {"no bootstrap run", {}, 0, 0},
      {"one run above", {{150, 100}}, 1, 1},
      {"one run below", {{50, 100}}, 0, 1},
      {"one run exactly at the level", {{100, 100}}, 1, 1},
      {"one run without a positive level", {{150, 0}}, 0, 0},
      {"one run with a negative level", {{150, -3}}, 0, 0},
  };
  for (const SmallCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    std::string ssb = testing::record(1, 0, {120});
    std::string f = testing::record(1, 0, {0.2});
    std::string bench = testing::bench_header() +
                        testing::bench_line(0, testing::bench_fields({{1, 0.3}, {6, 100}}));
    int r = 1;
    for (const auto& [value, level] : c.boots) {
      ssb += testing::record(1, r, {value});
      f += testing::record(1, r, {0.2});
      bench += testing::bench_line(r, testing::bench_fields({{1, 0.3}, {6, level}}));
      ++r;
    }
    for (const char* code : {"SSBIO", "YIELD", "BIO_f", "BIO_t", "SSNUM", "RECRT"})
      dir.write(std::string(code) + "-1.OUT", ssb);
    dir.write("Fapex-1.OUT", f);
    dir.write("Fcurr-1.OUT", f);
    dir.write("BENCH-1.OUT", bench);
    testing::write_summaries(dir, 1, 1, 1, 1, 2000);
    LoadOptions opt;
    opt.dir = dir.dir().string();
    const RunData run = load_run(opt);
    const auto rows = decision_rows(run, run.boxes.front());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].runs, static_cast<int>(c.boots.size()));
    EXPECT_EQ(rows[0].prob[0].hits, c.hits);
    EXPECT_EQ(rows[0].prob[0].used, c.used);
    EXPECT_DOUBLE_EQ(rows[0].run0[0], 1.2);  // run 0 is never counted but always shown
    const std::string csv = decision_csv(run, run.boxes.front(), rows);
    const std::vector<std::string> fields = testing::split_csv(csv.substr(csv.find('\n') + 1));
    ASSERT_GE(fields.size(), 6u);
    EXPECT_EQ(fields[3], std::to_string(c.boots.size()));
    EXPECT_EQ(fields[4], c.used == 0 ? "NA" : (c.hits == c.used ? "1" : "0"));
    EXPECT_EQ(fields[5], std::to_string(c.used));
  }
}

}  // namespace
}  // namespace hake::report

namespace hake::report {
namespace {

// A ratio too large for its fixed column is written in exponent form, never as asterisks.
TEST(DecisionText, LargeRatiosKeepTheirColumn) {
  ScratchDir dir;
  const std::string ssb = testing::record(1, 0, {120000}) + testing::record(1, 1, {5});
  for (const char* code : {"SSBIO", "YIELD", "BIO_f", "BIO_t", "SSNUM", "RECRT", "Fapex", "Fcurr"})
    dir.write(std::string(code) + "-1.OUT", ssb);
  dir.write("BENCH-1.OUT", testing::bench_header() +
                               testing::bench_line(0, testing::bench_fields({{1, 1}, {6, 0.5}})) +
                               testing::bench_line(1, testing::bench_fields({{1, 1}, {6, 0.5}})));
  testing::write_summaries(dir, 1, 1, 1, 1, 2000);
  LoadOptions opt;
  opt.dir = dir.dir().string();
  const RunData run = load_run(opt);
  const std::string txt = decision_txt(run, run.boxes.front(), decision_rows(run, run.boxes.front()));
  EXPECT_EQ(txt.find('*'), std::string::npos) << txt;
  EXPECT_NE(txt.find("|        0.24E+06 0.12E+06"), std::string::npos) << txt;
}

}  // namespace
}  // namespace hake::report
