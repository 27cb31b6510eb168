// Spawning stock with its floor and spawning-time survival, biomass, yields and the total-yield
// zeroing, under both intermixing models.
#include <gtest/gtest.h>

#include <cmath>

#include "dyn_fixture.hpp"
#include "dynamics/biomass.hpp"

namespace hake {
namespace {

using testing::DynContext;
using testing::ToyRun;

// One box of a single age class (1..1 plus group) so every sum has one term.
class OneCell : public ::testing::Test {
 protected:
  OneCell() : d(ToyRun{1, 1, 1, 3, 5, 2, 2}) {
    d.ctx.cntrl.growth(1, 0).p[7] = 6.0;
    d.ctx.cntrl.maturity(1, 1) = 1.0;
    st().n(1, 1, y) = 1000.0;
    st().m(1, 1) = 0.2;
    st().f(1, 1, y) = 0.1;
    st().w(1, 0, 1, y) = 2.0;
    st().w(1, 1, 1, y) = 2.0;
  }
  Statistics& st() { return d.ctx.stats; }
  DynContext d;
  const int y = 2;
};

TEST_F(OneCell, SpawningStockAtTheSpawningMonth) {
  getssb(d.ctx, y);
  // Survival to mid-year: exp(-0.3 * 6/12).
  EXPECT_NEAR(st().ssb(1, y), 1.7214159528501156, 1e-13);
  EXPECT_NEAR(st().ssn(1, y), 1000.0 * std::exp(-0.15), 1e-10);
}

TEST_F(OneCell, SpawningStockNeverBelowItsFloor) {
  d.ctx.cntrl.maturity(1, 1) = 0.0;
  getssb(d.ctx, y);
  EXPECT_EQ(st().ssb(1, y), 9.999999974752427e-07);
  EXPECT_EQ(st().ssn(1, y), 0.0);  // numbers have no floor
  // A stock just above the floor stays as it is.
  d.ctx.cntrl.maturity(1, 1) = 1.0;
  st().w(1, 0, 1, y) = 1e-6 / (1000.0 * std::exp(-0.15)) * 1000.0 * 1.5;
  getssb(d.ctx, y);
  EXPECT_NEAR(st().ssb(1, y), 1.5e-6, 1e-18);
}

TEST_F(OneCell, BiomassAndFishableBiomass) {
  st().f(1, 1, y) = 0.0;
  st().f100(1, y) = 0.0;
  getbiomass(d.ctx, y);
  EXPECT_NEAR(st().biomass(1, y), 1.8126924692201818, 1e-13);
  EXPECT_EQ(st().fbiomass(1, y), 0.0);  // no F at all: nothing fishable

  st().f(1, 1, y) = 0.3;
  st().m(1, 1) = 0.0;
  st().f100(1, y) = 0.6;
  getbiomass(d.ctx, y);
  const double c = (1.0 - std::exp(-0.3)) / 0.3 / 1000.0;
  EXPECT_NEAR(st().biomass(1, y), 2000.0 * c, 1e-13);
  EXPECT_NEAR(st().fbiomass(1, y), 1000.0 * c, 1e-13);  // half of the largest F
}

TEST_F(OneCell, NoMortalityUsesTheLimitOfTheMeanAliveFraction) {
  st().m(1, 1) = 0.0;
  st().f(1, 1, y) = 0.0;
  st().fp(1, 1, 1, y) = 0.0;
  getbiomass(d.ctx, y);
  getyield(d.ctx, y);
  EXPECT_EQ(st().biomass(1, y), 2.0);
  EXPECT_EQ(st().yld(1, 1, y), 0.0);
  EXPECT_TRUE(std::isfinite(st().sum_yld(1, y)));
}

TEST_F(OneCell, SmallTotalYieldReportedAsZeroFleetKeepsIt) {
  Statistics& s = st();
  s.n(1, 1, y) = 1.0;
  s.w(1, 1, 1, y) = 1.0;
  s.w(1, 2, 1, y) = 1.0;
  s.m(1, 1) = 0.0;
  s.f(1, 1, y) = 0.1;
  s.fp(1, 1, 1, y) = 0.1;
  s.fp(1, 2, 1, y) = 0.0;
  getyield(d.ctx, y);
  EXPECT_NEAR(s.yld(1, 1, y), 0.09516258196404048, 1e-15);
  EXPECT_EQ(s.sum_yld(1, y), 0.0);

  // Two such fleets make 0.19: kept.
  s.fp(1, 2, 1, y) = 0.1;
  getyield(d.ctx, y);
  EXPECT_NEAR(s.sum_yld(1, y), 2 * 0.09516258196404048, 1e-15);

  // A total of exactly 0.1 is below the single-precision 0.1 and is zeroed too.
  s.f(1, 1, y) = 0.0;
  s.fp(1, 1, 1, y) = 0.1;
  s.fp(1, 2, 1, y) = 0.0;
  getyield(d.ctx, y);
  EXPECT_EQ(s.yld(1, 1, y), 0.1);
  EXPECT_EQ(s.sum_yld(1, y), 0.0);
}

TEST(AgeZero, NeverSpawns) {
  DynContext d(ToyRun{1, 0, 1, 3, 5, 1, 2});
  Statistics& st = d.ctx.stats;
  d.ctx.cntrl.maturity(1, 0) = 1.0;
  d.ctx.cntrl.maturity(1, 1) = 1.0;
  st.n(1, 0, 2) = 5000.0;
  st.w(1, 0, 0, 2) = 1.0;
  st.n(1, 1, 2) = 1000.0;
  st.w(1, 0, 1, 2) = 1.0;
  getssb(d.ctx, 2);
  EXPECT_DOUBLE_EQ(st.ssn(1, 2), 1000.0);
  EXPECT_DOUBLE_EQ(st.ssb(1, 2), 1.0);
}

// Two boxes of one age class each.
class TwoBoxes : public ::testing::Test {
 protected:
  TwoBoxes() : d(ToyRun{2, 1, 1, 3, 5, 1, 2}) {
    for (int b = 1; b <= 2; ++b) {
      d.ctx.cntrl.maturity(b, 1) = 1.0;
      st().w(b, 0, 1, y) = 3.0;
      st().w(b, 1, 1, y) = 3.0;
      st().m(b, 1) = 0.5;
    }
    st().n(1, 1, y) = 100.0;
    st().n(2, 1, y) = 60.0;
    st().f(1, 1, y) = 0.1;
    st().f(2, 1, y) = 0.5;
  }
  Statistics& st() { return d.ctx.stats; }
  DynContext d;
  const int y = 2;
};

TEST_F(TwoBoxes, OverlapStockSpawnsWithTheOtherAreasMortality) {
  d.ctx.cntrl.model_type = 2;
  st().t(1, 1) = 1.0;  // all of stock 1 spends the year in area 2
  d.ctx.cntrl.growth(1, 0).p[7] = 0.0;
  d.ctx.cntrl.growth(2, 0).p[7] = 0.0;
  getssb(d.ctx, y);
  EXPECT_DOUBLE_EQ(st().ssb(1, y), 100.0 * 3.0 / 1000.0);  // spawns before any death

  d.ctx.cntrl.growth(2, 0).p[7] = 12.0;
  getssb(d.ctx, y);
  EXPECT_NEAR(st().ssb(1, y), 0.11036383235143271, 1e-15);  // a full year of area 2's Z = 1
  EXPECT_NEAR(st().ssn(1, y), 100.0 * std::exp(-1.0), 1e-12);
  // Stock 2 stays home and spawns at month 12 of its own area.
  EXPECT_NEAR(st().ssb(2, y), 60.0 * std::exp(-1.0) * 3.0 / 1000.0, 1e-15);
}

TEST_F(TwoBoxes, DiffusionCountsTheFishPresentInTheArea) {
  d.ctx.cntrl.model_type = 1;
  st().t(1, 1) = 0.25;
  st().t(2, 1) = 0.5;
  // Present in area 1: 0.75 * 100 + 0.5 * 60 = 105; in area 2: 0.25 * 100 + 0.5 * 60 = 55.
  getssb(d.ctx, y);
  EXPECT_NEAR(st().ssn(1, y), 105.0, 1e-12);
  EXPECT_NEAR(st().ssn(2, y), 55.0, 1e-12);
  st().fp(1, 1, 1, y) = 0.1;
  st().fp(2, 1, 1, y) = 0.5;
  getyield(d.ctx, y);
  EXPECT_NEAR(st().yld(1, 1, y), 105.0 * 0.1 * 3.0 * (1.0 - std::exp(-0.6)) / 0.6, 1e-12);
  EXPECT_NEAR(st().yld(2, 1, y), 55.0 * 0.5 * 3.0 * (1.0 - std::exp(-1.0)) / 1.0, 1e-12);
  st().f100(1, y) = 0.1;
  getbiomass(d.ctx, y);
  EXPECT_NEAR(st().biomass(1, y), 105.0 * 3.0 * (1.0 - std::exp(-0.6)) / 0.6 / 1000.0, 1e-14);
  EXPECT_NEAR(st().fbiomass(1, y), st().biomass(1, y), 1e-15);
}

}  // namespace
}  // namespace hake
