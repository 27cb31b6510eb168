// Weights at age under the three weight rules, F at age from the fleets, and the catch solve.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dyn_fixture.hpp"
#include "dynamics/weights.hpp"

namespace hake {
namespace {

using testing::DynContext;
using testing::ToyRun;

// Tests weight and fishing mortality calculations by inverting or recomputing their results
// independently. The Gompertz helpers form a pair: one builds a curve, the other turns a computed
// weight back into an age, so the getwaa() tests can check which age was used rather than compare
// weights. WeightsTest prepares curves, mortalities and a plus-group mean age in one context that
// its tests then alter. The Getf fixture wraps the catch solver and keeps its excess output
// between calls, so a test can see whether it was written.
Growth gompertz(double p1, double p2, double p3, double month) {
  Growth g;
  g.type = 2;
  g.p = {0.0, p1, p2, p3, 0.0, 0.0, 0.0, month};
  return g;
}

// Age at which the Gompertz curve reaches weight w (inverse written independently of the code).
double gompertz_age(const Growth& g, double w) { return g.p[3] - std::log(std::log(g.p[1] / w)) / g.p[2]; }

TEST(GrowthWeight, CurvesAtHandCheckedAges) {
  Growth vb;  // p4 = 1: ordinary von Bertalanffy length, cubed
  vb.type = 1;
  // Slot 0 is padding, as parameters count from 1. At age 5 the length is 100 * (1 - exp(-1)) =
  // 63.21, and 0.01 * 63.21^3 gives about 2525.8.
  vb.p = {0.0, 100.0, 0.2, 0.0, 1.0, 0.01, 3.0, 0.0};
  EXPECT_NEAR(growth_weight(vb, 5.0, -1.0), 2525.804578276471, 1e-9);

  const Growth gz = gompertz(2.0, 0.5, 1.0, 0.0);
  EXPECT_NEAR(growth_weight(gz, 1.0, -1.0), 0.7357588823428847, 1e-15);  // p1 / e at t = p3

  Growth none;
  none.type = 3;
  none.p = vb.p;
  // A type without a formula hands back the third argument. The calls above pass -1 there, so
  // falling through by mistake would show.
  EXPECT_EQ(growth_weight(none, 5.0, 42.5), 42.5);
}

class WeightsTest : public ::testing::Test {
 protected:
  WeightsTest() : d(ToyRun{1, 1, 5, 10, 15, 1, 2}) {
    // Month 6 adds half a year to the age, hence the a + 0.5 and the .5 endings in the tests
    // below.
    for (int g = 0; g <= 1; ++g) cn().growth(1, g) = gompertz(3.0, 0.6, 0.5, 6.0);
    for (int a = 1; a <= 5; ++a) {
      st().m(1, a) = 0.2;
      // Total mortality is 0.3 + 0.2 = 0.5 at every age, which fixes the equilibrium plus-group
      // age expected below.
      for (int y = 1; y <= 16; ++y) st().f(1, a, y) = 0.3;
    }
    st().plusage(1) = 7.0;
  }
  Cntrl& cn() { return d.ctx.cntrl; }
  Statistics& st() { return d.ctx.stats; }
  DynContext d;
};

TEST_F(WeightsTest, GrowthCurveInEveryYear) {
  cn().weight_type = 0;
  getwaa(d.ctx, 4);   // data year
  getwaa(d.ctx, 12);  // projection year
  for (int g = 0; g <= 1; ++g) {
    const Growth& gr = cn().growth(1, g);
    for (int a = 1; a <= 4; ++a) {
      EXPECT_NEAR(gompertz_age(gr, st().w(1, g, a, 4)), a + 0.5, 1e-9) << "age " << a;
      EXPECT_EQ(st().w(1, g, a, 12), st().w(1, g, a, 4));
    }
    // Equilibrium plus-group age 4 + 1/(1 - exp(-0.5)) in a data year, plusage in a projection year.
    EXPECT_NEAR(gompertz_age(gr, st().w(1, g, 5, 4)), 7.041494082536799, 1e-9);
    // plusage is 7, plus the half year.
    EXPECT_NEAR(gompertz_age(gr, st().w(1, g, 5, 12)), 7.5, 1e-9);
  }
}

TEST_F(WeightsTest, PlusGroupWeightOfADataYearRisesAsMortalityFalls) {
  cn().weight_type = 0;
  // Total mortality at age 5 drops from 0.5 to 0.3 in year 3 only, so the equilibrium age before
  // the half year rises from about 6.54 to 7.86. Age 4 does not depend on it.
  st().f(1, 5, 3) = 0.1;
  getwaa(d.ctx, 3);
  getwaa(d.ctx, 4);
  EXPECT_GT(st().w(1, 1, 5, 3), st().w(1, 1, 5, 4));
  EXPECT_EQ(st().w(1, 1, 4, 3), st().w(1, 1, 4, 4));
}

TEST_F(WeightsTest, ObservedWeightsCarriedIntoProjectionYears) {
  for (int g = 0; g <= 1; ++g)
    for (int a = 1; a <= 5; ++a) {
      // Years 9 and 10 differ, so weights carried from any year but the last data year would be
      // noticed.
      st().w(1, g, a, 9) = 10.0 * g + a;
      st().w(1, g, a, 10) = 100.0 * g + a;
    }
  for (int rule : {1, 2, -3}) {
    cn().weight_type = rule;
    st().plusage(1) = 9.0;
    getwaa(d.ctx, 9);  // data years keep what was read
    getwaa(d.ctx, 11);
    // Changed between the two calls so that years 11 and 12 need different plus-group weights
    // under rule 1.
    st().plusage(1) = 10.0;
    getwaa(d.ctx, 12);
    for (int g = 0; g <= 1; ++g) {
      for (int a = 1; a <= 4; ++a) {
        EXPECT_EQ(st().w(1, g, a, 9), 10.0 * g + a);
        EXPECT_EQ(st().w(1, g, a, 11), 100.0 * g + a) << "rule " << rule;
        EXPECT_EQ(st().w(1, g, a, 12), 100.0 * g + a) << "rule " << rule;
      }
      if (rule == 1) {  // the plus group follows the curve as its mean age changes
        EXPECT_NEAR(gompertz_age(cn().growth(1, g), st().w(1, g, 5, 11)), 9.5, 1e-9);
        EXPECT_NEAR(gompertz_age(cn().growth(1, g), st().w(1, g, 5, 12)), 10.5, 1e-9);
      } else {
        // The pass for rule 1 left curve weights in these cells, so rules 2 and -3 must overwrite
        // them.
        EXPECT_EQ(st().w(1, g, 5, 11), 100.0 * g + 5);
        EXPECT_EQ(st().w(1, g, 5, 12), 100.0 * g + 5);
      }
    }
  }
}

TEST_F(WeightsTest, CurveTypeWithoutFormulaLeavesWeights) {
  cn().weight_type = 0;
  cn().growth(1, 1).type = 0;
  st().w(1, 1, 3, 4) = 1.25;
  getwaa(d.ctx, 4);
  EXPECT_EQ(st().w(1, 1, 3, 4), 1.25);
  EXPECT_NE(st().w(1, 0, 3, 4), 0.0);
}

TEST(Getfaa, TotalKeepsFullFleetFYieldFUsesDiscardModifier) {
  DynContext d(ToyRun{1, 1, 2, 3, 5, 2, 2});
  Statistics& st = d.ctx.stats;
  const int y = 4;
  st.f_apical(1, 1, y) = 0.4;
  st.f_apical(1, 2, y) = 0.2;
  // Row and column 0 are padding, so fleet and age index from 1. Total F is 0.4 * 0.5 + 0.2 * 1 =
  // 0.4 at age 1 and 0.4 * 1 + 0.2 * 0.25 = 0.45 at age 2.
  const double sel[3][3] = {{}, {0.0, 0.5, 1.0}, {0.0, 1.0, 0.25}};
  for (int g = 1; g <= 2; ++g)
    for (int a = 1; a <= 2; ++a) {
      st.selectivity(1, g, a) = sel[g][a];
      st.discard_mod(1, g, a) = g == 1 ? 1.0 : 0.0;
    }
  // A stale value above any F here: a maximum that started from it would stay at 99.
  st.f100(1, y) = 99.0;
  getfaa(d.ctx, y);
  EXPECT_DOUBLE_EQ(st.f(1, 1, y), 0.4);
  EXPECT_DOUBLE_EQ(st.f(1, 2, y), 0.45);
  EXPECT_DOUBLE_EQ(st.fp(1, 1, 1, y), 0.2);
  EXPECT_DOUBLE_EQ(st.fp(1, 1, 2, y), 0.4);
  EXPECT_EQ(st.fp(1, 2, 1, y), 0.0);
  EXPECT_EQ(st.fp(1, 2, 2, y), 0.0);
  // Largest total F over ages, not the largest fleet F, and reset from the old value.
  EXPECT_DOUBLE_EQ(st.f100(1, y), 0.45);
}

class Getf : public ::testing::Test {
 protected:
  double solve(double C, double N, double M) { return getf(d.ctx, excess, C, N, M); }
  // Catch at F = 3, the largest F the solver returns. Tests below compare against it exactly and
  // one floating-point step above it, so rearranging the arithmetic could change the rounding and
  // break them.
  static double cmax(double N, double M) { return 3.0 * N * (1.0 - std::exp(-3.0 - M)) / (M + 3.0); }
  DynContext d;
  // A marker value that shows whether getf() wrote to excess.
  double excess = 123.0;
};

TEST_F(Getf, NoCatchNoFishing) {
  EXPECT_EQ(solve(0.0, 1000.0, 0.2), 0.0);
  EXPECT_EQ(excess, 0.0);
}

TEST_F(Getf, FindsTheBaranovRoot) {
  // F = 0.5, M = 0.2, N = 1000 take 359.5819258632789 fish.
  EXPECT_NEAR(solve(359.5819258632789, 1000.0, 0.2), 0.5, 1e-10);
  EXPECT_NEAR(excess, 0.0, 1e-8);
}

TEST_F(Getf, CatchAtCmaxIteratesToThree) {
  const double C = cmax(1000.0, 0.2);
  EXPECT_NEAR(C, 899.2854337702818, 1e-9);
  // A catch equal to the limit still goes through the iteration, so F may end a little under 3;
  // only a catch above it returns exactly 3.
  const double F = solve(C, 1000.0, 0.2);
  EXPECT_LE(F, 3.0);
  EXPECT_GT(F, 3.0 - 1e-6);
  EXPECT_NEAR(excess, 0.0, 1e-6);
}

TEST_F(Getf, CatchAboveCmaxTakesTheShortcut) {
  const double Cm = cmax(1000.0, 0.2);
  // The smallest double above the limit, to pin the switch to the shortcut.
  const double C = std::nextafter(Cm, 2.0 * Cm);
  EXPECT_EQ(solve(C, 1000.0, 0.2), 3.0);
  EXPECT_EQ(excess, C - Cm);
  EXPECT_EQ(solve(5000.0, 1000.0, 0.2), 3.0);
  EXPECT_EQ(excess, 5000.0 - Cm);
}

TEST_F(Getf, NoFishReportedAndExcessLeftAlone) {
  for (double N : {0.0, -5.0}) {
    excess = 123.0;
    EXPECT_EQ(solve(10.0, N, 0.2), 0.0);
    EXPECT_EQ(excess, 123.0);
  }
  // One message per call, for zero and negative N alike.
  EXPECT_EQ(d.console(), " NEGATIVE OR ZERO N\n NEGATIVE OR ZERO N\n");
}

TEST_F(Getf, NeverOutsideZeroToThree) {
  const double Ns[] = {1e-6, 1.0, 1000.0, 1e9};
  // M = 0 leaves F as the whole of total mortality, and at M = 800 the survival term underflows to
  // 0.
  const double Ms[] = {0.0, 1e-4, 0.2, 2.0, 800.0};
  const double ratios[] = {-0.5, -1e-9, 1e-12, 1e-6, 0.01, 0.3, 0.6, 0.9, 0.949, 0.99, 1.0, 5.0};
  for (double N : Ns)
    for (double M : Ms)
      for (double q : ratios) {
        const double F = solve(q * N, N, M);
        // Both comparisons are false for NaN, so this also rejects a solve that breaks down.
        EXPECT_TRUE(F >= 0.0 && F <= 3.0) << "C/N " << q << " N " << N << " M " << M << " F " << F;
      }
}

TEST_F(Getf, SolvedFTakesTheCatch) {
  for (double Ftrue : {0.01, 0.2, 1.0, 2.5}) {
    for (double M : {0.05, 0.3, 1.2}) {
      const double N = 5000.0;
      // The catch is built from a known F with the Baranov equation, so the solver must return
      // that F. All four values lie below 3, hence no excess.
      const double C = Ftrue / (Ftrue + M) * N * (1.0 - std::exp(-(Ftrue + M)));
      EXPECT_NEAR(solve(C, N, M), Ftrue, 1e-9) << "F " << Ftrue << " M " << M;
      EXPECT_NEAR(excess, 0.0, 1e-6);
    }
  }
}

// Both argument orders matter: comparisons with NaN are false, so a plain a > b ? a : b would drop
// a NaN on the left but return one on the right.
TEST(MaxReplacingNan, NotANumberGivesWay) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(max_replacing_nan(nan, 0.3), 0.3);
  EXPECT_EQ(max_replacing_nan(0.3, nan), 0.3);
  EXPECT_EQ(max_replacing_nan(0.3, 0.5), 0.5);
  EXPECT_EQ(max_replacing_nan(0.5, 0.3), 0.5);
}

}  // namespace
}  // namespace hake
