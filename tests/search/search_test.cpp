// The search without the program: the criterion counted from risk rows, the bracketing search
// driven by known step functions, the trial answers and the trial scenario text.
#include "search/search.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "search/trial_run.hpp"
#include "support/fatal.hpp"

namespace hake::search {
namespace {

report::RiskRow row(int scenario, int year, int hits, int used) {
  report::RiskRow r;
  r.scenario = scenario;
  r.year = year;
  r.below_blim = {hits, used};
  r.below_bpa = {hits, used};
  return r;
}

TEST(Judge, CountsInWholeRunsAndNamesTheYearWhereItBinds) {
  struct Case {
    const char* name;
    Criterion::Kind kind;
    double prob;
    std::vector<int> hits;  // per year 1..n, of 20 runs
    bool pass;
    double value;
    int year;
  };
  const Case cases[] = {
      // 1 of 20 is exactly 5%: allowed.
      {"one in twenty at 5%", Criterion::Kind::Risk, 0.05, {0, 1, 1, 0}, true, 0.05, 2},
      {"two in twenty at 5%", Criterion::Kind::Risk, 0.05, {0, 1, 2, 0}, false, 0.10, 3},
      {"none below", Criterion::Kind::Risk, 0.0, {0, 0, 0, 0}, true, 0.0, 1},
      // Rebuilding: P(SSB >= Bpa) = 1 - below; 12 of 20 above is exactly 60%.
      {"twelve above at 60%", Criterion::Kind::Rebuild, 0.6, {8, 5, 8, 2}, true, 0.6, 1},
      {"eleven above at 60%", Criterion::Kind::Rebuild, 0.6, {2, 9, 8, 9}, false, 0.55, 2},
  };
  for (const Case& c : cases) {
    std::vector<report::RiskRow> rows;
    for (std::size_t y = 0; y < c.hits.size(); ++y) rows.push_back(row(1, static_cast<int>(y) + 1, c.hits[y], 20));
    rows.push_back(row(2, 1, 20, 20));  // another scenario: not counted
    rows.push_back(row(1, 9, 20, 20));  // a year outside the range: not counted
    Criterion crit;
    crit.kind = c.kind;
    crit.prob = c.prob;
    crit.first = 1;
    crit.last = 4;
    const Judgement j = judge(crit, rows, 1);
    EXPECT_EQ(j.pass, c.pass) << c.name;
    EXPECT_DOUBLE_EQ(j.value, c.value) << c.name;
    EXPECT_EQ(j.year, c.year) << c.name;
    EXPECT_EQ(j.runs, 20) << c.name;
  }
  Criterion crit;
  crit.first = 1;
  crit.last = 1;
  EXPECT_THROW(judge(crit, {row(1, 1, 0, 0)}, 1), Fatal);  // no bootstrap run to count
}

// P(Fbar > FMSY) is judged as a risk is: at most the probability in every year, the worst
// year named; runs without a number and run 0 are not counted, and only Fbar above FMSY is.
TEST(Judge, FbarAboveFmsyIsCountedFromTheFbarTable) {
  report::ClassTable t;
  t.width = 3;  // years 1..3
  t.scenarios = 2;
  t.runs = 6;   // run 0 and five bootstrap runs
  const double nan = std::nan("");
  t.data = {
      // scenario 1, a run a line: run 0 far above (not counted), then runs 1-5
      0.9, 0.9, 0.9,    //
      0.3, 0.2, 0.31,   //
      0.25, 0.3, 0.1,   // 0.25 is not above 0.25
      0.1, 0.2, 0.3,    //
      nan, 0.4, 0.26,   // no number in year 1: four runs counted there
      0.1, 0.1, 0.1,    //
      // scenario 2: every bootstrap run above
      0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  const std::vector<YearCount> c = fbar_counts(t, 1, 2, 3, 0.25);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].year, 2);
  EXPECT_EQ(c[0].p.hits, 2);
  EXPECT_EQ(c[0].p.used, 5);
  EXPECT_EQ(c[1].p.hits, 3);
  EXPECT_EQ(c[1].p.used, 5);
  Criterion crit;
  crit.kind = Criterion::Kind::PStar;
  crit.level = 0.25;
  crit.first = 2;
  crit.last = 3;
  crit.prob = 0.6;  // 3 of 5 is exactly 60%
  Judgement j = judge(crit, c);
  EXPECT_TRUE(j.pass);
  EXPECT_DOUBLE_EQ(j.value, 0.6);
  EXPECT_EQ(j.year, 3);
  crit.prob = 0.5;
  EXPECT_FALSE(judge(crit, c).pass);
  const std::vector<YearCount> year1 = fbar_counts(t, 1, 1, 1, 0.25);
  EXPECT_EQ(year1[0].p.used, 4);
  EXPECT_EQ(year1[0].p.hits, 1);
  EXPECT_EQ(fbar_counts(t, 2, 1, 3, 0.25)[2].p.hits, 5);
  EXPECT_EQ(measure_text(crit), "P(Fbar > FMSY)");
}

// A step function of the value stands for the program: passes up to `threshold`.
struct Step {
  double threshold;
  int calls = 0;
  std::vector<TrialResult> operator()(const std::vector<double>& values, int) {
    ++calls;
    std::vector<TrialResult> out;
    for (double v : values) {
      TrialResult r;
      r.judged.pass = v <= threshold;
      r.judged.value = r.judged.pass ? 0.0 : 0.5;
      r.judged.year = 1;
      r.yield = std::isinf(v) ? 250.0 : v;  // the F cap alone takes 250
      out.push_back(r);
    }
    return out;
  }
};

TEST(RunSearch, SettlesWithinThePrecisionAroundTheStep) {
  struct Case {
    Vary vary;
    double threshold, precision;
    int per_run;
  };
  const Case cases[] = {
      {Vary::Catch, 109.05, 0.01, 4}, {Vary::Catch, 0.37, 0.01, 4},   {Vary::Catch, 3.1e4, 0.001, 6},
      {Vary::Catch, 12.0, 0.05, 1},   {Vary::F, 0.2777, 0.01, 4},     {Vary::F, 1.9, 0.01, 2},
      {Vary::F, 0.003, 0.02, 8},
  };
  for (const Case& c : cases) {
    SearchSettings s;
    s.vary = c.vary;
    s.precision = c.precision;
    s.per_run = c.per_run;
    Step step{c.threshold};
    std::ostringstream progress;
    const SearchResult r = run_search(
        s, Criterion{}, [&](const std::vector<double>& v, int n) { return step(v, n); }, progress,
        [](int) { return std::string("Y"); });
    const std::string label = std::to_string(c.threshold);
    ASSERT_EQ(r.outcome, Outcome::Found) << label;
    EXPECT_LE(r.found.value, c.threshold) << label;
    EXPECT_GT(r.next.value, c.threshold) << label;
    EXPECT_LE(r.next.value - r.found.value, c.precision * r.found.value) << label;
    EXPECT_EQ(step.calls, r.program_runs);
    EXPECT_LE(r.program_runs, 15) << label;
    for (const Trial& t : r.trials) EXPECT_LE(t.value, c.vary == Vary::F ? 2.0 : kCapOnly);
    EXPECT_NE(progress.str().find("bracket: "), std::string::npos);
  }
}

TEST(RunSearch, ZeroFailingOrTheCapPassingEndsTheFirstProgramRun) {
  struct Case {
    Vary vary;
    double threshold;
    Outcome outcome;
    double value;
  };
  const Case cases[] = {
      {Vary::Catch, -1.0, Outcome::NotAttainable, 0.0},
      {Vary::F, -1.0, Outcome::NotAttainable, 0.0},
      {Vary::Catch, kCapOnly, Outcome::NeverBinds, kCapOnly},
      {Vary::F, 2.0, Outcome::NeverBinds, 2.0},
  };
  for (const Case& c : cases) {
    SearchSettings s;
    s.vary = c.vary;
    Step step{c.threshold};
    std::ostringstream progress;
    const SearchResult r = run_search(
        s, Criterion{}, [&](const std::vector<double>& v, int n) { return step(v, n); }, progress,
        [](int) { return std::string("Y"); });
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.found.value, c.value);
    EXPECT_EQ(r.program_runs, 1);
  }
}

