// The projection base of a run: recruitment override, partial F, projection selectivities and
// current F, sel.OUT lines, discard modifications, plus-group age and the progress lines.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "dynamics/dyn_fixture.hpp"
#include "dynamics/weights.hpp"
#include "fixtures/scratch_dir.hpp"
#include "inputs/getdata.hpp"
#include "inputs/projection_base.hpp"
#include "support/fatal.hpp"

namespace hake {
namespace {

using testing::DynContext;
using testing::ToyRun;

constexpr int kLastData = 8;
constexpr double kM = 0.2;

// Catch equation written out separately from the code under test, so it can check solved F values.
// F + M must not be 0. For F = 0.1, M = 0.2, N = 1000 it gives 1000 / 3 * (1 - exp(-0.3)) = 86.4.
double baranov(double F, double M, double N) { return F / (F + M) * N * (1.0 - std::exp(-(F + M))); }

// A one- or two-box history consistent with itself: constant recruitment, F = 0.1 a split evenly
// among the fleets, catches from the catch equation, all landed, selectivity modifiers 1.
class BaseRun : public ::testing::Test {
 protected:
  explicit BaseRun(int boxes = 1, int gears = 1) : d(ToyRun{boxes, 1, 5, kLastData, 10, gears, 4}) {
    Cntrl& c = cn();
    c.weight_type = 1;
    // At or above the plus age of 5, so starting_plus_group_age takes 7 as given; tests of the
    // growth curves set it to 0 first.
    c.age_plus(1) = c.age_plus(2) = 7;
    for (int b = 1; b <= boxes; ++b) {
      c.sr_type(b) = 1;
      // Rows 2 and 3 are the Beverton-Holt parameters, row 4 is sigma, row 5 is rho and row 6 is
      // the last residual. The override tests rely on rho * residual = 0.5 * 0.2 = 0.1.
      st().sr(2, b) = 2000.0;
      st().sr(3, b) = 1.0;
      st().sr(4, b) = 0.5;
      st().sr(5, b) = 0.5;
      st().sr(6, b) = 0.2;
      st().plusage(b) = 7.0;
      for (int a = 1; a <= 5; ++a) {
        c.maturity(b, a) = a >= 3 ? 1.0 : 0.0;
        st().m(b, a) = kM;
        for (int g = 1; g <= gears; ++g) st().sel_mod(b, g, a) = 1.0;
      }
      // Years must ascend in the outer loop, because each number at age is taken from the previous
      // age one year earlier. Year 1 has 1000 at every age; later, age 2 has 1000 * exp(-0.3) =
      // 740.8 and age 3 has 1000 * exp(-0.7) = 496.6. Age 5 does not accumulate older fish.
      for (int y = 1; y <= kLastData; ++y)
        for (int a = 1; a <= 5; ++a) {
          const double F = 0.1 * a;
          st().f(b, a, y) = F;
          st().n(b, a, y) = (a == 1 || y == 1) ? 1000.0 : st().n(b, a - 1, y - 1) * std::exp(-kM - 0.1 * (a - 1));
          st().c(b, a, y) = baranov(F, kM, st().n(b, a, y));
          for (int g = 0; g <= gears; ++g) {
            st().w(b, g, a, y) = 0.5 * a;
            st().landed_fraction(b, g, a, y) = 1.0;
          }
          // The fleet catches must add up to the total catch, since a fleet's partial F is its
          // share of the catch times the total F.
          for (int g = 1; g <= gears; ++g) st().cp(b, g, a, y) = st().c(b, a, y) / gears;
        }
    }
  }
  Cntrl& cn() { return d.ctx.cntrl; }
  Statistics& st() { return d.ctx.stats; }
  DynContext d;
};

class BaseRunTwoSexes : public BaseRun {
 protected:
  BaseRunTwoSexes() : BaseRun(2, 1) {
    // With sr_box 3 the two boxes are the sexes of one stock rather than two areas, which is what
    // makes them share current F and scale.
    cn().sr_box = 3;
    cn().sex_fraction(1) = cn().sex_fraction(2) = 0.5;
  }
};

class BaseRunTwoFleets : public BaseRun {
 protected:
  BaseRunTwoFleets() : BaseRun(1, 2) {}
};

TEST_F(BaseRun, OneFleetPartialFIsTheTotalF) {
  partial_f(d.ctx);
  for (int y = 1; y <= kLastData; ++y) {
    for (int a = 1; a <= 5; ++a) EXPECT_DOUBLE_EQ(st().fp(1, 1, a, y), st().f(1, a, y));
    EXPECT_DOUBLE_EQ(st().f100(1, y), 0.5);
  }
}

// Every ordered comparison with not-a-number is false, so a maximum seeded from age 1 could never
// move off it. The 0.5 expected here is the F of age 5.
TEST_F(BaseRun, PartialFMaximumSkipsNotANumber) {
  st().f(1, 1, 3) = std::numeric_limits<double>::quiet_NaN();  // first age: the running max
  partial_f(d.ctx);
  EXPECT_DOUBLE_EQ(st().f100(1, 3), 0.5);
}

// Without selectivity years the modifiers themselves become the selectivities. The leading 0.0 in
// mods only fills index 0, as ages start at 1. With a single fleet, fleet 0 is 0.5 * mods / 0.5,
// the same curve again.
TEST_F(BaseRun, OneFleetWithoutSelectivityYears) {
  cn().sel_type(1) = 0;
  const double mods[] = {0.0, 0.2, 0.6, 1.0, 0.8, 0.8};
  for (int a = 1; a <= 5; ++a) st().sel_mod(1, 1, a) = mods[a];
  partial_f(d.ctx);
  projection_selectivities(d.ctx, 2, 1);
  EXPECT_DOUBLE_EQ(st().f_current(2, 1, 1), 0.5);  // largest fp of the last year
  for (int a = 1; a <= 5; ++a) {
    EXPECT_EQ(st().selectivity(1, 1, a), mods[a]);
    EXPECT_DOUBLE_EQ(st().selectivity(1, 0, a), mods[a]);  // weighted by current F, scaled to 1
  }
}

// F does not vary between years 5 and 7, so their mean is 0.1 a; dividing by the maximum, 0.5 at
// age 5, gives 0.2 a. The modifiers of 1 leave that unchanged.
TEST_F(BaseRun, OneFleetWithSelectivityYears) {
  cn().sel_type(1) = 5;
  cn().sel_type(2) = 7;
  partial_f(d.ctx);
  projection_selectivities(d.ctx, 1, 1);
  EXPECT_DOUBLE_EQ(st().f_current(1, 1, 1), 0.5);
  for (int a = 1; a <= 5; ++a) {
    EXPECT_NEAR(st().selectivity(1, 1, a), 0.2 * a, 1e-15);
    EXPECT_NEAR(st().selectivity(1, 0, a), 0.2 * a, 1e-15);
  }
}

TEST_F(BaseRun, SelectivityYearWithoutFishingPullsDownByExpMinusTenThirds) {
  cn().sel_type(1) = 5;
  cn().sel_type(2) = 7;
  for (int a = 1; a <= 5; ++a)
    for (int y = 5; y <= 7; ++y) st().f(1, a, y) = 0.5;
  // The years are averaged in logarithms, and a zero F enters as -10 instead of minus infinity.
  // One unfished year in three therefore lowers age 2 to about 0.045 after scaling, not to 0.
  st().f(1, 2, 6) = 0.0;
  partial_f(d.ctx);
  projection_selectivities(d.ctx, 1, 1);
  EXPECT_DOUBLE_EQ(st().f_current(1, 1, 1), 0.5);
  // Before scaling: exp((ln 0.5 - 10 + ln 0.5) / 3) against 0.5 at the other ages.
  EXPECT_NEAR(st().selectivity(1, 1, 2), std::pow(0.5, -1.0 / 3.0) * 0.035673993347252395, 1e-14);
  EXPECT_NEAR(st().selectivity(1, 1, 3), 1.0, 1e-15);
}

// Fleet 1 still has its modifiers of 1 and a maximum of 1. Fleet 0 is the sum weighted by current
// F, and with every weight 0 it has nothing to scale by, so the message names fleet 0.
TEST_F(BaseRun, ZeroDivisorStops) {
  cn().sel_type(1) = 0;
  for (int a = 1; a <= 5; ++a) st().f(1, a, kLastData) = 0.0;  // no current F at all
  partial_f(d.ctx);
  try {
    projection_selectivities(d.ctx, 1, 1);
    FAIL() << "no stop";
  } catch (const Fatal& e) {
    ASSERT_EQ(e.lines().size(), 1u);
    EXPECT_EQ(e.lines()[0],
              "ERROR: Cannot scale the projection selectivities of box 1, fleet 0: their largest value is 0");
  }
}

TEST_F(BaseRunTwoSexes, SexesShareTheLargerCurrentFAndOneScale) {
  cn().sel_type(1) = 5;
  cn().sel_type(2) = 7;
  for (int a = 1; a <= 5; ++a)
    for (int y = 5; y <= 7; ++y) st().f(2, a, y) = 0.08 * a;  // sex 2 fished less
  // Sex 2 peaks at 0.08 * 5 = 0.4 in the selectivity years. Divided by sex 1's 0.5 rather than its
  // own 0.4, it tops out at 0.8, which keeps the difference in fishing between the sexes.
  partial_f(d.ctx);
  projection_selectivities(d.ctx, 1, 1);
  EXPECT_DOUBLE_EQ(st().f_current(1, 1, 1), 0.5);
  EXPECT_DOUBLE_EQ(st().f_current(1, 2, 1), 0.5);
  for (int a = 1; a <= 5; ++a) {
    EXPECT_NEAR(st().selectivity(1, 1, a), 0.2 * a, 1e-15);
    EXPECT_NEAR(st().selectivity(2, 1, a), 0.16 * a, 1e-15);  // divided by sex 1's maximum
  }
}

TEST_F(BaseRunTwoFleets, FleetZeroIsTheCurrentFWeightedSumScaledToOne) {
  cn().sel_type(1) = 0;
  for (int a = 1; a <= 5; ++a) {
    st().sel_mod(1, 1, a) = a <= 2 ? 1.0 : 0.0;
    st().sel_mod(1, 2, a) = a <= 2 ? 0.0 : 1.0;
    st().cp(1, 1, a, kLastData) = 0.25 * st().c(1, a, kLastData);  // fleet 2 takes the rest
    st().cp(1, 2, a, kLastData) = 0.75 * st().c(1, a, kLastData);
  }
  // The catch shares split the last year's largest F of 0.5 into 0.125 and 0.375. Each age is
  // selected by one fleet only, so the weighted sum is 0.125 at ages 1 and 2 and 0.375 above;
  // scaling by 0.375 gives 1/3 and 1.
  partial_f(d.ctx);
  projection_selectivities(d.ctx, 1, 1);
  EXPECT_NEAR(st().f_current(1, 1, 1), 0.125, 1e-15);
  EXPECT_NEAR(st().f_current(1, 1, 2), 0.375, 1e-15);
  for (int a = 1; a <= 5; ++a) EXPECT_NEAR(st().selectivity(1, 0, a), a <= 2 ? 1.0 / 3.0 : 1.0, 1e-15);
}

TEST_F(BaseRun, DiscardModifications) {
  struct Case {
    const char* what;
    int first_sel_year;
    double landed[3];  // years 5, 6, 7 (7 also the last year)
    double expected;
  };
  // The modification is a geometric mean over the selectivity years. In the second case the year
  // with nothing landed enters as 1, giving (0.5 * 1 * 0.5)^(1/3) = 0.63, where a plain zero would
  // have wiped out the whole product.
  const Case cases[] = {
      {"nothing discarded, selectivity years", 5, {1.0, 1.0, 1.0}, 1.0},
      {"nothing landed in one of three years counts as 1", 5, {0.5, 0.0, 0.5}, std::pow(0.5, 2.0 / 3.0)},
      {"no selectivity years: last year", 0, {0.1, 0.2, 0.7}, 0.7},
  };
  for (const Case& c : cases) {
    DynContext e(ToyRun{1, 1, 5, 7, 9, 1, 2});
    e.ctx.cntrl.sel_type(1) = c.first_sel_year;
    e.ctx.cntrl.sel_type(2) = 7;
    for (int g = 0; g <= 1; ++g)
      for (int a = 1; a <= 5; ++a) {
        for (int y = 1; y <= 7; ++y) {
          e.ctx.stats.landed_fraction(1, g, a, y) = y >= 5 ? c.landed[y - 5] : 1.0;
          e.ctx.stats.fp(1, 1, a, y) = 0.4;
        }
      }
    // This call also changes fp in place, so a fresh context per case keeps one case's reduced F
    // out of the next. Counting a zero as 1 applies to the mean only: in the second case, fp of
    // year 6 becomes 0.4 * 0 = 0.
    discard_modifications(e.ctx);
    for (int g = 0; g <= 1; ++g)
      for (int a = 1; a <= 5; ++a) EXPECT_NEAR(e.ctx.stats.discard_mod(1, g, a), c.expected, 1e-15) << c.what;
    // The assessment years keep only the landed part of each fleet's F.
    EXPECT_NEAR(e.ctx.stats.fp(1, 1, 3, 6), 0.4 * c.landed[1], 1e-15) << c.what;
  }
}

TEST(PlusGroupAgeFromCurve, CutToWholeYearsBeforeTheMonthIsTakenOff) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double t, p7;
    int plus;
    double expected;
  };
  // In the first case 10.9 is cut to 10, six months bring it to 9.5, and the result is 9; taking
  // the month off first would give 10.4 and then 10. The plus age is the lower bound, and it also
  // stands in when the curve yields not-a-number.
  const Case cases[] = {
      {10.9, 6.0, 8, 9.0}, {10.9, 0.0, 8, 10.0}, {10.9, 6.0, 12, 12.0}, {nan, 6.0, 8, 8.0}, {3.2, 6.0, 8, 8.0},
  };
  for (const Case& c : cases) EXPECT_EQ(plus_group_age_from_curve(c.t, c.p7, c.plus), c.expected) << c.t;
}

