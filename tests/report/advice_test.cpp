// Risk, catch options, rebuilding year, strategy matrices and quadrant shares on a run small
// enough to count by hand: ties exactly at Blim and Bpa, a stock that never rebuilds, one that
// rebuilds and relapses, one bootstrap run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "report/advice.hpp"
#include "report/report.hpp"
#include "report/run_data.hpp"
#include "report_fixture.hpp"

namespace hake::report {
namespace {

using testing::ScratchDir;

// Four years from 2020 (all treated as projection years: no control file), runs 0..4.
// Blim 100, Bpa 150; SSB at MSY 150 and F at MSY 0.3 in every run.
//   scenario 1 never rebuilds; runs sit exactly on Blim in 2020 and on Bpa in 2022;
//   scenario 2 reaches Bpa in 2021, relapses in 2022 and is back (exactly on Bpa) in 2023;
//   scenario 3 is below Blim in 2020 and above Bpa from 2021.
// Run 0 is far from every level, so counting it would change every answer.
class HandMade : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<std::vector<std::vector<double>>> ssb = {
        {{500, 500, 500, 500}, {100, 100, 90, 200}, {80, 120, 150, 140}, {100, 99, 160, 149}, {200, 200, 200, 200}},
        {{0, 0, 0, 0}, {100, 200, 140, 150}, {100, 200, 200, 150}, {100, 200, 200, 150}, {100, 200, 200, 150}},
        {{0, 0, 0, 0}, {50, 300, 300, 300}, {50, 300, 300, 300}, {50, 300, 300, 300}, {50, 300, 300, 300}}};
    const double f[] = {0.3, 0.2, 0.3, 0.4, 0.1};  // every year; run 2 exactly at F at MSY
    std::string s, y, fa, fc;
    for (int sc = 1; sc <= 3; ++sc)
      for (int r = 0; r <= 4; ++r) {
        s += testing::record(sc, r, ssb[static_cast<std::size_t>(sc - 1)][static_cast<std::size_t>(r)]);
        // Yields 2020: 10 20 30 40; 2021: 20 30 40 50 (medians 25 and 35).
        y += testing::record(sc, r, {10.0 * r, 10.0 * r + 10, 1, 1});
        fa += testing::record(sc, r, {f[r], f[r], f[r], f[r]});
        if (sc == 1) fc += testing::record(1, r, {f[r]});
      }
    dir.write("SSBIO-1.OUT", s);
    dir.write("YIELD-1.OUT", y);
    dir.write("Fapex-1.OUT", fa);
    for (const char* code : {"BIO_f", "BIO_t", "SSNUM", "RECRT"}) dir.write(std::string(code) + "-1.OUT", s);
    dir.write("Fcurr-1.OUT", fc);
    std::string bench = testing::bench_header();
    for (int r = 0; r <= 4; ++r) bench += testing::bench_line(r, testing::bench_fields({{1, 0.3}, {6, 150}}));
    dir.write("BENCH-1.OUT", bench);
    testing::write_summaries(dir, 1, 3, 4, 1, 2020);
    LoadOptions opt;
    opt.dir = dir.dir().string();
    run = load_run(opt);
    levels.blim = 100;
    levels.bpa = 150;
    settings.levels = {levels, levels};
  }
  const BoxData& box() const { return run.boxes.front(); }

  ScratchDir dir;
  RunData run;
  Levels levels;
  Settings settings;
};

TEST_F(HandMade, RiskCountsRunsStrictlyBelow) {
  const auto rows = risk_rows(run, box(), levels);
  ASSERT_EQ(rows.size(), 12u);
  struct Cell {
    int scenario, year, below_blim, below_bpa;
  };
  const Cell cells[] = {
      {1, 1, 1, 3}, {1, 2, 1, 3}, {1, 3, 1, 1}, {1, 4, 0, 2},  // ties at 100 and 150 not below
      {2, 1, 0, 4}, {2, 2, 0, 0}, {2, 3, 0, 1}, {2, 4, 0, 0},
      {3, 1, 4, 4}, {3, 2, 0, 0}, {3, 3, 0, 0}, {3, 4, 0, 0},
  };
  for (const Cell& c : cells) {
    SCOPED_TRACE("scenario " + std::to_string(c.scenario) + ", year " + std::to_string(c.year));
    const RiskRow& r = rows[static_cast<std::size_t>((c.scenario - 1) * 4 + c.year - 1)];
    EXPECT_EQ(r.scenario, c.scenario);
    EXPECT_EQ(r.year, c.year);
    EXPECT_EQ(r.below_blim.used, 4);
    EXPECT_EQ(r.below_blim.hits, c.below_blim);
    EXPECT_EQ(r.below_bpa.hits, c.below_bpa);
  }
  // SSB bounds at 80% of 4 runs: widened to the extremes, as the summaries do; median of the
  // middle two (scenario 1, 2021: 99 100 120 200).
  EXPECT_EQ(rows[1].ssb.lower, 99);
  EXPECT_EQ(rows[1].ssb.median, 110);
  EXPECT_EQ(rows[1].ssb.upper, 200);
  EXPECT_TRUE(rows[1].ssb.widened);

  const std::string csv = risk_csv(run, box(), settings, rows);
  EXPECT_EQ(csv.substr(0, csv.find('\n')),
            "scenario,label,year,runs,p_ssb_below_blim,p_ssb_below_bpa,ssb_median,ssb_lower,ssb_upper");
  EXPECT_NE(csv.find("\n1,scenario 1,2021,4,0.25,0.75,110,99,200\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\n3,scenario 3,2020,4,1,1,50,50,50\n"), std::string::npos) << csv;
}

