// The built program on a small stock: fixed F, catch limits that bind or not, a closed
// fishery, every benchmark code, the multi-fleet error, no projection years, continuation
// lines and common random numbers across scenarios, checked against independent calculations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/scratch_dir.hpp"
#include "projection/stock_fixture.hpp"

namespace hake {
namespace {

using hake::testing::parse_table;
using hake::testing::Projected;
using hake::testing::RunResult;
using hake::testing::ScratchDir;
constexpr auto kProgram = ScratchDir::Use::kProgram;
using hake::testing::StockFixture;

const std::string kNewExe = HAKE_NEW_EXE;
constexpr double kTableRel = 5.1e-4;  // four significant digits

struct ProgramRun {
  explicit ProgramRun(const StockFixture& f) : s("proj", kProgram) {
    s.write(f.files());
    // A sex-specific run shows a notice and waits for ENTER.
    result = s.run(kNewExe, f.sexes ? "proj.ctl\n\n" : "proj.ctl\n");
  }
  std::vector<hake::testing::TableRecord> table(const std::string& name, int values) const {
    return parse_table(s.read(name), values);
  }
  bool has_line(const std::string& l) const {
    const auto v = result.lines();
    return std::find(v.begin(), v.end(), l) != v.end();
  }
  ScratchDir s;
  RunResult result;
};

void expect_close(double got, double want, const std::string& what) {
  EXPECT_NEAR(got, want, kTableRel * std::fabs(want) + 1e-300) << what;
}

constexpr int kYears = 8;  // 2001..2008
constexpr int kProj = 5;   // 2004..2008

StockFixture one_scenario(double quota, double f) {
  StockFixture fx;
  fx.scenarios = "1\n" + StockFixture::block({{1, quota}}, kProj) +
                 StockFixture::block({{1, f}}, kProj);
  return fx;
}

TEST(ProjectionRun, FixedFFollowsSurvivalExactly) {
  const ProgramRun run(one_scenario(1e6, 0.3));
  ASSERT_EQ(run.result.status, 0) << run.result.out;
  const Projected want = hake::testing::project_fixed_f(0.3, 2008);
  const auto ssn = run.table("SSNUM-1.OUT", kYears);
  const auto ssb = run.table("SSBIO-1.OUT", kYears);
  const auto yld = run.table("YIELD-1.OUT", kYears);
  const auto bio = run.table("BIO_t-1.OUT", kYears);
  const auto rec = run.table("RECRT-1.OUT", kYears);
  const auto fap = run.table("Fapex-1.OUT", kYears);
  ASSERT_EQ(ssn.size(), 1u);
  EXPECT_EQ(ssn[0].scenario, 1);
  EXPECT_EQ(ssn[0].run, 0);
  for (int i = 0; i < kYears; ++i) {
    const auto y = static_cast<std::size_t>(i);
    const std::string at = "year " + std::to_string(2001 + i);
    expect_close(ssn[0].value(y), want.ssn[y], "SSNUM " + at);
    expect_close(ssb[0].value(y), want.ssb[y], "SSBIO " + at);
    expect_close(yld[0].value(y), want.yield[y], "YIELD " + at);
    expect_close(bio[0].value(y), want.biomass[y], "BIO_t " + at);
    expect_close(rec[0].value(y), want.recruits[y], "RECRT " + at);
    if (i >= 3) {
      EXPECT_EQ(fap[0].values[y], "0.3000E+00") << at;
    }
  }
  // Console lines of the first (and only) run, in order.
  const auto l = run.result.lines();
  std::vector<std::string> seen;
  for (const auto& x : l)
    if (x == " SCENARIO 1,  DETERMINISTIC RUN" || x == " SETTING F LIMITS" ||
        x == " APPLYING CATCH LIMITS" || x == " WRITING RESULTS TO FILES" ||
        x == " END FIRST SET OF PROJECTIONS" || x == " The number of usuable bootstrap runs is 0")
      seen.push_back(x);
  EXPECT_EQ(seen, (std::vector<std::string>{" SCENARIO 1,  DETERMINISTIC RUN", " SETTING F LIMITS",
                                            " APPLYING CATCH LIMITS", " WRITING RESULTS TO FILES",
                                            " END FIRST SET OF PROJECTIONS",
                                            " The number of usuable bootstrap runs is 0"}));
}

TEST(ProjectionRun, CatchLimitsBindOrNotOrCloseTheFishery) {
  const Projected free = hake::testing::project_fixed_f(0.3, 2008);
  struct Case {
    double quota;  // thousands of yield units
    const char* what;
  } cases[] = {{1e6, "not binding"}, {0.1, "binding at 100"}, {0.0, "closed"}};
  for (const auto& cs : cases) {
    const ProgramRun run(one_scenario(cs.quota, 0.3));
    ASSERT_EQ(run.result.status, 0) << cs.what << run.result.out;
    const auto yld = run.table("YIELD-1.OUT", kYears);
    const auto fap = run.table("Fapex-1.OUT", kYears);
    ASSERT_EQ(yld.size(), 1u);
    for (std::size_t y = 3; y < kYears; ++y) {
      const double limit = 1000.0 * cs.quota;
      if (free.yield[y] <= limit) {
        expect_close(yld[0].value(y), free.yield[y], cs.what);
        EXPECT_EQ(fap[0].values[y], "0.3000E+00") << cs.what;
      } else if (limit > 0) {
        expect_close(yld[0].value(y), limit, cs.what);
        EXPECT_LT(fap[0].value(y), 0.3) << cs.what;
        EXPECT_GT(fap[0].value(y), 0.0) << cs.what;
      } else {
        EXPECT_EQ(yld[0].values[y], "0.0000E+00") << cs.what;
        EXPECT_EQ(fap[0].values[y], "0.0000E+00") << cs.what;
      }
    }
  }
}

TEST(ProjectionRun, EachBenchmarkCodeSelectsItsField) {
  struct Code {
    double entry;
    int field;  // 0: the current F
  } codes[] = {{-999, 0}, {-40, 25}, {-30, 21}, {-20, 17}, {-2, 1},
               {-1, 7},   {-0.9, 29}, {-0.75, 34}, {-0.1, 12}};
  StockFixture fx;
  fx.scenarios = std::to_string(std::size(codes)) + "\n";
  for (const auto& c : codes)
    fx.scenarios += "# code\n" + StockFixture::block({{1, 1e6}}, kProj) +
                    StockFixture::block({{1, c.entry}}, kProj);
  const ProgramRun run(fx);
  ASSERT_EQ(run.result.status, 0) << run.result.out;
  const auto fap = run.table("Fapex-1.OUT", kYears);
  const auto fcur = run.table("Fcurr-1.OUT", 1);
  std::string bench = run.s.read("BENCH-1.OUT");
  bench = bench.substr(bench.find('\n') + 1);  // drop the header
  const auto bm = parse_table(" 1" + bench, 38);  // data lines carry no scenario column
  ASSERT_EQ(fap.size(), std::size(codes));
  ASSERT_EQ(bm.size(), 1u);
  for (std::size_t s = 0; s < std::size(codes); ++s) {
    const std::string want = codes[s].field == 0
                                 ? fcur.at(0).values[0]
                                 : bm[0].values[static_cast<std::size_t>(codes[s].field - 1)];
    EXPECT_EQ(fap[s].scenario, static_cast<int>(s) + 1);
    for (std::size_t y = 3; y < kYears; ++y)
      EXPECT_EQ(fap[s].values[y], want) << "entry " << codes[s].entry;
  }
}

TEST(ProjectionRun, AggregateBenchmarkOnALaterFleetStops) {
  struct Case {
    double f1, f2;
    bool error;
  } cases[] = {{0.2, -2, true}, {0.2, -0.1, true}, {-0.75, 0.1, false}, {0.1, -999, false},
               {0.1, -0.001, false}};
  for (const auto& cs : cases) {
    StockFixture fx;
    fx.fleets = 2;
    fx.scenarios = "1\n" + StockFixture::block({{1, 1e6}, {2, 1e6}}, kProj) +
                   StockFixture::block({{1, cs.f1}, {2, cs.f2}}, kProj);
    const ProgramRun run(fx);
    const std::string msg = " ERROR: CANNOT APPLY AGGREGATE BENCHMARKS TO MULTIFLEET PROJECTIONS";
    EXPECT_EQ(run.has_line(msg), cs.error) << cs.f1 << " " << cs.f2;
    if (cs.error) {
      EXPECT_NE(run.result.status, 0);
      EXPECT_EQ(run.result.lines().back(), msg);
      EXPECT_EQ(run.s.read("SSBIO-1.OUT"), "");
    } else {
      EXPECT_EQ(run.result.status, 0) << run.result.out;
    }
  }
}

TEST(ProjectionRun, NoProjectionYearsWritesTheAssessmentYears) {
  StockFixture fx;
  fx.last_year = 2003;
  fx.boots = 2;
  fx.scenarios = "2\n1 1\n0\n1 1\n0\n0\n0\n";
  const ProgramRun run(fx);
  ASSERT_EQ(run.result.status, 0) << run.result.out;
  const Projected want = hake::testing::project_fixed_f(0.0, 2003);
  const auto ssn = run.table("SSNUM-1.OUT", 3);
  ASSERT_EQ(ssn.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(ssn[i].scenario, i < 3 ? 1 : 2);
    EXPECT_EQ(ssn[i].run, static_cast<int>(i % 3));
    for (std::size_t y = 0; y < 3; ++y) expect_close(ssn[i].value(y), want.ssn[y], "SSNUM");
  }
  EXPECT_TRUE(run.has_line(" The number of usuable bootstrap runs is 2"));
}

TEST(ProjectionRun, TwoHundredFiftyYearsContinueOnASecondLine) {
  StockFixture fx;
  fx.last_year = 2003 + 250;
  fx.scenarios = "1\n" + StockFixture::block({{1, 1e6}}, 250) + StockFixture::block({{1, 0.3}}, 250);
  const ProgramRun run(fx);
  ASSERT_EQ(run.result.status, 0) << run.result.out;
  for (const char* code : {"SSBIO", "YIELD", "BIO_f", "BIO_t", "SSNUM", "RECRT", "Fapex"}) {
    const std::string t = run.s.read(std::string(code) + "-1.OUT");
    const auto first_end = t.find('\n');
    ASSERT_NE(first_end, std::string::npos) << code;
    EXPECT_EQ(first_end, 12u + 200u * 13u) << code;
    EXPECT_EQ(t.size() - first_end - 1, 53u * 13u + 1u) << code;
    EXPECT_EQ(t.back(), '\n');
  }
  // Far out the stock is in equilibrium at F 0.3: the last values equal the independent ones.
  const Projected want = hake::testing::project_fixed_f(0.3, 2253);
  const auto ssn = run.table("SSNUM-1.OUT", 253);
  expect_close(ssn.at(0).value(252), want.ssn[252], "SSNUM 2253");
}

TEST(ProjectionRun, ScenariosShareTheRecruitmentDeviatesOfEachRun) {
  StockFixture fx;
  fx.boots = 12;
  fx.sigma = 0.4;
  fx.scenarios = "2\n" + StockFixture::block({{1, 1e6}}, kProj) + StockFixture::block({{1, 0.3}}, kProj) +
                 StockFixture::block({{1, 1e6}}, kProj) + StockFixture::block({{1, 0.05}}, kProj);
  const ProgramRun run(fx);
  ASSERT_EQ(run.result.status, 0) << run.result.out;
  const auto rec = run.table("RECRT-1.OUT", kYears);
  const auto yld = run.table("YIELD-1.OUT", kYears);
  ASSERT_EQ(rec.size(), 26u);
  for (std::size_t k = 0; k < 13; ++k) {
    EXPECT_EQ(rec[k].values, rec[k + 13].values) << "run " << k;
    EXPECT_NE(yld[k].values[5], yld[k + 13].values[5]) << "run " << k;
  }
  // Bootstrap runs draw deviates; the deterministic run does not.
  EXPECT_EQ(rec[0].values[5], "0.1000E+04");
  EXPECT_NE(rec[1].values[5], rec[2].values[5]);
  EXPECT_TRUE(run.has_line(" SCENARIO 2,  BOOTSTRAP RUN #: 10"));
  EXPECT_FALSE(run.has_line(" SCENARIO 1,  BOOTSTRAP RUN #: 9"));
  EXPECT_TRUE(run.has_line(" The number of usuable bootstrap runs is 12"));
  // Fcurr and the benchmarks: scenario 1 only.
  EXPECT_EQ(run.table("Fcurr-1.OUT", 1).size(), 13u);
  const std::string bench = run.s.read("BENCH-1.OUT");
  EXPECT_EQ(std::count(bench.begin(), bench.end(), '\n'), 14);
}

TEST(ProjectionRun, NoScenariosIsRefusedBeforeAnyRun) {
  // Without a scenario the summaries would have no rows to read.
  StockFixture fx;
  fx.boots = 3;
  fx.scenarios = "# none\n0\n";
  const ProgramRun run(fx);
  EXPECT_TRUE(run.has_line(" ERROR: the scenario file proj.scn gives 0 scenarios; at least 1 is needed"))
      << run.result.out;
  EXPECT_EQ(run.s.read("SSBIO-1.OUT"), "");
  EXPECT_FALSE(run.has_line(" SCENARIO 1,  DETERMINISTIC RUN"));
}


TEST(ProjectionRun, SexSpecificCatchLimitHoldsBothSexesAndTheSecondFollowsTheFirst) {
  struct Case {
    double quota;
    bool binds;
  } cases[] = {{0.4, true}, {1e6, false}};
  for (const auto& cs : cases) {
    StockFixture fx;
    fx.sexes = true;
    // Box 2's own limit (0) is ignored; its plain F entry (0) takes box 1's F.
    auto record = [](int b, double v) {
      std::string r = std::to_string(b) + " 1";
      for (int p = 0; p < kProj; ++p) r += " " + std::to_string(v);
      return r + "\n";
    };
    fx.scenarios = "1\n" + record(1, cs.quota) + record(2, 0.0) + "0\n" + record(1, 0.3) +
                   record(2, 0.0) + "0\n";
    const ProgramRun run(fx);
    ASSERT_EQ(run.result.status, 0) << run.result.out;
    const auto y1 = run.table("YIELD-1.OUT", kYears), y2 = run.table("YIELD-2.OUT", kYears);
    const auto f1 = run.table("Fapex-1.OUT", kYears), f2 = run.table("Fapex-2.OUT", kYears);
    ASSERT_EQ(y1.size(), 1u);
    ASSERT_EQ(y2.size(), 1u);
    for (std::size_t y = 3; y < kYears; ++y) {
      EXPECT_EQ(f1[0].values[y], f2[0].values[y]) << y;
      if (cs.binds) {
        expect_close(y1[0].value(y) + y2[0].value(y), 400.0, "combined yield");
        EXPECT_LT(f1[0].value(y), 0.3);
      } else {
        EXPECT_EQ(f1[0].values[y], "0.3000E+00");
      }
    }
  }
}

// The bundled examples run to the end, and their binding catch limits hold in every run.
std::vector<hake::testing::TableRecord> run_example(ScratchDir& s, const std::string& name,
                                                    int values, RunResult& r) {
  const std::filesystem::path src = std::filesystem::path(HAKE_SOURCE_DIR) / "examples" / name;
  // The run's own files only: the example's source tables sit in a subfolder.
  for (const auto& e : std::filesystem::directory_iterator(src))
    if (e.is_regular_file() && e.path().filename() != "README.md")
      std::filesystem::copy_file(e.path(), s.path(e.path().filename().string()));
  r = s.run(kNewExe, s.read("stdin.txt"));
  return parse_table(s.read("YIELD-1.OUT"), values);
}

TEST(Examples, PlaiceLandingsHeldAtTheLimitInScenarioThree) {
  ScratchDir s("plaice", kProgram);
  RunResult r;
  const auto yld = run_example(s, "plaice", 51, r);  // 1980..2030
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(yld.size(), 3u * 1001u);  // 1,000 bootstrap runs and the deterministic run
  // Scenario 3 holds the landings at 87.4 thousand t with F at most 1: a run takes the limit, or,
  // where the stock cannot give it at that F (a few runs of poor recruitment), less at F = 1.
  const auto fapex = parse_table(s.read("Fapex-1.OUT"), 51);
  ASSERT_EQ(fapex.size(), yld.size());
  int short_of_limit = 0;
  for (std::size_t i = 2002; i < 3003; ++i)
    for (std::size_t y = 38; y < 51; ++y) {
      if (yld[i].value(y) < 87400.0 * (1.0 - kTableRel)) {
        ++short_of_limit;
        expect_close(fapex[i].value(y), 1.0, "plaice F at its cap");
      } else {
        expect_close(yld[i].value(y), 87400.0, "plaice");
      }
    }
  EXPECT_LT(short_of_limit, 1001 * 13 / 100) << "the limit should bind in almost every run";
}

TEST(Examples, TwoFleetsHeldToTheirJointLimitsInScenarioThree) {
  ScratchDir s("twofleet", kProgram);
  RunResult r;
  const auto yld = run_example(s, "twofleet", 45, r);  // 1991..2035
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(yld.size(), 3u * 51u);
  // Scenario 3's limits, read from the scenario file: the first value of each fleet's record.
  std::istringstream scn(s.read("proj.scn"));
  std::vector<double> limits;
  int seen = 0;
  for (std::string line; std::getline(scn, line);) {
    if (line.rfind("# 3:", 0) == 0) {
      seen = 1;
    } else if (seen && limits.size() < 2 && line.rfind("1 ", 0) == 0) {
      limits.push_back(std::stod(line.substr(4, line.find(' ', 4) - 4)));
    }
  }
  ASSERT_EQ(limits.size(), 2u);
  const double total = 1000.0 * (limits[0] + limits[1]);
  for (std::size_t i = 102; i < 153; ++i)
    for (std::size_t y = 30; y < 45; ++y) expect_close(yld[i].value(y), total, "twofleet");
}

// The cod example folds each year's maturity into the spawning-stock weights: the program's
// spawning stock of every assessment year is then the assessment's own, to the table's four
// significant digits. The source tables are rounded (numbers to thousands, weights to grams), so
// the two may round to neighbouring last digits (1963: 214.4 against 214.454).
TEST(Examples, NeacodSpawningStockIsTheAssessments) {
  ScratchDir s("neacod", kProgram);
  RunResult r;
  run_example(s, "neacod", 82, r);  // 1946..2027
  ASSERT_EQ(r.status, 0) << r.out;
  const auto ssb = parse_table(s.read("SSBIO-1.OUT"), 82);
  ASSERT_EQ(ssb.size(), 3u * 1001u);
  std::ifstream src(std::filesystem::path(HAKE_SOURCE_DIR) / "examples/neacod/source/wide/SSB.csv");
  std::string line;
  std::getline(src, line);  // Year,SSB
  int years = 0;
  for (; std::getline(src, line) && years < 72; ++years) {
    const double tonnes = std::stod(line.substr(line.find(',') + 1));
    const double kt = tonnes / 1000.0;
    // One unit in the fourth significant digit of the table's 0.dddd notation.
    const double unit = std::pow(10.0, std::floor(std::log10(kt)) + 1 - 4);
    EXPECT_NEAR(ssb[0].value(static_cast<std::size_t>(years)), kt, unit)
        << "year " << line.substr(0, 4);
  }
  EXPECT_EQ(years, 72);
}

}  // namespace
}  // namespace hake