TEST_F(BaseRun, StartingPlusGroupAge) {
  // User value at or above the plus age: used unchanged.
  cn().age_plus(1) = 5;
  starting_plus_group_age(d.ctx);
  EXPECT_EQ(st().plusage(1), 5.0);

  // A user value below the plus age makes the age come from inverting the growth curve at the last
  // data year's weight of the plus group.
  cn().age_plus(1) = 0;
  Growth& gr = cn().growth(1, 1);
  // Gompertz reaching the plus group's weight at t = 10.9; month 6.
  gr.type = 2;
  gr.p = {0.0, 3.0, 0.6, 0.5, 0.0, 0.0, 0.0, 6.0};
  // Setting the weight from age 10.9 keeps the inverted age well away from a whole number, so
  // rounding in the inversion cannot change the cut to 10.
  st().w(1, 1, 5, kLastData) = 3.0 * std::exp(-std::exp(-0.6 * (10.9 - 0.5)));
  starting_plus_group_age(d.ctx);
  EXPECT_EQ(st().plusage(1), 9.0);

  // Generalised von Bertalanffy (p4 = 0.5) reaching it at 10.9, month 0.
  gr.type = 1;
  gr.p = {0.0, 80.0, 0.3, -0.2, 0.5, 0.01, 3.0, 0.0};
  st().w(1, 1, 5, kLastData) = growth_weight(gr, 10.9, 0.0);
  starting_plus_group_age(d.ctx);
  EXPECT_EQ(st().plusage(1), 10.0);

  gr.type = 0;  // nothing to invert: the plus age
  // A starting value of 3 that differs from the expected 5 shows that the call really writes the
  // result.
  st().plusage(1) = 3.0;
  starting_plus_group_age(d.ctx);
  EXPECT_EQ(st().plusage(1), 5.0);
}

