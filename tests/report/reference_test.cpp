// Given reference points: the Fbar ages of a run made with --fbar, every run judged by MSY
// Btrigger and FMSY (recounted here from the tables themselves), and the warnings on levels that
// look to be in another unit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/control_file.hpp"
#include "report_fixture.hpp"

namespace hake::report {
namespace {

using testing::ScratchDir;
using testing::Synthetic;
namespace fs = std::filesystem;

// A class table read on its own: values[scenario][run] holds the record's values.
using Table = std::map<int, std::map<int, std::vector<double>>>;
// Records are read as a plain stream of numbers, because a record of more than 200 values wraps
// onto further lines. `width` must therefore be the exact number of values per record: one too few
// and the next record's scenario and run would be taken from leftover values. Run 0 is kept beside
// the bootstrap runs.
Table read_table(const ScratchDir& dir, const std::string& name, int width) {
  std::istringstream in(dir.read(name));
  Table t;
  int scenario = 0, run = 0;
  while (in >> scenario >> run) {
    std::vector<double>& v = t[scenario][run];
    v.resize(static_cast<std::size_t>(width));
    for (double& x : v) in >> x;
  }
  return t;
}

// Row 0 is the header, so callers start their data at index 1. Fields are split at every comma
// with no handling of quotes.
std::vector<std::vector<std::string>> read_csv(const ScratchDir& dir, const std::string& name) {
  std::istringstream in(dir.read(name));
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) rows.push_back(testing::split_csv(line));
  return rows;
}

// A missing key comes back as a visible word, so the comparison in the caller fails with a
// readable message. A line whose value holds a comma splits into more than two fields and is
// passed over.
std::string info(const ScratchDir& dir, const std::string& key) {
  for (const auto& row : read_csv(dir, "report/run-info.csv"))
    if (row.size() == 2 && row[0] == key) return row[1];
  return "(none)";
}

// 1990-2020 assessed to 2009, 20 bootstrap runs, with or without the advice tables.
void write_run(const ScratchDir& dir, bool advice) {
  // The control file must agree with the tables written below; its 20 bootstraps match the default
  // of Synthetic.
  hake::testing::ControlFile cf;
  cf.boots = 20;
  dir.write("run.ctl", cf.text());
  Synthetic p;
  // Counted from the default first year 1990: 31 years end in 2020 and the 20th is 2009, which
  // leaves 11 projected years, 2010-2020.
  p.years = 31;
  p.last_assessment = 20;
  p.advice = advice;
  testing::write_synthetic(dir, p);
}

// The expected shares are counted from the .OUT files with the test's own reader, so they do not
// depend on the report's arithmetic. The decision cells come first, then the quadrants and the
// matrix, then the places where the basis and the advice columns are shown.
TEST(GivenReferencePoints, DecisionCellsAndQuadrantsRecountedFromTheTables) {
  ScratchDir dir;
  write_run(dir, true);
  // These two repeat the numbers in the command below; change them together, or the recount uses
  // other points than the tool.
  const double fmsy = 0.25, btrigger = 45000.0;
  const auto r = testing::run_tool_exe(dir, "--control run.ctl --fbar 2-6 --fmsy 0.25 --btrigger 45000 "
                                            "--blim 30000 --bpa 40000 '" + dir.dir().string() + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
  const Table ssb = read_table(dir, "SSBIO-1.OUT", 31), fbar = read_table(dir, "FBART-1.OUT", 31);
  const auto decision = read_csv(dir, "report/decision-1.csv");
  ASSERT_EQ(decision.front()[4], "p_ssb_ge_ssbmsy");
  ASSERT_EQ(decision.front()[6], "p_f_le_fmsy");
  ASSERT_EQ(decision.front()[8], "p_green");
  // A header, then one row for each of the 11 projected years of each of the 2 scenarios.
  ASSERT_EQ(decision.size(), 1u + 2u * 11u);
  // In scenario 1 projected Fbar is 0.8 * 0.4 = 0.32 give or take 15%, at least 0.272, so it
  // misses FMSY 0.25 throughout. In scenario 2 it is 0.24 give or take 15%, from 0.204 to 0.276,
  // which falls on both sides.
  int hits_f = 0, misses_f = 0;
  for (std::size_t i = 1; i < decision.size(); ++i) {
    const auto& row = decision[i];
    // `j` is the position of the year in a record: 2010 gives 20, 2020 gives 30.
    const int s = std::stoi(row[1]), j = std::stoi(row[2]) - 1990;
    int b = 0, f = 0, both = 0;
    // Run 0 is left out: the shares are over the 20 bootstrap runs.
    for (int run = 1; run <= 20; ++run) {
      const bool bm = ssb.at(s).at(run)[static_cast<std::size_t>(j)] >= btrigger;
      const bool fm = fbar.at(s).at(run)[static_cast<std::size_t>(j)] <= fmsy;
      b += bm;
      f += fm;
      both += bm && fm;
    }
    hits_f += f;
    misses_f += 20 - f;
    // Exact equality works here because a count over 20 has at most two decimals: 7 / 20.0 and the
    // text 0.35 give the same double.
    EXPECT_EQ(std::stod(row[4]), b / 20.0) << "year " << row[2];
    EXPECT_EQ(row[5], "20");
    EXPECT_EQ(std::stod(row[6]), f / 20.0) << "year " << row[2];
    EXPECT_EQ(std::stod(row[8]), both / 20.0) << "year " << row[2];
    // Run 0's ratios are to the given points.
    EXPECT_NEAR(std::stod(row[18]), ssb.at(s).at(0)[static_cast<std::size_t>(j)] / btrigger, 1e-12);
    // Unlike the shares, these quotients can have endless decimals, hence the tolerance.
    EXPECT_NEAR(std::stod(row[19]), fbar.at(s).at(0)[static_cast<std::size_t>(j)] / fmsy, 1e-12);
  }
  // The points are chosen so that both outcomes occur: the count is not trivially 0 or 1.
  EXPECT_GT(hits_f, 0);
  EXPECT_GT(misses_f, 0);

  // Kobe quadrants of the last year, recounted.
  const auto quadrants = read_csv(dir, "report/quadrants-1.csv");
  for (std::size_t i = 1; i < quadrants.size(); ++i) {
    const int s = std::stoi(quadrants[i][0]);
    std::array<int, 4> count{};
    for (int run = 1; run <= 20; ++run) {
      const bool bm = ssb.at(s).at(run)[30] >= btrigger, fm = fbar.at(s).at(run)[30] <= fmsy;
      // The index follows the column order of the file, from column 4 on. SSB 50000 with F 0.30
      // reaches Btrigger but exceeds FMSY, so it counts in 1; SSB 40000 with F 0.20 counts in 2.
      ++count[bm ? (fm ? 0 : 1) : (fm ? 2 : 3)];
    }
    for (std::size_t q = 0; q < 4; ++q) EXPECT_EQ(std::stod(quadrants[i][4 + q]), count[q] / 20.0);
  }
  const auto matrix = read_csv(dir, "report/matrix-1.csv");
  EXPECT_EQ(matrix[1][0], "p_green");
  // Compared as text, so both files must also write the number in the same way.
  EXPECT_EQ(matrix[1].back(), decision[11][8]);  // scenario 1, last year

  // Every output says which basis: run-info, the text tables and the page.
  EXPECT_EQ(info(dir, "decision_basis_1"), "given");
  EXPECT_EQ(info(dir, "fbar_first_age"), "2");
  EXPECT_EQ(info(dir, "fbar_last_age"), "6");
  EXPECT_EQ(info(dir, "fmsy_1"), "0.25");
  EXPECT_EQ(info(dir, "f_reference_1"), "Fbar");
  for (const char* f : {"report/decision-1.txt", "report/matrix-1.txt", "report/index.html"})
    EXPECT_NE(dir.read(f).find("given reference points"), std::string::npos) << f;
  EXPECT_NE(dir.read("report/decision-1.txt").find("FMSY 0.25 as Fbar(2-6)"), std::string::npos);

  // The catch options gain the advice columns; the tidy tables the advice classes.
  const auto options = read_csv(dir, "report/options-1.csv");
  const std::vector<std::string> tail(options.front().end() - 5, options.front().end());
  EXPECT_EQ(tail, (std::vector<std::string>{"fbar", "fbar_landed", "catch_total", "landings", "discards"}));
  EXPECT_EQ(options[1][options[1].size() - 2], options[1][3]);  // landings = catch (the yield)
  const std::string tables = dir.read("report/tables-1.csv");
  // The commas on both sides make the code and its unit match as whole fields.
  for (const char* cls : {",FBART,per year,", ",FBARL,per year,", ",DISCW,t,", ",CATCH,t,"})
    EXPECT_NE(tables.find(cls), std::string::npos) << cls;
  const std::string summaries = dir.read("report/summaries-1.csv");
  for (const char* cls : {"\nFBART,", "\nCATCH,"}) EXPECT_NE(summaries.find(cls), std::string::npos) << cls;
}

TEST(GivenReferencePoints, FbarAgesFromTheCommandLineOrTheConsoleLog) {
  ScratchDir dir;
  write_run(dir, true);
  const std::string run = " --control run.ctl '" + dir.dir().string() + "'";
  const auto none = testing::run_tool_exe(dir, run);
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("give --fbar A1-A2"), std::string::npos) << none.err;
  // Has to be checked before the next run, which succeeds and creates the folder.
  EXPECT_FALSE(fs::exists(dir.dir() / "report"));

  dir.write("console.log", " new-hakecast\n FBAR AGES 3 TO 5\n");
  const auto logged = testing::run_tool_exe(dir, "--console '" + dir.path("console.log") + "'" + run);
  ASSERT_EQ(logged.status, 0) << logged.err;
  EXPECT_EQ(info(dir, "fbar_first_age"), "3");
  EXPECT_EQ(info(dir, "decision_basis_1"), "own");  // no FMSY given
  const auto contradicts =
      testing::run_tool_exe(dir, "--fbar 2-6 --console '" + dir.path("console.log") + "'" + run);
  // The status tells two kinds of refusal apart here: 1 where the ages are missing or malformed, 2
  // where well-formed ages disagree with what the run shows.
  EXPECT_EQ(contradicts.status, 2);
  EXPECT_NE(contradicts.err.find("contradicts the console log"), std::string::npos) << contradicts.err;
  for (const char* bad : {"--fbar 6-2", "--fbar 2", "--fbar a-b", "--fpa 0.5 --flim 0.3"}) {
    const auto r = testing::run_tool_exe(dir, std::string(bad) + run);
    EXPECT_EQ(r.status, 1) << bad;
  }

  // A run without the tables: --fbar is refused, FMSY is taken as apical F.
  ScratchDir plain;
  write_run(plain, false);
  const std::string plain_run = " --control run.ctl '" + plain.dir().string() + "'";
  const auto refused = testing::run_tool_exe(plain, "--fbar 2-6" + plain_run);
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("no Fbar tables"), std::string::npos) << refused.err;
  // No --btrigger is passed, yet the basis below is "given": FMSY together with Bpa is enough.
  const auto apical = testing::run_tool_exe(plain, "--fmsy 0.9 --bpa 40000" + plain_run);
  ASSERT_EQ(apical.status, 0) << apical.err;
  EXPECT_EQ(info(plain, "f_reference_1"), "apical");
  EXPECT_EQ(info(plain, "decision_basis_1"), "given");
  EXPECT_NE(plain.read("report/decision-1.txt").find("as apical F"), std::string::npos);
}

