// Spawner-recruit predictions for every type, the shared relation of a sex-specific run,
// equilibrium recruitment and the steepness conversions.
#include <gtest/gtest.h>

#include <cmath>

#include "dyn_fixture.hpp"
#include "dynamics/stock_recruit.hpp"

namespace hake {
namespace {

using testing::DynContext;
using testing::ToyRun;

// Checks stock-recruitment code against hand-worked values on small two-box runs. The fixture
// shares one context within a test: predict() writes a type, its parameters and a spawning stock
// into it and then calls recruits(), so settings from earlier calls stay until overwritten. The
// equilibrium tests build their own contexts and pass each box's per-recruit spawning value
// straight in. The steepness tests need no context and convert to alpha and beta and back.
class Recruits : public ::testing::Test {
 protected:
  Recruits() : d(ToyRun{2, 2, 6, 10, 15, 1, 2}) {}
  double predict(int type, double alpha, double beta, double S, int b = 1, int y = 9) {
    d.ctx.cntrl.sr_type(b) = type;
    d.ctx.stats.sr(2, b) = alpha;
    d.ctx.stats.sr(3, b) = beta;
    d.ctx.stats.ssb(b, y - 2) = S;  // spawned age(1,b) = 2 years before
    // No case expects -1, so a call that left R unwritten would fail.
    double R = -1.0;
    recruits(d.ctx, R, b, y);
    return R;
  }
  DynContext d;
};

TEST_F(Recruits, EveryTypeAtItsHandCheckedPoint) {
  struct Case {
    const char* what;
    int type;
    double alpha, beta, S, expected;
  };
  // The Ricker value is 1000 * 500 * exp(-1). The two-line types rise in proportion to S up to
  // alpha at S = beta, then stay flat: 800 * 25 / 50 = 400 below the hinge.
  const Case cases[] = {
      {"Beverton-Holt at S = beta gives alpha/2", 1, 1000.0, 40.0, 40.0, 500.0},
      {"Beverton-Holt at no stock", 1, 1000.0, 40.0, 0.0, 0.0},
      {"Ricker at its peak 1/beta", 2, 1000.0, 0.002, 500.0, 183939.72058572117},
      {"two-line at the hinge", 3, 800.0, 50.0, 50.0, 800.0},
      {"two-line below the hinge", 4, 800.0, 50.0, 25.0, 400.0},
      {"two-line above the hinge", 5, 800.0, 50.0, 75.0, 800.0},
      {"resampling type predicts alpha", 6, 700.0, 3.0, 12.0, 700.0},
      {"type 0 is constant", 0, 650.0, 3.0, 12.0, 650.0},
      {"unknown type is constant", 9, 640.0, 3.0, 12.0, 640.0},
  };
  for (const Case& c : cases) {
    // Adding 1 keeps the tolerance above zero when the expected value is 0; for large values it is
    // in effect relative.
    EXPECT_NEAR(predict(c.type, c.alpha, c.beta, c.S), c.expected, 1e-9 * (1.0 + c.expected)) << c.what;
    // box(5) reports the box whose relation was applied, which the shared-relation test below
    // relies on too.
    EXPECT_EQ(d.ctx.cntrl.box(5), 1) << c.what;
  }
}

// The slope of alpha S exp(-beta S) is zero at S = 1/beta = 500, so a step of 5 to either side
// must give less.
TEST_F(Recruits, RickerPeaksAtOneOverBeta) {
  const double peak = predict(2, 1000.0, 0.002, 500.0);
  EXPECT_LT(predict(2, 1000.0, 0.002, 495.0), peak);
  EXPECT_LT(predict(2, 1000.0, 0.002, 505.0), peak);
}

TEST_F(Recruits, EachBoxUsesItsOwnStockAndParameters) {
  // A different stock in box 1 exposes a mix-up: with S = 1 the call below would give 300 / 11,
  // not 300 * 10 / 20 = 150.
  d.ctx.stats.ssb(1, 7) = 1.0;
  const double R2 = predict(1, 300.0, 10.0, 10.0, 2);
  EXPECT_DOUBLE_EQ(R2, 150.0);
  EXPECT_EQ(d.ctx.cntrl.box(5), 2);
}

TEST_F(Recruits, SharedRelationOfTwoSexes) {
  Cntrl& cn = d.ctx.cntrl;
  Statistics& st = d.ctx.stats;
  cn.sex_fraction(1) = 0.5;
  cn.sex_fraction(2) = 0.5;
  cn.sr_type(1) = 1;
  st.sr(2, 1) = 1000.0;
  st.sr(3, 1) = 40.0;
  cn.sr_type(2) = 2;  // box 2's own relation must not be used when sr_box selects box 1
  st.sr(2, 2) = 5.0;
  st.sr(3, 2) = 1.0;
  st.ssb(1, 7) = 15.0;
  st.ssb(2, 7) = 25.0;
  double R1 = 0.0, R2 = 0.0;

  cn.sr_box = 3;  // both sexes spawn: S = 40, prediction 500, half each
  recruits(d.ctx, R1, 1, 9);
  recruits(d.ctx, R2, 2, 9);
  EXPECT_DOUBLE_EQ(R1, 250.0);
  EXPECT_DOUBLE_EQ(R2, 250.0);
  EXPECT_EQ(cn.box(5), 1);

  cn.sr_box = 1;  // sex 1's stock alone: 1000 * 15 / 55, box 1's parameters
  recruits(d.ctx, R2, 2, 9);
  EXPECT_DOUBLE_EQ(R2, 0.5 * (1000.0 * 15.0 / 55.0));
  EXPECT_EQ(cn.box(5), 1);

  cn.sr_box = 2;  // sex 2's stock with box 2's relation (Ricker 5 S exp(-S))
  cn.sex_fraction(1) = 0.4;
  recruits(d.ctx, R1, 1, 9);
  // The fraction is still that of the receiving sex, 0.4 for box 1, although stock and relation
  // come from box 2. The value is near 1e-9, so an absolute tolerance would hide errors here.
  EXPECT_DOUBLE_EQ(R1, 0.4 * (5.0 * 25.0 * std::exp(-25.0)));
  EXPECT_EQ(cn.box(5), 2);
}

TEST(EquilibriumRec, BoxOnesTypeDecidesTheFormula) {
  DynContext d(ToyRun{2, 1, 5, 10, 15, 1, 2});
  Cntrl& cn = d.ctx.cntrl;
  Statistics& st = d.ctx.stats;
  struct Case {
    const char* what;
    int type1;
    double alpha, beta, phi_b, expected;
  };
  // With phi = phi_b / 1000, the values are (alpha - beta / phi) / 1000 for Beverton-Holt and
  // ln(alpha phi) / (beta phi) / 1000 for Ricker. At phi = 2 these give (1000 - 250) / 1000 = 0.75
  // and ln(6) / 1000. The two-line type yields alpha / 1000 once phi reaches beta / alpha, and 0
  // below it.
  const Case cases[] = {
      {"Beverton-Holt", 1, 1000.0, 500.0, 2000.0, 0.75},
      {"Beverton-Holt at phi = beta/alpha", 1, 1000.0, 500.0, 500.0, 0.0},
      {"Beverton-Holt below beta/alpha is 0, not negative", 1, 1000.0, 500.0, 400.0, 0.0},
      {"Ricker", 2, 3.0, 0.5, 2000.0, 0.001791759469228055},
      {"Ricker with alpha phi = 1", 2, 0.5, 0.5, 2000.0, 0.0},
      {"Ricker with alpha phi below 1", 2, 0.25, 0.5, 2000.0, 0.0},
      {"two-line at phi = beta/alpha", 3, 800.0, 1600.0, 2000.0, 0.8},
      {"two-line below", 5, 800.0, 1600.0, 1999.0, 0.0},
      {"constant", 6, 800.0, 1600.0, 1.0, 0.8},
  };
  for (const Case& c : cases) {
    cn.sr_type(1) = c.type1;
    cn.sr_type(2) = 1;  // box 2's own type never decides
    for (int b = 1; b <= 2; ++b) {
      st.sr(2, b) = c.alpha;
      st.sr(3, b) = c.beta;
    }
    // The last two arguments belong to box 1 and box 2; the 7.0 sits in the slot that the
    // requested box must ignore.
    EXPECT_NEAR(equilibrium_rec(d.ctx, 1, c.phi_b, 7.0), c.expected, 1e-15) << c.what;
    EXPECT_NEAR(equilibrium_rec(d.ctx, 2, 7.0, c.phi_b), c.expected, 1e-15) << c.what << " box 2";
  }
}

TEST(EquilibriumRec, SexSpecificRunAddsTheSexesPerRecruitValues) {
  DynContext d(ToyRun{2, 1, 5, 10, 15, 1, 2});
  Cntrl& cn = d.ctx.cntrl;
  cn.sr_type(1) = 1;
  d.ctx.stats.sr(2, 1) = 1000.0;
  d.ctx.stats.sr(3, 1) = 500.0;
  cn.sr_box = 3;  // phi = (1200 + 800) / 1000 = 2
  EXPECT_DOUBLE_EQ(equilibrium_rec(d.ctx, 1, 1200.0, 800.0), 0.75);
  cn.sr_box = 1;  // sex 1 only: phi = 1.25, (1000 - 400) / 1000
  // If box 2's 9999 were added in, phi would be about 11.2 and the result about 0.956.
  EXPECT_DOUBLE_EQ(equilibrium_rec(d.ctx, 1, 1250.0, 9999.0), 0.6);
}

TEST(Steepness, BevertonHoltBothWays) {
  // alpha = 4 h R0 / (5h - 1) = 3000 / 2.75 and beta = phi0 R0 (1 - h) / (5h - 1) = 500 / 2.75.
  const SrParameters p = beverton_holt_from_steepness(1000.0, 0.75, 2.0);
  EXPECT_NEAR(p.alpha, 1090.909090909091, 1e-9);
  EXPECT_NEAR(p.beta, 181.81818181818198, 1e-9);
  const SteepnessParameters s = beverton_holt_to_steepness(p.alpha, p.beta, 2.0);
  EXPECT_NEAR(s.h, 0.75, 1e-14);
  EXPECT_NEAR(s.r0, 1000.0, 1e-10);
}

TEST(Steepness, RickerBothWaysWithSinglePrecisionConstants) {
  // Here 5h = 4, so alpha phi0 = 4^1.25, and beta = ln(alpha phi0) / (R0 phi0) with R0 phi0 = 500.
  const SrParameters p = ricker_from_steepness(1000.0, 0.8, 0.5);
  EXPECT_NEAR(p.alpha, std::pow(4.0, 1.25) / 0.5, 1e-12);
  EXPECT_NEAR(p.beta, std::log(std::pow(4.0, 1.25)) / 500.0, 1e-15);
  const SteepnessParameters s = ricker_to_steepness(p.alpha, p.beta, 0.5);
  EXPECT_NEAR(s.r0, 1000.0, 1e-9);
  EXPECT_NEAR(s.h, 0.8, 1e-6);  // 0.2 and 0.8 in single precision: close, not exact
  // alpha phi0 = 1: h is the single-precision 0.2 itself.
  EXPECT_EQ(ricker_to_steepness(2.0, 1.0, 0.5).h, 0.20000000298023224);
  // alpha phi0 = 1e10: 1e10^0.800000011920929 is 1e8 * 10^1.1920929e-7, visibly above 1e8.
  EXPECT_NEAR(ricker_to_steepness(1e10, 1.0, 1.0).h, 20000005.787814718, 1e-6);
}

}  // namespace
}  // namespace hake
