// Tests of the per-recruit objective against closed forms and hand-made life tables: plus-group
// closure, the age-40 cohort of separate boxes, sexes, both mixing models, weights and penalties.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "benchmarks/per_recruit.hpp"
#include "dynamics/weights.hpp"
#include "pr_fixture.hpp"

namespace hake {
namespace {

using testing::PrRun;

constexpr double kBig = 1.0000000331813535e32;

double rel(double expected) { return std::fabs(expected) * 1e-13 + 1e-300; }

TEST(ObjectiveYr, ClosedPlusGroupIsAGeometricSeriesForAnyPlusAge) {
  // Uniform rates: spawning stock per recruit w e^{-Z p7/12}/(1-e^{-Z}), yield per recruit w F/Z.
  struct Case {
    int plus;
    double F;
    double month;
  } cases[] = {{5, 0.0, 0.0}, {10, 0.0, 6.0}, {20, 0.0, 0.0}, {10, 0.3, 0.0}, {3, 0.8, 3.0}};
  for (const Case& c : cases) {
    PrRun run(1, 1, c.plus, 0);
    for (int a = 1; a <= run.last(); ++a) run.set_age(1, a, 1.0, 0.2, 2.0);
    run.ctx.cntrl.growth(1, 0).p[7] = c.month;
    const double x[1] = {c.F};
    const double f = run.eval(x, 1);
    const double Z = c.F + 0.2;
    const double ssb = 2.0 * std::exp(-Z * c.month / 12.0) / (1.0 - std::exp(-Z));
    EXPECT_NEAR(run.sspr(1), ssb, rel(ssb)) << "plus " << c.plus << " F " << c.F;
    EXPECT_NEAR(run.ypr(1), 2.0 * c.F / Z, rel(1.0)) << "plus " << c.plus;
    EXPECT_EQ(f, -run.ypr(1));
    EXPECT_EQ(run.ypr(2), 0.0);
    EXPECT_EQ(run.sspr(2), 0.0);
  }
}

TEST(ObjectiveYr, OneBoxWithPlusAgeTenStopsAtTenWithItsNumbersClosed) {
  PrRun run(1, 1, 10, 0);
  for (int a = 1; a <= run.last(); ++a) run.set_age(1, a, 1.0, 0.2, a);
  const double x[1] = {0.0};
  EXPECT_EQ(run.eval(x, 1), 0.0);
  double expected = 0.0;
  for (int a = 1; a <= 9; ++a) expected += a * std::exp(-0.2 * (a - 1));
  expected += 10.0 * std::exp(-0.2 * 9) / (1.0 - std::exp(-0.2));
  EXPECT_NEAR(run.sspr(1), expected, rel(expected));
  EXPECT_EQ(run.ypr(1), 0.0);
}

TEST(ObjectiveYr, PenaltyOutsideZeroToThree) {
  PrRun run(1, 1, 10, 0);
  for (int a = 1; a <= run.last(); ++a) run.set_age(1, a, 1.0, 0.2, 2.0);
  const double zero[1] = {0.0};
  run.eval(zero, 1);
  const double unfished = run.sspr(1);

  const double below[1] = {-0.5};
  EXPECT_EQ(run.eval(below, 1), 1.25e10);  // evaluated as F = 0
  EXPECT_EQ(run.sspr(1), unfished);
  EXPECT_EQ(run.ypr(1), 0.0);

  const double above[1] = {3.5};
  const double f = run.eval(above, 1);  // evaluated with F = 3.5
  EXPECT_NEAR(run.ypr(1), 2.0 * 3.5 / 3.7, 1e-13);
  EXPECT_EQ(f, -run.ypr(1) + 1.25e10);

  const double nan[1] = {std::nan("")};  // not a number: no fishing, no penalty
  EXPECT_EQ(run.eval(nan, 1), 0.0);
  EXPECT_EQ(run.sspr(1), unfished);

  PrRun two(2, 1, 10, 10);
  const double both[2] = {-1.0, 4.0};
  two.eval(both, 2);
  EXPECT_EQ(two.eval(both, 2), -two.ypr(1) + 2.0e10 + 2.0e10);
}

// Numbers of a cohort followed explicitly from the first age to age 40, with the plus-age rate
// beyond the plus age.
double followed_sum(const std::vector<double>& m_by_age, const std::vector<double>& w_by_age, int plus) {
  double N = 1.0, s = 0.0;
  for (int a = 1; a <= 40; ++a) {
    const int ap = std::min(a, plus);
    s += N * w_by_age[static_cast<std::size_t>(a)];
    N *= std::exp(-m_by_age[static_cast<std::size_t>(ap)]);
  }
  return s;
}

TEST(ObjectiveYr, SeparateBoxesFollowTheCohortToAgeForty) {
  PrRun run(2, 1, 10, 10);
  std::vector<double> m(51, 0.2), w(51, 1.0);
  for (int a = 1; a <= run.last(); ++a) {
    run.set_age(1, a, 1.0, 0.2, 1.0);
    run.set_age(2, a, 1.0, a >= 10 ? 0.5 : 0.2, 1.0);
  }
  const double x[2] = {0.0, 0.0};
  run.eval(x, 2);
  const double box1 = (1.0 - std::exp(-0.2 * 40)) / (1.0 - std::exp(-0.2));
  EXPECT_NEAR(run.sspr(1), box1, rel(box1));
  // Closed at 10 the value would be 1/(1-e^{-0.2}); the explicit sum stops short of it.
  EXPECT_LT(run.sspr(1), 1.0 / (1.0 - std::exp(-0.2)) - 1e-6);
  for (int a = 10; a <= 50; ++a) m[static_cast<std::size_t>(a)] = 0.5;
  const double box2 = followed_sum(m, w, 10);
  EXPECT_NEAR(run.sspr(2), box2, rel(box2));
}

TEST(ObjectiveYr, SeparateBoxesIgnoreAgesBeyondForty) {
  PrRun run(2, 1, 50, 10);
  for (int a = 1; a <= run.last(); ++a) {
    run.set_age(1, a, 1.0, 0.1, (a == 40 || a == 41) ? 1.0 : 0.0);
    run.set_age(2, a, 1.0, 0.1, 1.0);
  }
  const double x[2] = {0.0, 0.0};
  run.eval(x, 2);
  EXPECT_NEAR(run.sspr(1), std::exp(-0.1 * 39), 1e-15);
}

TEST(ObjectiveYr, DiffusionMovesFishAndKeepsTheirTotal) {
  // With equal rates the sum over boxes does not depend on the transfer coefficients; with
  // t(1) = 1 and t(2) = 0 every fish of box 1 is counted in box 2.
  struct Case {
    double t1, t2;
  } cases[] = {{0.0, 0.0}, {0.3, 0.6}, {1.0, 0.0}};
  const double one_box = (1.0 - std::exp(-0.2 * 40)) / (1.0 - std::exp(-0.2));
  for (const Case& c : cases) {
    PrRun run(2, 1, 10, 10, 0, 1);
    for (int a = 1; a <= run.last(); ++a) {
      run.ctx.stats.t(1, a) = c.t1;
      run.ctx.stats.t(2, a) = c.t2;
    }
    const double x[2] = {0.0, 0.0};
    run.eval(x, 2);
    const double total = run.sspr(1) + run.sspr(2);
    EXPECT_NEAR(total, 2.0 * one_box, 1e-12) << c.t1 << " " << c.t2;
    if (c.t1 == 1.0) {
      EXPECT_EQ(run.sspr(1), 0.0);
    }
  }
}

TEST(ObjectiveYr, OverlapFishesAndKillsEachBoxsFishWhereTheyAre) {
  // t(1) = 1: box 1's fish live in box 2 all year, taking its catch fraction and survival.
  PrRun run(2, 1, 10, 10, 0, 2);
  for (int a = 1; a <= run.last(); ++a) {
    run.ctx.stats.t(1, a) = 1.0;
    run.ctx.stats.t(2, a) = 0.0;
  }
  const double x[2] = {0.0, 0.4};
  run.eval(x, 2);
  const double Z2 = 0.6;
  const double sum40 = (1.0 - std::exp(-Z2 * 40)) / (1.0 - std::exp(-Z2));
  const double yield = 0.4 / Z2 * (1.0 - std::exp(-Z2)) * sum40;
  EXPECT_NEAR(run.ypr(1), yield, 1e-13);
  EXPECT_NEAR(run.ypr(2), yield, 1e-13);
  EXPECT_NEAR(run.sspr(1), sum40, 1e-13);

  const double other[2] = {0.5, 0.0};  // box 1's own F does not touch its fish
  run.eval(other, 2);
  EXPECT_EQ(run.ypr(1), 0.0);
}

TEST(ObjectiveYr, SexesAreClosedAtTheirOwnPlusAges) {
  // Sex fractions 0.5/0.5, plus ages 10 and 12: each sex is half of a one-box stock with its
  // plus age, and the single multiplier fishes both.
  auto shape = [](PrRun& r, int b) {
    for (int a = 1; a <= r.last(); ++a) r.set_age(b, a, a < 4 ? 0.5 : 1.0, 0.2 + 0.01 * a, 0.1 * a);
  };
  PrRun sexes(2, 1, 10, 12, 1);
  shape(sexes, 1);
  shape(sexes, 2);
  PrRun ten(1, 1, 10, 0), twelve(1, 1, 12, 0);
  shape(ten, 1);
  shape(twelve, 1);
  const double x[1] = {0.35};
  sexes.eval(x, 1);
  ten.eval(x, 1);
  twelve.eval(x, 1);
  EXPECT_EQ(sexes.sspr(1), 0.5 * ten.sspr(1));
  EXPECT_EQ(sexes.ypr(1), 0.5 * ten.ypr(1));
  EXPECT_EQ(sexes.sspr(2), 0.5 * twelve.sspr(1));
  EXPECT_EQ(sexes.ypr(2), 0.5 * twelve.ypr(1));
}

TEST(ObjectiveYr, YrBoxChoosesTheBoxesInTheObjective) {
  struct Case {
    int yr_box;
    int counted;  // 1, 2, or 0 for both
  } cases[] = {{1, 1}, {2, 2}, {0, 0}, {3, 0}};
  for (const Case& c : cases) {
    PrRun run(2, 1, 10, 10);
    for (int a = 1; a <= run.last(); ++a) run.set_age(2, a, 1.0, 0.3, 2.0);
    run.ctx.cntrl.yr_box = c.yr_box;
    const double x[2] = {0.2, 0.5};
    const double f = run.eval(x, 2);
    const double y1 = run.ypr(1), y2 = run.ypr(2);
    const double expected = c.counted == 1 ? -y1 : c.counted == 2 ? -y2 : -y1 - y2;
    EXPECT_EQ(f, expected) << "yr_box " << c.yr_box;
    if (c.counted == 2) {
      const double moved[2] = {0.9, 0.5};  // box 1's F does not reach box 2 without mixing
      EXPECT_EQ(run.eval(moved, 2), f);
    }
  }
}

TEST(ObjectiveYr, NegativeSumAssignsTheLargeValue) {
  PrRun run(2, 1, 10, 10);
  run.ctx.cntrl.yr_box = 0;
  for (int a = 1; a <= run.last(); ++a) run.set_age(2, a, 1.0, 0.2, -1.0);
  const double x[2] = {0.3, 0.3};
  EXPECT_EQ(run.eval(x, 2), kBig);  // box 2 last: whatever box 1 gave is replaced

  PrRun first(2, 1, 10, 10);
  first.ctx.cntrl.yr_box = 0;
  for (int a = 1; a <= first.last(); ++a) first.set_age(1, a, 1.0, 0.2, -1.0);
  const double f = first.eval(x, 2);
  EXPECT_EQ(f, kBig - first.ypr(2));
  EXPECT_LT(first.ypr(1), 0.0);

  for (int a = 1; a <= first.last(); ++a) first.set_age(2, a, 1.0, 0.2, -1.0);
  EXPECT_EQ(first.eval(x, 2), kBig);  // both negative: still once, not twice
}

TEST(ObjectiveYr, EquilibriumYieldUnderEachRelation) {
  struct Case {
    int sr_type;
    int sr_box;
  } cases[] = {{1, 0}, {2, 0}, {3, 0}, {1, 3}, {2, 1}, {1, 2}};
  for (const Case& c : cases) {
    PrRun run(c.sr_box > 0 ? 2 : 1, 1, 10, 12, c.sr_box);
    Statistics& st = run.ctx.stats;
    run.ctx.cntrl.pr_type = 2;
    run.ctx.cntrl.sr_type(1) = run.ctx.cntrl.sr_type(2) = c.sr_type;
    st.sr(2, 1) = 900.0;
    st.sr(3, 1) = 0.5;
    st.sr(2, 2) = 700.0;
    st.sr(3, 2) = 0.25;
    run.ctx.bench.equilibrium.ssb = {77.0, 77.0};  // left as it was by other relations
    const int nx = 1;
    const double x[1] = {0.25};
    const double f = run.eval(x, nx);
    double expected_f = 0.0;
    for (int b = 1; b <= run.ctx.cntrl.n_box; ++b) {
      double S = run.sspr(b);
      if (c.sr_box == 3) S = run.sspr(1) + run.sspr(2);
      if (c.sr_box == 1 || c.sr_box == 2) S = run.sspr(c.sr_box);
      const double a = st.sr(2, b), be = st.sr(3, b);
      const double ssb = c.sr_type == 1 ? S * a / 1000.0 - be : c.sr_type == 2 ? std::log(S * a / 1000.0) / be : 77.0;
      const Equilibrium& eq = run.result.equilibrium;
      const std::size_t bi = static_cast<std::size_t>(b - 1);
      EXPECT_EQ(eq.ssb[bi], ssb) << c.sr_type << " " << c.sr_box << " box " << b;
      EXPECT_EQ(eq.yield[bi], ssb * run.ypr(b) / S);
      if (b == 1) expected_f -= eq.yield[bi];  // yr_box 1
    }
    EXPECT_EQ(f, expected_f);
  }
}

TEST(ObjectiveYr, WeightsFromGrowthCurvesWithThePlusGroupMeanAge) {
  PrRun run(1, 1, 8, 0);
  Cntrl& c = run.ctx.cntrl;
  c.weight_type = 0;
  Growth gompertz;
  gompertz.type = 2;
  gompertz.p = {0, 3.0, 0.4, 1.5, 1, 1, 1, 0.0};
  Growth vb;
  vb.type = 1;
  vb.p = {0, 80.0, 0.3, -0.5, 1.0, 1e-5, 3.0, 6.0};
  c.growth(1, 0) = gompertz;
  c.growth(1, 1) = vb;
  const double F = 0.3, Z = F + 0.2, e = std::exp(-Z);
  const double x[1] = {F};
  run.eval(x, 1);
  double N = 1.0, ssb = 0.0, yield = 0.0;
  for (int a = 1; a <= 8; ++a) {
    const double extra = a == 8 ? e / (1.0 - e) : 0.0;
    if (a == 8) N /= 1.0 - e;
    ssb += N * growth_weight(gompertz, a + extra, 0.0);
    yield += N * growth_weight(vb, a + 0.5 + extra, 0.0) * (1.0 - e) * F / Z;
    N *= e;
  }
  EXPECT_NEAR(run.sspr(1), ssb, 1e-12 * ssb);
  EXPECT_NEAR(run.ypr(1), yield, 1e-12 * yield);
}

TEST(ObjectiveYr, ObservedWeightsBelowThePlusAgeAndACurveThatKeepsThePreviousWeight) {
  // weight_type 1: observed weights below the plus age, the curve at the plus age; a curve of
  // another type keeps the weight of the age before (9 instead of the observed 10).
  PrRun run(1, 1, 10, 0);
  for (int a = 1; a <= run.last(); ++a) run.set_age(1, a, 1.0, 0.2, a);
  run.ctx.cntrl.weight_type = 1;
  run.ctx.cntrl.growth(1, 0).type = 0;
  run.ctx.cntrl.growth(1, 1).type = 0;
  const double x[1] = {0.0};
  run.eval(x, 1);
  double expected = 0.0;
  for (int a = 1; a <= 9; ++a) expected += a * std::exp(-0.2 * (a - 1));
  expected += 9.0 * std::exp(-0.2 * 9) / (1.0 - std::exp(-0.2));
  EXPECT_NEAR(run.sspr(1), expected, rel(expected));
}

}  // namespace
}  // namespace hake