TEST(GivenReferencePoints, FbarAgesOutsideTheControlFilesAgesAreRefused) {
  // The control file's box has ages 1 to 10.
  ScratchDir dir;
  write_run(dir, true);
  const std::string run = " --control run.ctl '" + dir.dir().string() + "'";
  // Both ends outside, only the lower, only the upper, and a range wholly beyond the box.
  for (const char* ages : {"0-12", "0-5", "3-11", "11-12"}) {
    const auto r = testing::run_tool_exe(dir, std::string("--fbar ") + ages + run);
    EXPECT_EQ(r.status, 2) << ages << "\n" << r.err;
    EXPECT_NE(r.err.find("hakecast-report: ERROR: --fbar " + std::string(ages) +
                         ": the ages are not all ages of box 1, which has ages 1 to 10"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(dir.dir() / "report")) << ages;
  }
  // The box's own limits are accepted. This run comes last because it creates the folder that the
  // loop expects to be absent.
  const auto whole = testing::run_tool_exe(dir, "--fbar 1-10" + run);
  ASSERT_EQ(whole.status, 0) << whole.err;
  EXPECT_NE(dir.read("report/options-1.txt").find("Fbar(1-10)"), std::string::npos);

  // Without the control file or a console log the ages cannot be checked, and the report says so.
  ScratchDir bare;
  // write_run still puts run.ctl in the folder, but without --control it is not used, so 0-12,
  // refused above, now passes with a note on standard output.
  write_run(bare, true);
  const auto unchecked = testing::run_tool_exe(bare, "--fbar 0-12 '" + bare.dir().string() + "'");
  ASSERT_EQ(unchecked.status, 0) << unchecked.err;
  EXPECT_NE(unchecked.out.find("note: The Fbar ages 0-12 of --fbar were not checked against the run's ages"),
            std::string::npos)
      << unchecked.out;
}

TEST(UnitWarnings, EachOnACaseThatTriggersItAndNoneOtherwise) {
  // Run 0's SSB in 1990-2009 runs from 85,611 down to 33,109; its yield in 2009 is 29,800;
  // its Fbar peaks at 0.8 and its apical F at 1.0.
  ScratchDir dir;
  // Run 0 has scale 1, so its figures follow from the fixture: SSB is 90000 * exp(-0.05 y), 85,611
  // at y = 1 and 33,109 at y = 20. Apical F in 2009 is 0.4 + 0.03 * 20 = 1.0, Fbar 0.8 of that,
  // and the yield 33,109 * 1.0 * 0.9, or 29,800 to the four digits the tables keep.
  write_run(dir, true);
  ScratchDir plain;
  write_run(plain, false);
  // `advice` picks the run folder and also whether --fbar 2-6 is added.
  struct Case {
    bool advice;
    std::string args, warning;  // "" = no warning
  };
  // The cases sit on either side of the limits. FMSY 0.9 is above the Fbar peak of 0.8 but below
  // the apical peak of 1.0, so it warns only in the run with Fbar tables. Blim 207288 is above the
  // largest SSB but under ten times it; 900000 exceeds ten times 85,610 and gets the longer text
  // about units.
  const Case cases[] = {
      {true, "--blim 30000 --bpa 40000 --tac 30 --fmsy 0.5", ""},
      {true, "--blim 207288", "Blim 207288 is above every SSB of run 0 in 1990-2009"},
      {true, "--bpa 90000", "Bpa 90000 is above every SSB"},
      {true, "--blim 20 --bpa 30", "Blim 20 is below a thousandth of every SSB"},
      {true, "--tac 400", "--tac 400 (400000 t) is more than 10 times the yield of run 0 in 2009 (29800 t)"},
      {true, "--tac 0.002", "--tac 0.002 (2 t) is less than a tenth of the yield of run 0 in 2009"},
      {true, "--fmsy 0.9", "FMSY 0.9 is above every Fbar(2-6) of run 0 in 1990-2009"},
      {false, "--fmsy 0.9", ""},
      {false, "--fmsy 1.2", "FMSY 1.2 is above every apical F of run 0"},
      // What the tools refuse, the report warns of with the same words: its other tables stand.
      {true, "--blim 900000",
       "Blim 900000 is more than 10 times every SSB of run 0 in 1990-2009 (largest 85610 thousand t): SSB levels "
       "are in the unit of the SSBIO tables, thousand t with numbers in thousands and weights in kg (--units "
       "thousands,kg). If 900000 is in t, give 900 thousand t instead."},
      {true, "--btrigger 90000 --fmsy 0.5", "MSY Btrigger 90000 is above every SSB of run 0"},
      {true, "--fmsy 25",
       "FMSY 25 is above 5 per year: F reference points are rates per year, as Fbar(2-6) in the FBART tables. "
       "If 25 is a percentage, give 0.25 instead."},
      {false, "--flim 700", "Flim 700 is above 5 per year: F reference points are rates per year, as apical F in "
                            "the Fapex tables. Give it as a rate per year."},
  };
  for (const Case& c : cases) {
    const ScratchDir& d = c.advice ? dir : plain;
    const auto r = testing::run_tool_exe(
        d, c.args + (c.advice ? " --fbar 2-6" : "") + " --control run.ctl '" + d.dir().string() + "'");
    // A warning does not stop the report: the tool still exits with 0 and writes the page, which
    // each case overwrites in its folder.
    ASSERT_EQ(r.status, 0) << c.args << "\n" << r.err;
    const std::string page = d.read("report/index.html");
    if (c.warning.empty()) {
      EXPECT_EQ(r.err.find("warning"), std::string::npos) << c.args << "\n" << r.err;
      EXPECT_EQ(page.find("Warnings on units"), std::string::npos) << c.args;
    } else {
      EXPECT_NE(r.err.find("hakecast-report: warning: " + c.warning), std::string::npos)
          << c.args << "\n" << r.err;
      EXPECT_NE(page.find(c.warning), std::string::npos) << c.args;
    }
  }
}

}  // namespace
}  // namespace hake::report