TEST_F(HandMade, RebuildingYearNeedsEveryLaterYear) {
  const auto rows = risk_rows(run, box(), levels);
  const auto options = option_rows(run, box(), settings, rows, 2);
  ASSERT_EQ(options.size(), 3u);
  EXPECT_EQ(options[0].rebuild, 0);  // never
  EXPECT_EQ(options[1].rebuild, 4);  // 2021 reached, 2022 lost, 2023 back on Bpa exactly
  EXPECT_EQ(options[2].rebuild, 2);

  // 19 of 20 runs at or above Bpa is exactly enough; 18 of 20 is not.
  struct Case {
    std::vector<int> hits;  // runs below Bpa of 20, by year
    int from;
  };
  const Case cases[] = {{{20, 1, 0, 1}, 2}, {{0, 2, 1, 1}, 3}, {{0, 0, 0, 2}, 0}, {{0, 0, 0, 0}, 1}};
  for (const Case& c : cases) {
    std::vector<RiskRow> r;
    for (std::size_t k = 0; k < c.hits.size(); ++k) {
      RiskRow x;
      x.year = static_cast<int>(k) + 1;
      x.below_bpa = {c.hits[k], 20};
      r.push_back(x);
    }
    EXPECT_EQ(rebuild_year(r), c.from);
  }
}

TEST_F(HandMade, CatchOptionsOfTheAdviceYear) {
  const auto rows = risk_rows(run, box(), levels);
  EXPECT_EQ(advice_index(run, settings), 2);  // default: the second projection year
  const auto o = option_rows(run, box(), settings, rows, 2);
  EXPECT_EQ(o[0].catch_a, 35);
  EXPECT_EQ(o[0].f_a, 0.25);
  EXPECT_EQ(o[0].ssb_next, 155);  // 2022: 90 150 160 200
  EXPECT_DOUBLE_EQ(o[0].ssb_change_pct, 100.0 * (155 - 110) / 110);
  EXPECT_DOUBLE_EQ(o[0].tac_change_pct, 40);  // 35 against 25
  EXPECT_EQ(o[0].p_blim_next, 0.25);
  EXPECT_EQ(o[0].max_p, 0.25);
  EXPECT_EQ(o[0].max_p_year, 1);  // three years tie: the first
  EXPECT_EQ(o[2].max_p, 1);
  EXPECT_EQ(o[2].max_p_year, 1);

  Settings with_tac = settings;
  with_tac.tac = 0.05;  // thousands of the yield unit
  EXPECT_DOUBLE_EQ(option_rows(run, box(), with_tac, rows, 2)[0].tac_change_pct, -30);

  const std::string csv = options_csv(run, settings, o);
  EXPECT_NE(csv.find("\n1,scenario 1,2021,35,t,0.25,155,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",40,0.25,0.25,2020,NA\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",2020,2023\n"), std::string::npos) << csv;
  const std::string txt = options_txt(run, box(), settings, o);
  EXPECT_NE(txt.find("not reached"), std::string::npos) << txt;
  // The F column is apical F, not the Fbar of the advice sheet, and says so.
  EXPECT_NE(txt.find("F apical 2021"), std::string::npos) << txt;

  Settings late = settings;
  late.advice_year = 2024;
  EXPECT_THROW(advice_index(run, late), Fatal);
  late.advice_year = 2023;  // the last year: no year after it to look at
  const auto last = option_rows(run, box(), late, rows, advice_index(run, late));
  EXPECT_TRUE(std::isnan(last[0].ssb_next));
  EXPECT_TRUE(std::isnan(last[0].p_blim_next));
}