TEST(RunSearch, OnlyZeroPassingGivesZero) {
  SearchSettings s;
  Step step{0.0};
  std::ostringstream progress;
  const SearchResult r = run_search(
      s, Criterion{}, [&](const std::vector<double>& v, int n) { return step(v, n); }, progress,
      [](int) { return std::string("Y"); });
  ASSERT_EQ(r.outcome, Outcome::Found);
  EXPECT_EQ(r.found.value, 0.0);
  EXPECT_GT(r.next.value, 0.0);
  EXPECT_LE(r.next.value, s.precision * 250.0 / 100.0);  // tiny against the catch at the cap
}

TEST(NextValues, LieStrictlyInsideTheBracketInOrder) {
  const double brackets[][2] = {{0, kCapOnly}, {3, kCapOnly}, {0, 80}, {1, 1000}, {100, 101}, {0.4405, 0.4414}};
  for (const auto& b : brackets)
    for (int k : {1, 3, 4, 10}) {
      const auto v = next_values(b[0], b[1], k, 50.0, 0.01);
      ASSERT_FALSE(v.empty()) << b[0] << " " << b[1];
      EXPECT_LE(static_cast<int>(v.size()), k);
      for (std::size_t i = 0; i < v.size(); ++i) {
        EXPECT_GT(v[i], b[0]);
        EXPECT_LT(v[i], b[1]);
        if (i > 0) {
          EXPECT_GT(v[i], v[i - 1]);
        }
      }
    }
  // Values read well: 4 significant digits at a precision of 1%.
  EXPECT_EQ(value_text(next_values(1, 1.5, 1, 1, 0.01)[0]), "1.25");
  EXPECT_EQ(value_text(next_values(1, 1.1, 2, 1, 0.01)[0]), "1.033");
}