TEST_F(BaseRun, PatchOfOneReplacesTheLastRecruitment) {
  cn().patch = 1;
  // Copies of the values that must survive are taken before the call, which works in place on the
  // same arrays.
  std::vector<double> before;
  for (int a = 2; a <= 5; ++a) before.push_back(st().n(1, a, kLastData));
  const double f_before = st().f(1, 2, kLastData);
  override_recruitments(d.ctx, 1);

  // Beverton-Holt from the spawning stock of year 7 (ages 3..5 mature, weights 0.5 a).
  double S = 0.0;
  // Numbers times weight are divided by 1000 to reach the units of sr row 3. With 496.6, 301.2 and
  // 165.3 fish at ages 3 to 5, S is about 1.7605 and R about 1275.5, against 1000 before the
  // override.
  for (int a = 3; a <= 5; ++a) S += st().n(1, a, 7) * 0.5 * a / 1000.0;
  const double R = 2000.0 * S / (S + 1.0);
  EXPECT_NEAR(st().n(1, 1, kLastData), R, 1e-9);
  // Its F is re-solved from the observed catch; no later year is recomputed.
  const double F = st().f(1, 1, kLastData);
  EXPECT_NEAR(baranov(F, kM, R), st().c(1, 1, kLastData), 1e-6);
  for (int a = 2; a <= 5; ++a) EXPECT_EQ(st().n(1, a, kLastData), before[static_cast<std::size_t>(a - 2)]);
  EXPECT_EQ(st().f(1, 2, kLastData), f_before);
  // Text input: the residual row of the year holds rho times the last residual.
  EXPECT_DOUBLE_EQ(st().sr(kLastData + 5, 1), 0.5 * 0.2);
}

