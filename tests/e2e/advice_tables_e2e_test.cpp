// The advice tables of --fbar on the small stock: Fbar against the F-at-age input and against
// apical F and selectivity, landed Fbar and discards of two fleets against an independent
// calculation, catch as yield plus discards, the other outputs untouched, and the ages refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/advice_run.hpp"

namespace hake {
namespace {

using hake::testing::parse_table;
using hake::testing::RunResult;
using hake::testing::ScratchDir;
using hake::testing::StockFixture;
using hake::testing::TableRecord;
using hake::testing::AdviceRun;
using hake::testing::TwoFleets;
using hake::testing::expect_close;
using hake::testing::kAdvice;
using hake::testing::kAssessed;
using hake::testing::kNewExe;
using hake::testing::kOldExe;
using hake::testing::kProj;
using hake::testing::kTableRel;
using hake::testing::kYears;

// The text holds one scenario: a block of catch limits, then a block of F limits, each keeping
// fleet 1 at a single value through the five projection years. Sigma is 0.3 only when bootstrap
// runs are asked for, and 0 otherwise.
StockFixture one_fleet(double quota, double f, int boots = 0) {
  StockFixture fx;
  fx.boots = boots;
  fx.sigma = boots > 0 ? 0.3 : 0.0;
  fx.scenarios = "1\n" + StockFixture::block({{1, quota}}, kProj) +
                 StockFixture::block({{1, f}}, kProj);
  return fx;
}

TEST(AdviceTables, FbarIsTheMeanInputFThenApicalFTimesMeanSelectivity) {
  // Fleet selectivity 0.5 1 1 1; the catch limit binds in some years, so apical F varies.
  const AdviceRun run(one_fleet(0.1, 0.3, 3), {"--fbar", "1-3"});
  ASSERT_EQ(run.result.status, 0) << run.result.out;
  const auto fbar = run.table("FBART-1");
  const auto landed = run.table("FBARL-1");
  const auto discards = run.table("DISCW-1");
  const auto catches = run.table("CATCH-1");
  const auto yield = run.table("YIELD-1");
  const auto apex = parse_table(run.s.read("Fapex-1.OUT"), kYears);
  // The deterministic run 0 and the 3 bootstrap runs give 4 records, which the loop expects to be
  // numbered 0 to 3 in order.
  ASSERT_EQ(fbar.size(), 4u);
  ASSERT_EQ(apex.size(), 4u);
  const auto input_f = StockFixture::hist_f();
  // Ages 1-3 are indices 0 to 2, so age 4 stays out. Fbar is a plain mean over ages, not weighted
  // by the numbers at age.
  const double mean_input = (input_f[0] + input_f[1] + input_f[2]) / 3;
  const auto sel = StockFixture::sel(1);
  // With selectivities 0.5, 1 and 1 the mean is 2.5 / 3 = 0.8333, so an apical F of 0.3 gives an
  // Fbar of 0.25. A binding catch limit scales apical F and Fbar alike, which is why one factor
  // serves every projection year.
  const double mean_sel = (sel[0] + sel[1] + sel[2]) / 3;
  bool varied = false;
  for (std::size_t r = 0; r < fbar.size(); ++r) {
    EXPECT_EQ(fbar[r].run, static_cast<int>(r));
    for (std::size_t y = 0; y < kYears; ++y) {
      const std::string at = "run " + std::to_string(r) + " year " + std::to_string(2001 + y);
      // Indices 0 to 2 are the assessment years, where the input F is known exactly. From index 3
      // on, the expected value is built from the printed apical F, itself rounded to four digits;
      // two roundings of up to 5e-4 each are why the tolerance there is 1e-3.
      if (y < kAssessed)
        expect_close(fbar[r].value(y), mean_input, "FBART " + at);
      else
        EXPECT_NEAR(fbar[r].value(y), apex[r].value(y) * mean_sel, 1e-3 * fbar[r].value(y)) << at;
      varied = varied || apex[r].values[y] != apex[0].values[kAssessed];
      // Nothing discarded: landed F is all of F, and the catch is the yield.
      EXPECT_EQ(landed[r].values[y], fbar[r].values[y]) << at;
      // The printed text is compared, not the parsed number, so even a tiny nonzero weight would
      // fail here.
      EXPECT_EQ(discards[r].values[y], "0.0000E+00") << at;
      EXPECT_EQ(catches[r].values[y], yield[r].values[y]) << at;
    }
  }
  EXPECT_TRUE(varied) << "the catch limit should have cut F in some years";
}

TEST(AdviceTables, TwoFleetsWithDiscardsMatchAnIndependentCalculation) {
  const TwoFleets stock;
  // The ages are joined to the option with an equals sign here, while the other tests pass them as
  // a separate argument, so both spellings are exercised.
  const AdviceRun run(stock.fixture(), {"--fbar=2-4"});
  ASSERT_EQ(run.result.status, 0) << run.result.out;
  // The age range limits only the two F means; discards and yield are summed over all four ages.
  // For example, at age 2 in an assessment year fleet 1 takes 140 / (140 + 60) = 0.7 of the input
  // F, and its discard fraction of 0.2 leaves 0.7 * 0.8 = 0.56 of the input F as its landed part.
  const auto want = stock.expected(2, 4);
  const auto fbar = run.table("FBART-1");
  const auto landed = run.table("FBARL-1");
  const auto discards = run.table("DISCW-1");
  const auto catches = run.table("CATCH-1");
  const auto yield = run.table("YIELD-1");
  ASSERT_EQ(fbar.size(), 1u);
  ASSERT_EQ(catches.size(), 1u);
  for (std::size_t y = 0; y < kYears; ++y) {
    const std::string at = "year " + std::to_string(2001 + y);
    expect_close(fbar[0].value(y), want[y].fbar, "FBART " + at);
    expect_close(landed[0].value(y), want[y].fbar_landed, "FBARL " + at);
    expect_close(discards[0].value(y), want[y].discards, "DISCW " + at);
    expect_close(yield[0].value(y), want[y].yield, "YIELD " + at);
    expect_close(catches[0].value(y), want[y].yield + want[y].discards, "CATCH " + at);
    // The catch adds the two unrounded parts: within rounding of the two table values.
    EXPECT_NEAR(catches[0].value(y), yield[0].value(y) + discards[0].value(y),
                kTableRel * (yield[0].value(y) + discards[0].value(y)) * 2) << at;
    // Both fleets discard at ages 1 and 2, so a zero in any year would mean that the discards were
    // lost.
    EXPECT_GT(discards[0].value(y), 0.0) << at;
  }
}

TEST(AdviceTables, EachSexHasItsOwnTables) {
  const TwoFleets stock;
  StockFixture fx = stock.fixture();
  // AdviceRun looks at this flag too: it then adds an empty line to the answers, for the ENTER
  // that the program waits for.
  fx.sexes = true;
  // Builds one block of limits for both boxes and both fleets. It replaces the fixture's own
  // scenario text, so that each sex gets its own records.
  auto limits = [](double v0, double v1) {
    std::ostringstream s;
    for (int b = 1; b <= 2; ++b)
      for (int g = 1; g <= 2; ++g) {
        // A record is box, fleet and one value per projection year: limits(0.2, 0.15) starts with
        // "1 1 0.2 0.2 0.2 0.2 0.2", followed by "1 2 0.15 0.15 0.15 0.15 0.15".
        s << b << ' ' << g;
        for (int p = 0; p < kProj; ++p) s << ' ' << (g == 1 ? v0 : v1);
        s << '\n';
      }
    // The line with 0 closes the block and so separates the catch limits from the F limits that
    // follow.
    return s.str() + "0\n";
  };
  fx.scenarios = "1\n" + limits(1e6, 1e6) + limits(stock.f[0], stock.f[1]);
  const AdviceRun run(fx, {"--fbar", "2-4"});
  ASSERT_EQ(run.result.status, 0) << run.result.out;
  const auto want = stock.expected(2, 4);
  for (const char* box : {"-1", "-2"}) {
    const auto fbar = run.table(std::string("FBART") + box);
    const auto discards = run.table(std::string("DISCW") + box);
    const auto catches = run.table(std::string("CATCH") + box);
    const auto yield = run.table(std::string("YIELD") + box);
    ASSERT_EQ(fbar.size(), 1u) << box;
    ASSERT_EQ(catches.size(), 1u) << box;
    for (std::size_t y = 0; y < kYears; ++y) {
      const std::string at = std::string("box ") + box + " year " + std::to_string(2001 + y);
      // Both sexes carry the same history.
      if (y < kAssessed) {
        // The independent calculation is used for 2001 to 2003 only. From 2004 on the test relies
        // on the relation between the tables, catch = yield + discards, which has to hold for each
        // sex whatever its projected numbers are.
        expect_close(fbar[0].value(y), want[y].fbar, "FBART " + at);
        expect_close(discards[0].value(y), want[y].discards, "DISCW " + at);
      }
      EXPECT_GT(discards[0].value(y), 0.0) << at;
      EXPECT_NEAR(catches[0].value(y), yield[0].value(y) + discards[0].value(y),
                  kTableRel * (yield[0].value(y) + discards[0].value(y)) * 2) << at;
    }
    EXPECT_TRUE(run.s.exists(std::string("CATCH") + box + ".STA")) << box;
  }
}

TEST(AdviceTables, OtherOutputsStayAsTheyAreAndSummariesFollowTheTables) {
  StockFixture fx = TwoFleets().fixture();
  fx.boots = 4;
  fx.sigma = 0.3;
  const AdviceRun plain(fx, {});
  // Both runs get the same fixture, so the option is the only difference between them. The byte
  // comparison below also needs the bootstrap draws to repeat: working out the advice tables must
  // not shift the random numbers that the other outputs depend on.
  const AdviceRun asked(fx, {"--fbar", "2-3"});
  ASSERT_EQ(plain.result.status, 0) << plain.result.out;
  ASSERT_EQ(asked.result.status, 0) << asked.result.out;

  // Every file of the plain run is there, byte for byte; the advice files are added.
  std::vector<std::string> added;
  for (const auto& e : std::filesystem::directory_iterator(asked.s.dir())) {
    const std::string name = e.path().filename().string();
    if (plain.s.exists(name))
      EXPECT_EQ(asked.s.read(name), plain.s.read(name)) << name;
    else
      added.push_back(name);
  }
  // A directory iterator gives its entries in no specified order, so the names are sorted before
  // they are compared with the list.
  std::sort(added.begin(), added.end());
  EXPECT_EQ(added, (std::vector<std::string>{"CATCH-1.OUT", "CATCH-1.STA", "DISCW-1.OUT",
                                             "DISCW-1.STA", "FBARL-1.OUT", "FBARL-1.STA",
                                             "FBART-1.OUT", "FBART-1.STA"}));

  // The console gains the ages after the banner, and the advice summaries (with the warning
  // on too few runs that every summary repeats) after the class summaries.
  std::vector<std::string> a = asked.result.lines();
  // Guards the index below, which is the 25th console line. That line is then removed, so that the
  // rest can be matched with the plain run.
  ASSERT_GT(a.size(), 24u);
  EXPECT_EQ(a[24], " FBAR AGES 2 TO 3");
  a.erase(a.begin() + 24);
  const auto summarizing = [](const std::string& l) {
    return l.find("SUMMARIZING") != std::string::npos;
  };
  const auto first = std::find(a.begin(), a.end(), " SUMMARIZING    FBART");
  // The search starts at first. If the FBART heading is missing, first is a.end() and so is end,
  // and the assertion below stops the test before either is dereferenced.
  const auto end = std::find(first, a.end(), " SUMMARIZING SSB RELATIVE TO SSB AT MSY");
  ASSERT_NE(end, a.end());
  std::vector<std::string> summaries;
  for (auto i = first; i != end; ++i)
    if (summarizing(*i)) summaries.push_back(*i);
  EXPECT_EQ(summaries,
            (std::vector<std::string>{" SUMMARIZING    FBART", " SUMMARIZING    FBARL",
                                      " SUMMARIZING    DISCW", " SUMMARIZING    CATCH"}));
  // A reverse iterator made from first refers to the line before it, so this walks back from there
  // to the nearest earlier summary heading.
  const auto before = std::find_if(std::make_reverse_iterator(first), a.rend(), summarizing);
  ASSERT_NE(before, a.rend());
  EXPECT_EQ(*before, " SUMMARIZING    Fcurr");
  // This comes after the other checks because erasing invalidates first and end. The whole stretch
  // goes, warnings included, and what remains must equal the plain console line for line.
  a.erase(first, end);
  EXPECT_EQ(a, plain.result.lines());

  // Each summary has the year layout of the class summaries, and its RUN 0 column is the
  // deterministic run's record.
  const std::string sta = plain.s.read("SSBIO-1.STA");
  for (const char* code : kAdvice) {
    const std::string text = asked.s.read(std::string(code) + ".STA");
    EXPECT_EQ(text.substr(0, text.find('\n')), sta.substr(0, sta.find('\n'))) << code;
    const auto run0 = asked.table(code).at(0);
    std::istringstream in(text.substr(text.find('\n') + 1));
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
      std::istringstream f(line);
      int scenario = 0, year = 0;
      double stat[6];
      f >> scenario >> year;
      // A row is scenario, year and six statistics. A short or blank row leaves the stream failed,
      // and the assertion below ends the test instead of comparing unset values.
      for (double& x : stat) f >> x;
      ASSERT_TRUE(static_cast<bool>(f)) << code << ": " << line;
      // The row count doubles as the year index: with rows at 2 the row must be for 2003, and
      // run0.value(2) is the figure it is compared with.
      EXPECT_EQ(year, 2001 + rows) << code;
      EXPECT_NEAR(stat[4], run0.value(static_cast<std::size_t>(rows)),
                  kTableRel * std::fabs(stat[4])) << code << " " << year;
      EXPECT_LE(stat[0], stat[1]) << code << " " << year;
      EXPECT_LE(stat[1], stat[2]) << code << " " << year;
      ++rows;
    }
    EXPECT_EQ(rows, kYears) << code;
  }