TEST(TrialAnswers, RepeatTheWordAnswerForEveryRunOfEveryScenario) {
  // The control-file name comes first whatever the user's first line says.
  EXPECT_EQ(trial_answers({}, "a.ctl", 3, 2), "'a.ctl'\n");
  EXPECT_EQ(trial_answers({"old.ctl", "1990 2000"}, "a.ctl", 3, 2), "'a.ctl'\n1990 2000\n");
  // The yes/no question comes in every run of every scenario: 3 runs x 2 scenarios more.
  EXPECT_EQ(trial_answers({"a.ctl", "-1 -1", "yes", "yes"}, "a.ctl", 3, 2),
            "'a.ctl'\n-1 -1\nyes\nyes\nyes\nyes\nyes\nyes\nyes\nyes\n");
  // An answer that stops the program is not repeated.
  EXPECT_EQ(trial_answers({"a.ctl", "no"}, "a.ctl", 3, 2), "'a.ctl'\nno\n");
  EXPECT_EQ(trial_answers({"a.ctl"}, "it's.ctl", 1, 1), "\"it's.ctl\"\n");
}

TEST(ScenarioText, ChangesOnlyTheVariedFleetFromTheFirstVariedYear) {
  RunFolder run;
  run.n_box = 2;
  run.gears = {2, 1};
  run.last_assessment = 10;
  run.years = 13;  // three projection years
  run.quota = {std::vector<std::vector<double>>{{1, 2, 3}, {4, 5, 6}}, {{7, 8, 9}}};
  run.fmax = {std::vector<std::vector<double>>{{-0.9, -0.9, -0.9}, {0.1, 0.2, 0.3}}, {{-999, -999, -999}}};
  VariedFleet varied;
  varied.box = 1;
  varied.fleet = 2;
  varied.from = 2;
  varied.f_cap = 1.5;
  EXPECT_EQ(scenario_text(run, varied, {12.5, kCapOnly}, {"head"}),
            "# head\n2\n"
            "# scenario 1: catch 12.5\n1 1 1 2 3\n1 2 4 12.5 12.5\n2 1 7 8 9\n0\n"
            "1 1 -0.9 -0.9 -0.9\n1 2 0.1 1.5 1.5\n2 1 -999 -999 -999\n-1\n"
            "# scenario 2: catch F cap only\n1 1 1 2 3\n1 2 4 1E+15 1E+15\n2 1 7 8 9\n0\n"
            "1 1 -0.9 -0.9 -0.9\n1 2 0.1 1.5 1.5\n2 1 -999 -999 -999\n-1\n");
  varied.vary = Vary::F;
  varied.box = 2;
  varied.fleet = 1;
  varied.from = 1;
  EXPECT_EQ(scenario_text(run, varied, {0.25}, {}),
            "1\n# scenario 1: F 0.25\n1 1 1 2 3\n1 2 4 5 6\n2 1 1E+15 1E+15 1E+15\n0\n"
            "1 1 -0.9 -0.9 -0.9\n1 2 0.1 0.2 0.3\n2 1 0.25 0.25 0.25\n-1\n");
}

}  // namespace
}  // namespace hake::search