// Run 1 must ignore the draws even though all of them are 1.0; run 2 on the same history must use
// them, so the two recruitments differ by a known factor.
TEST_F(BaseRun, DeterministicOverrideNeverDraws) {
  cn().patch = 1;
  for (int r = 1; r <= 4; ++r)
    for (int y = 1; y <= 10; ++y) st().u(r, 1, y) = 1.0;
  override_recruitments(d.ctx, 1);
  const double deterministic = st().n(1, 1, kLastData);

  DynContext other(ToyRun{1, 1, 5, kLastData, 10, 1, 4});
  // Same history, bootstrap run 2: the recruitment takes exp(rho eps + sigma u).
  other.ctx.cntrl = cn();
  // These arrays already hold run 1's override, but with patch 1 that replaced year 8's recruits
  // and their F. The spawning stock of year 7 is the same, so both runs start from the same curve
  // value.
  other.ctx.stats.n = st().n;
  other.ctx.stats.f = st().f;
  other.ctx.stats.c = st().c;
  other.ctx.stats.m = st().m;
  other.ctx.stats.w = st().w;
  other.ctx.stats.sr = st().sr;
  other.ctx.stats.u = st().u;
  override_recruitments(other.ctx, 2);
  // eps = rho * 0.2 + sigma * u = 0.1 + 0.5; the catch needs no raise here.
  EXPECT_NEAR(other.ctx.stats.n(1, 1, kLastData), deterministic * std::exp(0.6), 1e-6);
}