TEST_F(HandMade, StrategyMatrixAndQuadrants) {
  const auto decision = decision_rows(run, box());
  const auto risk = risk_rows(run, box(), levels);
  const std::string csv = matrix_csv(run, box(), settings, decision, risk);
  // Green: SSB >= 150 and F <= 0.3 (runs 1, 2 and 4 by F; run 2 exactly on it).
  EXPECT_NE(csv.find("table,scenario,label,2020,2021,2022,2023\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("p_green,1,scenario 1,0.25,0.25,0.5,0.5\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("p_green,2,scenario 2,0,0.75,0.5,0.75\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("p_ssb_below_blim,3,scenario 3,1,0,0,0\n"), std::string::npos) << csv;

  const auto q = quadrant_rows(run, box(), 4);
  const std::string qc = quadrants_csv(run, settings, q);
  EXPECT_NE(qc.find("\n1,scenario 1,2023,4,0.5,0,0.25,0.25\n"), std::string::npos) << qc;
  EXPECT_NE(qc.find("\n3,scenario 3,2023,4,0.75,0.25,0,0\n"), std::string::npos) << qc;

  // Without --blim the risk matrix is left out.
  Settings no_blim;
  EXPECT_EQ(matrix_csv(run, box(), no_blim, decision, risk_rows(run, box(), Levels{})).find("p_ssb_below_blim"),
            std::string::npos);
}

TEST_F(HandMade, LabelsReachEveryTable) {
  settings.labels = {"F = 0", "Fmsy, advice", "TAC \"roll-over\""};
  const Outputs out = build_report(run, settings);
  for (const auto& o : out) {
    const std::string& name = o.name;
    const std::string text = output_text(o);
    if (name.rfind("risk-", 0) == 0 || name.rfind("options-", 0) == 0 || name.rfind("matrix-", 0) == 0) {
      EXPECT_NE(text.find("Fmsy, advice"), std::string::npos) << name;
    }
    if (name.size() > 4 && name.substr(name.size() - 4) == ".csv" && text.find("label") != std::string::npos) {
      EXPECT_NE(text.find("\"TAC \"\"roll-over\"\"\""), std::string::npos) << name;  // quoted, RFC 4180
    }
  }
}

// The index page holds every table for every year, the benchmarks of run 0 and their median
// beside each name, and links by relative names only.
TEST_F(HandMade, IndexShowsEveryYearAndTheBenchmarkValues) {
  settings.labels = {"low <F>", "mid", "high"};
  std::string index;
  for (const auto& o : build_report(run, settings))
    if (o.name == "index.html") index = o.text;
  ASSERT_FALSE(index.empty());
  std::size_t last_year_cells = 0;
  for (std::size_t p = index.find("<td>2023</td>"); p != std::string::npos; p = index.find("<td>2023</td>", p + 1))
    ++last_year_cells;
  // Risk and decision tables, three scenarios each, and scenario 2's rebuilding year.
  EXPECT_EQ(last_year_cells, 3u * 2u + 1u);
  EXPECT_NE(index.find("<td class=\"l\">F_MSY</td><td>0.3000</td><td>0.3000</td><td class=\"l\">per year</td>"),
            std::string::npos);
  EXPECT_NE(index.find("<td class=\"l\">SSB_MSY</td><td>150.0</td><td>150.0</td><td class=\"l\">thousand t</td>"),
            std::string::npos);
  EXPECT_NE(index.find("low &lt;F&gt;"), std::string::npos);
  EXPECT_EQ(index.find("low <F>"), std::string::npos);
  EXPECT_EQ(index.find("href=\"/"), std::string::npos);
  EXPECT_EQ(index.find("file:"), std::string::npos);
}

// One bootstrap run: every probability is 0 or 1 and the bounds are that run's value.
TEST(AdviceOneRun, OneBootstrapRun) {
  ScratchDir dir;
  const std::string s = testing::record(1, 0, {300, 300}) + testing::record(1, 1, {100, 99});
  for (const char* code : {"SSBIO", "YIELD", "BIO_f", "BIO_t", "SSNUM", "RECRT", "Fapex"})
    dir.write(std::string(code) + "-1.OUT", s);
  dir.write("Fcurr-1.OUT", testing::record(1, 0, {0.2}) + testing::record(1, 1, {0.2}));
  dir.write("BENCH-1.OUT", testing::bench_header() +
                               testing::bench_line(0, testing::bench_fields({{1, 0.3}, {6, 150}})) +
                               testing::bench_line(1, testing::bench_fields({{1, 0.3}, {6, 150}})));
  testing::write_summaries(dir, 1, 1, 2, 1, 2030);
  LoadOptions opt;
  opt.dir = dir.dir().string();
  const RunData run = load_run(opt);
  Levels lv;
  lv.blim = 100;
  lv.bpa = 99;
  const auto rows = risk_rows(run, run.boxes.front(), lv);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].below_blim.hits, 0);  // 100 is not below 100
  EXPECT_EQ(rows[1].below_blim.hits, 1);
  EXPECT_EQ(rows[1].below_bpa.hits, 0);  // 99 is not below 99
  EXPECT_EQ(rows[1].ssb.lower, 99);
  EXPECT_EQ(rows[1].ssb.median, 99);
  EXPECT_EQ(rows[1].ssb.upper, 99);
  EXPECT_EQ(rebuild_year(rows), 1);
}

}  // namespace
}  // namespace hake::report
