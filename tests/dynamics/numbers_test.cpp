// Numbers at age of the next year: survivors under both intermixing models, the plus group and
// its mean age, recruits, their deviations and resampling, the shared split.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dyn_fixture.hpp"
#include "dynamics/biomass.hpp"
#include "dynamics/numbers.hpp"

namespace hake {
namespace {

using testing::DynContext;
using testing::ToyRun;

constexpr int kLast = 5;  // last data year of the toy runs

// Ages 1..4 (4 the plus group), data years 1..5, projection to 8. Constant recruitment 500.
class Numbers : public ::testing::Test {
 protected:
  explicit Numbers(int boxes = 1) : d(ToyRun{boxes, 1, 4, kLast, 8, 1, 4}) {
    const double n0[] = {0.0, 1000.0, 800.0, 600.0, 400.0};
    for (int b = 1; b <= boxes; ++b) {
      for (int a = 1; a <= 4; ++a) {
        st().n(b, a, kLast) = n0[a] / b;
        st().m(b, a) = 0.2;
        st().f(b, a, kLast) = 0.1 * a;
      }
      st().plusage(b) = 6.0;
      cn().sr_type(b) = 0;
      st().sr(2, b) = 500.0;
    }
  }
  Cntrl& cn() { return d.ctx.cntrl; }
  Statistics& st() { return d.ctx.stats; }
  double S(int b, int a) { return std::exp(-st().m(b, a) - st().f(b, a, kLast)); }
  DynContext d;
};

class NumbersTwoBoxes : public Numbers {
 protected:
  NumbersTwoBoxes() : Numbers(2) {}
};

TEST_F(Numbers, OneBoxBothModelsAreNTimesSurvival) {
  for (int model : {1, 2}) {
    DynContext e(ToyRun{1, 1, 4, kLast, 8, 1, 4});
    e.ctx.cntrl.model_type = model;
    e.ctx.cntrl.sr_type(1) = 0;
    e.ctx.stats.sr(2, 1) = 500.0;
    for (int a = 1; a <= 4; ++a) {
      e.ctx.stats.n(1, a, kLast) = st().n(1, a, kLast);
      e.ctx.stats.m(1, a) = 0.2;
      e.ctx.stats.f(1, a, kLast) = 0.1 * a;
    }
    e.ctx.stats.plusage(1) = 6.0;
    getn(e.ctx, kLast, 1);
    const Statistics& s = e.ctx.stats;
    EXPECT_EQ(s.n(1, 1, kLast + 1), 500.0) << "model " << model;
    EXPECT_NEAR(s.n(1, 2, kLast + 1), 740.8182206817179, 1e-10) << "model " << model;
    EXPECT_NEAR(s.n(1, 3, kLast + 1), 800.0 * S(1, 2), 1e-10);
    EXPECT_NEAR(s.n(1, 4, kLast + 1), 600.0 * S(1, 3) + 400.0 * S(1, 4), 1e-10);
    // A / n = 5.1288: entering fish counted at 4, the old plus group at 7.
    EXPECT_EQ(s.plusage(1), 5.0) << "model " << model;
  }
}

TEST_F(Numbers, PlusGroupWithoutNewcomersAgesByOneYear) {
  st().n(1, 3, kLast) = 0.0;
  st().plusage(1) = 8.0;
  getn(d.ctx, kLast, 1);
  EXPECT_EQ(st().plusage(1), 9.0);
  getn(d.ctx, kLast + 1, 1);  // now fish of age 3 enter at 4 and dilute it
  EXPECT_LT(st().plusage(1), 10.0);
  EXPECT_GE(st().plusage(1), 4.0);
}

TEST(PlusGroupMeanAge, WholeYearsNeverBelowThePlusAge) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double sum, number;
    int plus;
    double expected;
  };
  const Case cases[] = {
      {10.9 * 250.0, 250.0, 8, 10.0},  // fraction dropped
      {10.9 * 250.0, 250.0, 12, 12.0},  // never below the plus age
      {5.0, 0.0, 8, 8.0},               // empty plus group
      {nan, 3.0, 8, 8.0},
      {8.999 * 3.0, 3.0, 8, 8.0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plus_group_mean_age(c.sum, c.number, c.plus), c.expected) << c.sum << "/" << c.number;
}

TEST_F(NumbersTwoBoxes, NoTransferGivesTheSameNumbersUnderBothModels) {
  DynContext other(ToyRun{2, 1, 4, kLast, 8, 1, 4});
  other.ctx.cntrl.model_type = 2;
  for (int b = 1; b <= 2; ++b) {
    other.ctx.cntrl.sr_type(b) = 0;
    other.ctx.stats.sr(2, b) = 500.0;
    other.ctx.stats.plusage(b) = 6.0;
    for (int a = 1; a <= 4; ++a) {
      other.ctx.stats.n(b, a, kLast) = st().n(b, a, kLast);
      other.ctx.stats.m(b, a) = 0.2;
      other.ctx.stats.f(b, a, kLast) = 0.1 * a;
    }
  }
  getn(d.ctx, kLast, 1);
  getn(other.ctx, kLast, 1);
  for (int b = 1; b <= 2; ++b) {
    for (int a = 1; a <= 4; ++a) EXPECT_EQ(st().n(b, a, kLast + 1), other.ctx.stats.n(b, a, kLast + 1));
    EXPECT_EQ(st().plusage(b), other.ctx.stats.plusage(b));
  }
}

TEST_F(NumbersTwoBoxes, DiffusionMovesAllOfBoxOneIntoBoxTwo) {
  for (int a = 1; a <= 4; ++a) {
    st().t(1, a) = 1.0;
    st().f(2, a, kLast) = 0.5;
  }
  getn(d.ctx, kLast, 1);
  for (int a = 1; a <= 3; ++a) EXPECT_EQ(st().n(1, a + 1, kLast + 1), 0.0) << a;
  // Movers suffer the mortality of the box they arrive in.
  for (int a = 1; a <= 2; ++a)
    EXPECT_NEAR(st().n(2, a + 1, kLast + 1),
                std::exp(-0.7) * (st().n(1, a, kLast) + st().n(2, a, kLast)), 1e-10);
  EXPECT_NEAR(st().n(2, 4, kLast + 1), std::exp(-0.7) * (900.0 + 600.0), 1e-10);  // plus group
  EXPECT_EQ(st().plusage(1), 4.0);  // an empty plus group takes the plus age
}

TEST_F(NumbersTwoBoxes, OverlapExposesAFractionToTheOtherAreasMortality) {
  cn().model_type = 2;
  for (int a = 1; a <= 4; ++a) {
    st().t(1, a) = 0.5;
    st().f(2, a, kLast) = 0.5;
  }
  getn(d.ctx, kLast, 1);
  for (int a = 1; a <= 2; ++a) {
    EXPECT_NEAR(st().n(1, a + 1, kLast + 1), (0.5 * std::exp(-0.7) + 0.5 * S(1, a)) * st().n(1, a, kLast), 1e-10);
    EXPECT_NEAR(st().n(2, a + 1, kLast + 1), S(2, a) * st().n(2, a, kLast), 1e-10);  // stock 2 stays
  }
}

TEST(NumbersAgeZero, RecruitsComeFromTheSpawningStockOfTheSameYear) {
  DynContext d(ToyRun{1, 0, 3, kLast, 8, 1, 2});
  Cntrl& cn = d.ctx.cntrl;
  Statistics& st = d.ctx.stats;
  cn.weight_type = 2;  // projection weights copy the last data year
  cn.sr_type(1) = 1;
  st.sr(2, 1) = 1000.0;
  st.sr(3, 1) = 2.0;
  for (int a = 0; a <= 3; ++a) {
    cn.maturity(1, a) = a >= 2 ? 1.0 : 0.0;
    st.n(1, a, kLast) = 1000.0;
    st.m(1, a) = 0.2;
    st.w(1, 0, a, kLast) = 1.5;
    st.w(1, 1, a, kLast) = 1.5;
  }
  st.plusage(1) = 3.0;
  getn(d.ctx, kLast, 1);
  // Mature fish of year 6 at ages 2 and 3 (spawning month 0): numbers * 1.5 / 1000.
  const double S6 = (st.n(1, 2, kLast + 1) + st.n(1, 3, kLast + 1)) * 1.5 / 1000.0;
  EXPECT_NEAR(st.ssb(1, kLast + 1), S6, 1e-12);
  EXPECT_EQ(st.w(1, 0, 2, kLast + 1), 1.5);
  EXPECT_NEAR(st.n(1, 0, kLast + 1), 1000.0 * S6 / (S6 + 2.0), 1e-9);
}

// Recruitment deviations: Beverton-Holt recruits from a fixed spawning stock.
class Deviations : public Numbers {
 protected:
  Deviations() {
    cn().sr_type(1) = 1;
    st().sr(2, 1) = 1000.0;
    st().sr(3, 1) = 10.0;
    st().ssb(1, kLast) = 10.0;  // recruits of year 6 (first age 1): 500
    st().ssb(1, kLast + 1) = 30.0;  // of year 7: 750
    st().sr(4, 1) = -0.5;  // sigma, sign ignored
    st().sr(5, 1) = 0.6;   // rho
    st().sr(6, 1) = 0.2;   // last residual (text input)
    st().sr(kLast + 5, 1) = -0.4;  // last residual (results-file input)
    for (int r = 1; r <= 4; ++r)
      for (int y = 1; y <= 8; ++y) {
        st().u(r, 1, y) = 0.1 * r + 0.01 * y;
        st().rand(r, 1, y) = 0.7;
      }
  }
  double recruits_of(int y) { return st().n(1, 1, y); }
};

TEST_F(Deviations, DeterministicRunNeverDraws) {
  for (int type : {1, 6}) {
    cn().sr_type(1) = type;
    st().sr(2, 1) = 1000.0;
    getn(d.ctx, kLast, 1);
    EXPECT_EQ(recruits_of(kLast + 1), type == 1 ? 500.0 : 1000.0);
    getn(d.ctx, kLast + 1, 1);
    EXPECT_EQ(recruits_of(kLast + 2), type == 1 ? 750.0 : 1000.0);
  }
  // The carried deviation is still reset from the residual at the first step.
  EXPECT_EQ(d.ctx.dyn.eps(1), 0.2);
}

TEST_F(Deviations, LognormalDeviationsCarriedWithinARun) {
  const int r = 2;
  getn(d.ctx, kLast, r);
  const double e1 = 0.6 * 0.2 + 0.5 * st().u(r, 1, kLast + 1);
  EXPECT_NEAR(recruits_of(kLast + 1), 500.0 * std::exp(e1), 1e-9);
  getn(d.ctx, kLast + 1, r);
  const double e2 = 0.6 * e1 + 0.5 * st().u(r, 1, kLast + 2);
  EXPECT_NEAR(recruits_of(kLast + 2), 750.0 * std::exp(e2), 1e-9);
  // The next run starts again from the residual, not from where this one ended.
  getn(d.ctx, kLast, r + 1);
  EXPECT_NEAR(d.ctx.dyn.eps(1), 0.6 * 0.2 + 0.5 * st().u(r + 1, 1, kLast + 1), 1e-15);
}

TEST_F(Deviations, ResidualOfResultsFileInput) {
  cn().r_file.kind = 1;
  getn(d.ctx, kLast, 2);
  EXPECT_NEAR(d.ctx.dyn.eps(1), 0.6 * -0.4 + 0.5 * st().u(2, 1, kLast + 1), 1e-15);
}

TEST_F(Deviations, AdditiveDeviationsAreNotFloored) {
  cn().errortype = 0;
  st().sr(4, 1) = 1000.0;
  st().u(2, 1, kLast + 1) = -1.0;
  getn(d.ctx, kLast, 2);
  EXPECT_NEAR(recruits_of(kLast + 1), 500.0 + (0.6 * 0.2 - 1000.0), 1e-9);
  EXPECT_LT(recruits_of(kLast + 1), 0.0);
}

TEST_F(Deviations, NegativePredictionFlooredAndLeftWithoutDeviation) {
  cn().sr_type(1) = 0;
  st().sr(2, 1) = -50.0;
  getn(d.ctx, kLast, 3);
  EXPECT_EQ(recruits_of(kLast + 1), 0.0);
  EXPECT_EQ(d.ctx.dyn.eps(1), 0.2);  // nothing drawn
}

TEST_F(Deviations, ResamplingPicksAHistoricalRecruitment) {
  cn().sr_type(1) = 6;
  for (int y = 1; y <= kLast; ++y) st().n(1, 1, y) = 100.0 * y;
  cn().rec_year(1) = 2;
  cn().n_rec = 1;  // one year only: every bootstrap run repeats it
  for (int r = 2; r <= 4; ++r) {
    getn(d.ctx, kLast, r);
    EXPECT_EQ(recruits_of(kLast + 1), 200.0) << r;
  }
  cn().n_rec = 3;  // trunc(3 * 0.7) = 2 years after rec_year(1)
  getn(d.ctx, kLast, 2);
  EXPECT_EQ(recruits_of(kLast + 1), 400.0);
}

class SharedRelation : public NumbersTwoBoxes {
 protected:
  SharedRelation() {
    cn().sr_box = 1;
    cn().sex_fraction(1) = 0.4;
    cn().sex_fraction(2) = 0.6;
    for (int b = 1; b <= 2; ++b) {
      cn().sr_type(b) = 1;
      st().sr(2, b) = 1000.0;
      st().sr(3, b) = 10.0;
      st().sr(4, b) = 0.5;
      st().sr(5, b) = 0.0;
      st().sr(6, b) = 0.0;
    }
    st().ssb(1, kLast) = 10.0;  // sex 1 drives the relation: 500 in all
    st().ssb(2, kLast) = 99.0;
    for (int r = 1; r <= 4; ++r)
      for (int b = 1; b <= 2; ++b) st().u(r, b, kLast + 1) = 0.3 * b;
  }
};

TEST_F(SharedRelation, EachSexTakesItsFractionOfOneDeviatedTotal) {
  getn(d.ctx, kLast, 1);
  EXPECT_NEAR(st().n(1, 1, kLast + 1), 0.4 * 500.0, 1e-10);
  EXPECT_NEAR(st().n(2, 1, kLast + 1), 0.6 * 500.0, 1e-10);

  getn(d.ctx, kLast, 2);  // one deviate, from the shared box's row
  const double total = 500.0 * std::exp(0.5 * 0.3);
  EXPECT_NEAR(st().n(1, 1, kLast + 1), 0.4 * total, 1e-10);
  EXPECT_NEAR(st().n(2, 1, kLast + 1), 0.6 * total, 1e-10);
  EXPECT_EQ(d.ctx.dyn.eps(2), 0.0);
}

}  // namespace
}  // namespace hake