  // A later run without the option leaves no advice table of the earlier one behind.
  const RunResult again = asked.s.run(kNewExe, "proj.ctl\n");
  ASSERT_EQ(again.status, 0) << again.out;
  for (const char* code : kAdvice) {
    EXPECT_FALSE(asked.s.exists(std::string(code) + ".OUT")) << code;
    EXPECT_FALSE(asked.s.exists(std::string(code) + ".STA")) << code;
  }
}

TEST(AdviceTables, ReleaseTwoWritesTheSameTables) {
  const TwoFleets stock;
  const AdviceRun current(stock.fixture(), {"--fbar", "1-4"});
  const AdviceRun old(stock.fixture(), {"--fbar", "1-4"}, kOldExe);
  ASSERT_EQ(current.result.status, 0) << current.result.out;
  ASSERT_EQ(old.result.status, 0) << old.result.out;
  // The newlines on both sides require the text to be a whole console line, not part of a longer
  // one.
  EXPECT_NE(old.result.out.find("\n FBAR AGES 1 TO 4\n"), std::string::npos);
  for (const char* code : kAdvice) {
    // Two empty texts would compare equal as well, so the table must have content before the
    // comparison below means anything.
    EXPECT_FALSE(old.s.read(std::string(code) + ".OUT").empty()) << code;
    EXPECT_EQ(old.s.read(std::string(code) + ".OUT"), current.s.read(std::string(code) + ".OUT"))
        << code;
  }
}

TEST(AdviceTables, AgesOutsideTheRunOrMalformedAreRefused) {
  struct Case {
    std::vector<std::string> args;
    // Status 1 goes with ranges that are well formed but leave the stock's ages 1 to 4, reported
    // on stdout. Status 2 goes with arguments that give no usable range, reported on stderr.
    int status;
    const char* out;  // part of stdout
    const char* err;  // part of stderr
  } cases[] = {
      {{"--fbar", "0-2"}, 1, "ERROR: The Fbar ages 0-2 are not all ages of box 1, which has ages 1 to 4",
       ""},
      {{"--fbar", "2-5"}, 1, "ERROR: The Fbar ages 2-5 are not all ages of box 1, which has ages 1 to 4",
       ""},
      {{"--fbar", "3-2"}, 2, "", "--fbar needs two whole ages A1-A2 with A1 <= A2"},
      {{"--fbar"}, 2, "", "--fbar needs the ages A1-A2"},
  };
  for (const Case& k : cases) {
    // The stock itself is valid and the same in each case, so only the arguments can cause the
    // refusal.
    const AdviceRun run(one_fleet(1e6, 0.3), k.args);
    const std::string what = k.args.back();
    EXPECT_EQ(run.result.status, k.status) << what << "\n" << run.result.out;
    EXPECT_NE(run.result.out.find(k.out), std::string::npos) << what << "\n" << run.result.out;
    EXPECT_NE(run.result.err.find(k.err), std::string::npos) << what << "\n" << run.result.err;
    // No table is written: refused ages stop the run before the projections.
    EXPECT_FALSE(run.s.exists("SSBIO-1.OUT")) << what;
    EXPECT_FALSE(run.s.exists("FBART-1.OUT")) << what;
  }
}

}  // namespace
}  // namespace hake