TEST_F(BaseRun, ShortfallRaisesTheRecruitmentUntilTheCatchCanBeTaken) {
  cn().patch = 2;
  cn().sr_type(1) = 0;
  // Relation type 0 uses row 2 as a constant recruitment. The catch at age 1 alone is about 86
  // fish, more than the 50 recruits, so no F could take it until the recruitment is raised.
  st().sr(2, 1) = 50.0;  // far too few recruits for the catches of the cohort
  override_recruitments(d.ctx, 1);
  const int y0 = kLastData - 1;
  // The cohort of y0 now yields its catches at ages 1 and 2 with F at most 3.
  for (int k = 0; k <= 1; ++k) {
    const int a = 1 + k, y = y0 + k;
    const double F = st().f(1, a, y);
    EXPECT_LE(F, 3.0);
    EXPECT_GE(baranov(F, kM, st().n(1, a, y)), st().c(1, a, y) - 0.0011) << "age " << a;
  }
  EXPECT_GT(st().n(1, 1, y0), 50.0);
  // Age 2 must follow from the raised recruitment and its re-solved F; numbers left over from
  // before the raise would fail here.
  EXPECT_NEAR(st().n(1, 2, kLastData), st().n(1, 1, y0) * std::exp(-kM - st().f(1, 1, y0)), 1e-9);
  EXPECT_EQ(d.console(), "");
}

