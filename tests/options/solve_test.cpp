// The factor search on functions given here, each point rounded to 4 significant digits as the
// tables are: it settles on a point the tables cannot tell from the target, and says which end
// of the range shows a target out of reach.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "options/solve.hpp"

namespace hake::options {
namespace {

double table(double v) {
  if (v == 0.0) return 0.0;
  const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 3.0);
  return std::round(v / unit) * unit;
}

// Fbar linear in the factor, SSB of the year after falling with it, SSB of the advice year
// falling slowly (spawning in mid-year).
Point at(double factor) {
  Point p;
  p.factor = factor;
  p.fbar = table(0.2137 * factor);
  p.ssb = table(1000.0 * std::exp(-0.1 * 0.2137 * factor));
  p.ssb_next = table(1500.0 * std::exp(-0.9 * 0.2137 * factor) + 200.0);
  return p;
}

struct Outcome {
  RowSearch search;
  std::vector<Point> points;
  int rounds = 0;
};

// Drives the search as the tool does: F = 0 and status quo first (status quo as a guide).
Outcome solve(const Goal& g, double cap, int count) {
  Outcome o;
  Point sq = at(1.0);
  sq.exact = false;
  o.points = {sq, at(0.0)};
  for (o.rounds = 0; o.rounds < 30; ++o.rounds) {
    const std::vector<double> next = next_factors(g, o.points, cap, count, o.search);
    if (o.search.state != RowSearch::State::Searching) break;
    EXPECT_FALSE(next.empty());
    if (next.empty()) break;
    for (const double f : next) {
      EXPECT_GE(f, 0.0);
      EXPECT_LE(f, cap);
      o.points.push_back(at(f));
    }
  }
  return o;
}

TEST(OptionsSolve, SettlesEveryKindOfRowToTheTablesPrecision) {
  struct Case {
    std::string name;
    Goal goal;
    int max_rounds;
  };
  const std::vector<Case> cases{
      {"Fbar", {RowKind::FTarget, 0.35, 0.0}, 4},
      {"Fbar at a power of ten", {RowKind::FTarget, 0.1, 0.0}, 4},
      {"SSB next", {RowKind::SsbTarget, 900.0, 0.0}, 6},
      {"MSY approach above Btrigger", {RowKind::MsyApproach, 0.25, 500.0}, 4},
      {"MSY approach below Btrigger", {RowKind::MsyApproach, 0.25, 2000.0}, 6},
  };
  for (const Case& c : cases)
    for (const int count : {1, 3}) {
      const Outcome o = solve(c.goal, 10.0, count);
      ASSERT_EQ(o.search.state, RowSearch::State::Found) << c.name;
      EXPECT_LE(o.rounds, c.max_rounds) << c.name << " per run " << count;
      const Point& p = o.points.at(static_cast<std::size_t>(o.search.best));
      EXPECT_TRUE(p.exact) << c.name;
      switch (c.goal.kind) {
        case RowKind::SsbTarget:
          EXPECT_EQ(p.ssb_next, table(c.goal.target)) << c.name;
          break;
        case RowKind::MsyApproach:
          EXPECT_NEAR(p.fbar, c.goal.target * std::min(1.0, p.ssb / c.goal.btrigger), 1e-4) << c.name;
          break;
        default:
          EXPECT_EQ(p.fbar, table(c.goal.target)) << c.name;
      }
    }
}

TEST(OptionsSolve, ATargetOutOfReachIsReportedWithTheEndThatShowsIt) {
  // SSB at F = 0 is 1700: a level above it needs less than no fishing.
  Outcome high = solve({RowKind::SsbTarget, 1800.0, 0.0}, 10.0, 3);
  EXPECT_EQ(high.search.state, RowSearch::State::BelowZero);
  EXPECT_EQ(high.points.at(static_cast<std::size_t>(high.search.best)).factor, 0.0);
  // SSB never falls below 200 + what the cap leaves.
  Outcome low = solve({RowKind::SsbTarget, 250.0, 0.0}, 10.0, 3);
  EXPECT_EQ(low.search.state, RowSearch::State::AboveCap);
  EXPECT_EQ(low.points.at(static_cast<std::size_t>(low.search.best)).factor, 10.0);
  Outcome f = solve({RowKind::FTarget, 5.0, 0.0}, 10.0, 3);
  EXPECT_EQ(f.search.state, RowSearch::State::AboveCap);
}

}  // namespace
}  // namespace hake::options