class BaseRunTwoBoxes : public BaseRun {
 protected:
  BaseRunTwoBoxes() : BaseRun(2, 1) {}
};

TEST_F(BaseRunTwoBoxes, ShortfallInOneAreaRaisesBothStocksWithMovers) {
  cn().patch = 2;
  for (int b = 1; b <= 2; ++b) {
    cn().sr_type(b) = 0;
    st().sr(2, b) = 40.0;
  }
  for (int a = 1; a <= 5; ++a) st().t(1, a) = 0.5;  // half of stock 1 fishes in area 2
  override_recruitments(d.ctx, 1);
  // Follows each overridden cohort down its diagonal: the one of year 7 at ages 1 and 2, the one
  // of year 8 at age 1 only.
  for (int y0 = kLastData - 1; y0 <= kLastData; ++y0)
    for (int y = y0; y <= kLastData; ++y) {
      const int a = 1 + (y - y0);
      for (int b = 1; b <= 2; ++b) {
        const int o = 3 - b;
        // Fish available in area b are the stock's own stayers plus the movers from the other box,
        // so a catch shortfall in one area depends on both recruitments.
        const double present = (1.0 - st().t(b, a)) * st().n(b, a, y) + st().t(o, a) * st().n(o, a, y);
        const double F = st().f(b, a, y);
        EXPECT_LE(F, 3.0);
        EXPECT_GE(baranov(F, kM, present), st().c(b, a, y) - 0.0011) << "box " << b << " age " << a << " year " << y;
      }
    }
  // Diffusion of the cohort of the first overridden year into its second year.
  const int y0 = kLastData - 1;
  // The fish in area 2 share its F and survivors remain there: half of stock 1 plus all of stock 2
  // become stock 2 at age 2.
  EXPECT_NEAR(st().n(2, 2, kLastData),
              std::exp(-kM - st().f(2, 1, y0)) * (st().n(1, 1, y0) * 0.5 + st().n(2, 1, y0)), 1e-9);
  EXPECT_GT(st().n(1, 1, y0), 40.0);
  EXPECT_GT(st().n(2, 1, y0), 40.0);
}

TEST_F(BaseRun, PatchTooLongStops) {
  struct Case {
    int patch, first_age, last_data;
    const char* text;
  };
  // Two limits apply. The plus group allows 5 - 1 = 4 cohorts; recruits of age 1 were spawned a
  // year earlier, so four data years allow 3. A patch of 8 with eight data years breaks both
  // limits, and the plus group is the one reported.
  const Case cases[] = {
      {5, 1, 8, "ERROR: Cannot over-ride the last 5 recruitments: their cohorts would reach the plus group of box 1 (at most 4 allowed)"},
      {8, 1, 8, "ERROR: Cannot over-ride the last 8 recruitments: their cohorts would reach the plus group of box 1 (at most 4 allowed)"},
      {4, 1, 4, "ERROR: Cannot over-ride the last 4 recruitments: their spawning years would fall before the first assessment year (at most 3 allowed)"},
  };
  for (const Case& c : cases) {
    DynContext e(ToyRun{1, c.first_age, 5, c.last_data, c.last_data + 2, 1, 2});
    e.ctx.cntrl.patch = c.patch;
    try {
      override_recruitments(e.ctx, 1);
      ADD_FAILURE() << "no stop for patch " << c.patch;
    } catch (const Fatal& f) {
      ASSERT_EQ(f.lines().size(), 1u);
      EXPECT_EQ(f.lines()[0], c.text);
    }
  }
}

class SelFile : public BaseRunTwoFleets {
 protected:
  SelFile() { d.ctx.files.sel.open(scratch.dir() / "sel.OUT"); }
  std::vector<std::string> lines() {
    // The stream stays open, so its buffer has to reach the disk before the file is read back
    // separately.
    d.ctx.files.sel.flush();
    std::istringstream in(scratch.read("sel.OUT"));
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  testing::ScratchDir scratch{"sel"};
};

TEST_F(SelFile, LinesOfScenarioOneOnly) {
  cn().sel_type(1) = 0;
  const double mods[] = {0.0, 0.5, 1.0, 1.0, 0.25, 0.125};
  // Equal modifiers in both fleets make the weighted fleet 0 the same curve once scaled, so every
  // line of the file should be identical.
  for (int a = 1; a <= 5; ++a) st().sel_mod(1, 1, a) = st().sel_mod(1, 2, a) = mods[a];
  partial_f(d.ctx);
  projection_selectivities(d.ctx, 1, 1);
  projection_selectivities(d.ctx, 2, 1);
  projection_selectivities(d.ctx, 1, 2);
  // The calls are run 1 and run 2 of scenario 1, then run 1 of scenario 2. The first two write
  // three lines each and the last writes none, hence six.
  const std::vector<std::string> got = lines();
  const std::string line = " 0.5 1 1 0.25 0.125";
  EXPECT_EQ(got, std::vector<std::string>(6, line));  // (fleets + 1) lines per run, scenario 1
}

// The override line appears because patch is 1 and the partial F line because there are two
// fleets; the next test has neither and loses both lines.
TEST_F(BaseRunTwoFleets, ProgressLinesAndTheFirstProjectionYear) {
  cn().patch = 1;
  cn().sel_type(1) = 0;
  projection_base(d.ctx, 1, 1);
  EXPECT_EQ(d.console(),
            " OVER-RIDING LAST RECRUITMENTS AND RECOMPUTING SUBSEQUENT Ns AND Fs\n"
            " COMPUTING THE PARTIAL Fs\n"
            " COMPUTING PROJECTION SELECTIVITIES\n"
            " COMPUTING DISCARD MODIFICATIONS\n"
            " COMPUTING HISTORICAL SSB, FISHABLE BIOMASS, ETC...\n"
            " END OF SUBROUTINE GETDATA\n");
  EXPECT_EQ(st().plusage(1) >= 5.0, true);
  // Year 9 is the first year past the data, so positive numbers there show that the base was
  // carried forward into the projection.
  for (int a = 1; a <= 5; ++a) EXPECT_GT(st().n(1, a, kLastData + 1), 0.0) << a;
  for (int y = 1; y <= kLastData; ++y) {
    EXPECT_GT(st().ssb(1, y), 0.0);
    EXPECT_GT(st().sum_yld(1, y), 0.0);
    EXPECT_GT(st().biomass(1, y), 0.0);
  }
}

TEST_F(BaseRun, LaterRunsAndSingleFleetsPrintLess) {
  projection_base(d.ctx, 1, 1);
  EXPECT_EQ(d.console(),
            " COMPUTING PROJECTION SELECTIVITIES\n"
            " COMPUTING DISCARD MODIFICATIONS\n"
            " COMPUTING HISTORICAL SSB, FISHABLE BIOMASS, ETC...\n"
            " END OF SUBROUTINE GETDATA\n");
  DynContext other(ToyRun{1, 1, 5, kLastData, 10, 1, 4});
  other.ctx.cntrl = cn();
  other.ctx.stats.n = st().n;
  other.ctx.stats.f = st().f;
  other.ctx.stats.c = st().c;
  other.ctx.stats.cp = st().cp;
  other.ctx.stats.m = st().m;
  other.ctx.stats.w = st().w;
  other.ctx.stats.sel_mod = st().sel_mod;
  other.ctx.stats.landed_fraction = st().landed_fraction;
  other.ctx.stats.sr = st().sr;
  // Run 2 does the same work on a copied history but must stay silent, so the progress lines are
  // not repeated for each bootstrap run.
  projection_base(other.ctx, 2, 1);
  EXPECT_EQ(other.console(), "");
}

}  // namespace
}  // namespace hake
