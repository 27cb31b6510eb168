// Tests of the reference points of a run against brute-force scans of the per-recruit curves,
// and of the rules for small Fmax, two boxes, shared relations and two-line relations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "benchmarks/getyr.hpp"
#include "benchmarks/per_recruit.hpp"
#include "dynamics/stock_recruit.hpp"
#include "pr_fixture.hpp"

namespace hake {
namespace {

using testing::PrRun;
using testing::shape_one_box;

constexpr double kStep = 0.0010000000474974513;
constexpr double kTiny = 9.999999974752427e-07;

// Per-recruit values at one F multiplier (the same F for every box), pr_type as asked.
struct At {
  double f, y1, y2, s1, s2, msy1, ssbmsy1;
};
At per_recruit(PrRun& run, double F, int pr_type = 1) {
  const int saved = run.ctx.cntrl.pr_type;
  run.ctx.cntrl.pr_type = pr_type;
  const double x[2] = {F, F};
  const int nx = run.ctx.cntrl.sr_box > 0 ? 1 : run.ctx.cntrl.n_box;
  const double f = run.eval(x, nx);
  const PerRecruitResult& e = run.result;
  At at{f, e.ypr_of(1), e.ypr_of(2), e.sspr_of(1), e.sspr_of(2), e.equilibrium.yield[0], e.equilibrium.ssb[0]};
  run.ctx.cntrl.pr_type = saved;
  return at;
}

// Argmax over a fine grid of F in [0, 3] of a per-recruit quantity.
template <class Q>
double scan_argmax(PrRun& run, Q quantity, int pr_type) {
  double best = -1e300, arg = 0.0;
  for (int i = 0; i <= 30000; ++i) {
    const double F = i * 1e-4;
    const double v = quantity(per_recruit(run, F, pr_type));
    if (v > best) best = v, arg = F;
  }
  return arg;
}

struct OneBox : ::testing::Test {
  PrRun run{1, 1, 10, 0};
  void SetUp() override {
    shape_one_box(run);
    run.ctx.cntrl.sr_type(1) = 1;
    run.ctx.stats.sr(2, 1) = 1000.0;
    run.ctx.stats.sr(3, 1) = 1.5;
  }
  double B(int k, int b = 1) { return run.bench(1, b, k); }
};

TEST_F(OneBox, FmaxAndF01MatchABruteForceScan) {
  getyr(run.ctx, 1);
  const double fmax = scan_argmax(run, [](const At& a) { return a.y1; }, 1);
  EXPECT_NEAR(B(7), fmax, 1e-3);
  EXPECT_EQ(B(8), per_recruit(run, B(7)).y1);
  EXPECT_EQ(B(9), per_recruit(run, B(7)).s1);
  EXPECT_GE(B(8), per_recruit(run, fmax).y1 - 1e-12);

  // F0.1: where the slope over one step of 0.001 first exceeds a tenth of the slope at 0.
  const double s = 0.10000000149011612 * per_recruit(run, kTiny).y1 / kTiny;
  double f01 = fmax;
  while ((per_recruit(run, f01 + 0.001).y1 - per_recruit(run, f01).y1) / 0.001 <= s) f01 -= 1e-5;
  EXPECT_NEAR(B(12), f01, 1.1e-3);
  EXPECT_LT(B(12), B(7));
  EXPECT_EQ(B(13), per_recruit(run, B(12)).y1);
  EXPECT_EQ(B(14), per_recruit(run, B(12)).s1);
}

TEST_F(OneBox, NinetyPercentSeventyFivePercentAndSpawningPotential) {
  getyr(run.ctx, 1);
  const double target = 0.8999999761581421 * B(8);
  EXPECT_LE(per_recruit(run, B(29)).y1, target);
  EXPECT_GT(per_recruit(run, B(29) + kStep).y1, target);
  EXPECT_LT(B(29), B(7));
  EXPECT_EQ(B(31), per_recruit(run, B(29)).y1);
  EXPECT_EQ(B(32), per_recruit(run, B(29)).s1);

  EXPECT_EQ(B(34), 0.75 * B(7));
  EXPECT_EQ(B(36), per_recruit(run, B(34)).y1);
  EXPECT_EQ(B(37), per_recruit(run, B(34)).s1);

  const double spr0 = per_recruit(run, 0.0).s1;
  struct Threshold {
    int field;
    double level;
  } levels[] = {{17, 0.20100000500679016}, {21, 0.3009999990463257}, {25, 0.4009999930858612}};
  for (const Threshold& t : levels) {
    const double F = B(t.field);
    EXPECT_GE(per_recruit(run, F).s1 / spr0, t.level) << t.field;
    EXPECT_LT(per_recruit(run, F + kStep).s1 / spr0, t.level) << t.field;
    EXPECT_EQ(B(t.field + 1), per_recruit(run, F).y1);
    EXPECT_EQ(B(t.field + 2), per_recruit(run, F).s1);
  }
  EXPECT_GT(B(17), B(21));
  EXPECT_GT(B(21), B(25));
  EXPECT_EQ(B(5), B(4) / spr0);
  EXPECT_EQ(B(10), B(9) / spr0);
  EXPECT_EQ(B(15), B(14) / spr0);
}

TEST_F(OneBox, MsyUnderBevertonHoltAndItsEquilibriumValues) {
  getyr(run.ctx, 1);
  const double fmsy = scan_argmax(run, [](const At& a) { return a.msy1; }, 2);
  EXPECT_NEAR(B(1), fmsy, 1e-3);
  const At at = per_recruit(run, B(1), 2);
  EXPECT_EQ(B(2), at.msy1);
  EXPECT_EQ(B(4), at.s1);
  EXPECT_EQ(B(6), at.ssbmsy1);
  EXPECT_EQ(B(3), per_recruit(run, B(1)).y1);
  // Equilibrium spawning stock at Fmax: Beverton-Holt recruitment (alpha - beta/phi)/1000 times
  // the spawning stock per recruit.
  const double phi = B(9) / 1000.0;
  EXPECT_NEAR(B(11), (1000.0 - 1.5 / phi) / 1000.0 * B(9), 1e-12 * B(11));
  EXPECT_EQ(B(33), equilibrium_rec(run.ctx, 1, B(32), B(32)) * B(32));
  EXPECT_EQ(B(30), equilibrium_rec(run.ctx, 1, B(32), B(32)) * B(31));
  EXPECT_EQ(B(35), equilibrium_rec(run.ctx, 1, B(37), B(37)) * B(36));
  EXPECT_EQ(run.ctx.cntrl.pr_type, 1);
}

TEST_F(OneBox, ProgressLinesOnlyForTheDeterministicRun) {
  getyr(run.ctx, 1);
  EXPECT_EQ(run.out.str(),
            " COMPUTING YIELD PER RECRUIT STATS\n"
            "      F0.1\n"
            "      F AT 90% max Y/R\n"
            "      F AT 75% F of max Y/R\n"
            "      F AT X% SPR\n"
            "      F at MSY\n"
            " END OF SUBROUTINE GETYR\n");
  run.out.str("");
  getyr(run.ctx, 2);
  EXPECT_EQ(run.out.str(), "");
  EXPECT_NEAR(run.bench(2, 1, 7), B(7), 1e-3);
}

TEST(Getyr, FmaxBelowTheStepGivesF01AtFmax) {
  // Only the plus group has weight and natural mortality is tiny: yield per recruit
  // F/Z e^{-9Z} w peaks near sqrt(M/9).
  PrRun run(1, 1, 10, 0);
  for (int a = 1; a <= run.last(); ++a) run.set_age(1, a, 1.0, 1e-6, a >= 10 ? 1000.0 : 0.0);
  getyr(run.ctx, 1);
  const double B7 = run.bench(1, 1, 7);
  EXPECT_LT(B7, 0.001);
  EXPECT_GT(B7, 0.0);
  EXPECT_EQ(run.bench(1, 1, 12), B7);
  EXPECT_EQ(run.bench(1, 1, 13), run.bench(1, 1, 8));
  EXPECT_EQ(run.bench(1, 1, 14), run.bench(1, 1, 9));
}

TEST(Getyr, TwoSeparateBoxesHaveNoNinetyPercentRule) {
  PrRun run(2, 1, 10, 10);
  shape_one_box(run, 1);
  shape_one_box(run, 2);
  for (int a = 1; a <= run.last(); ++a) run.ctx.stats.m(2, a) = 0.4;
  run.ctx.cntrl.yr_box = 0;
  for (int b = 1; b <= 2; ++b)
    for (int k : {29, 31, 32}) run.ctx.stats.benchmarks(1, b, k) = 99.0;
  getyr(run.ctx, 1);
  for (int b = 1; b <= 2; ++b)
    for (int k : {29, 31, 32}) EXPECT_EQ(run.bench(1, b, k), 0.0) << "box " << b << " #" << k;
  EXPECT_EQ(run.out.str().find("90%"), std::string::npos);
  EXPECT_NE(run.out.str().find("     F AT 75% F of max Y/R"), std::string::npos);

  // Without mixing each box's Fmax is that of its own curve (the other box at its Fmax).
  for (int b = 1; b <= 2; ++b) {
    double best = -1.0, arg = 0.0;
    for (int i = 0; i <= 20000; ++i) {
      double x[2] = {run.bench(1, 1, 7), run.bench(1, 2, 7)};
      x[b - 1] = i * 1e-4;
      run.eval(x, 2);
      if (run.ypr(b) > best) best = run.ypr(b), arg = x[b - 1];
    }
    EXPECT_NEAR(run.bench(1, b, 7), arg, 1e-3) << "box " << b;
  }
  EXPECT_GT(run.bench(1, 2, 7), run.bench(1, 1, 7) + 0.05);  // higher M, higher Fmax
  EXPECT_LT(run.bench(1, 1, 12), run.bench(1, 1, 7));
  EXPECT_LT(run.bench(1, 2, 12), run.bench(1, 2, 7));
}

TEST(Getyr, SpawningRatioAboveFortyPercentRecordsOnTheFirstThreeSteps) {
  // Only the unfished first age matures, so the ratio is 1 at every F.
  PrRun run(1, 1, 10, 0);
  shape_one_box(run);
  for (int a = 0; a <= 100; ++a) run.ctx.cntrl.maturity(1, a) = a == 1 ? 1.0 : 0.0;
  run.ctx.stats.selectivity(1, 0, 1) = 0.0;
  getyr(run.ctx, 1);
  const double start = run.bench(1, 1, 7) + 0.20000000298023224;
  EXPECT_EQ(run.bench(1, 1, 17), start - kStep);
  EXPECT_EQ(run.bench(1, 1, 21), start - kStep - kStep);
  EXPECT_EQ(run.bench(1, 1, 25), start - kStep - kStep - kStep);
}

TEST(Getyr, SexesShareEveryFishingMortality) {
  PrRun run(2, 1, 10, 12, 3);
  shape_one_box(run, 1);
  shape_one_box(run, 2);
  for (int a = 1; a <= run.last(); ++a) run.ctx.stats.m(2, a) = 0.3;
  run.ctx.cntrl.yr_box = 0;  // the objective is the yield of both sexes
  getyr(run.ctx, 1);
  // F0.1 on the curve of both sexes' yield, the slope at the origin included.
  auto both = [&run](double F) {
    const At a = per_recruit(run, F);
    return a.y1 + a.y2;
  };
  const double s = 0.10000000149011612 * both(kTiny) / kTiny;
  double scan = run.bench(1, 1, 7);
  while ((both(scan + 0.001) - both(scan)) / 0.001 <= s) scan -= 1e-5;
  EXPECT_NEAR(run.bench(1, 1, 12), scan, 1.1e-3);
  for (int k : {1, 7, 12, 17, 21, 25, 29, 34}) EXPECT_EQ(run.bench(1, 2, k), run.bench(1, 1, k)) << "#" << k;
  const At f01 = per_recruit(run, run.bench(1, 1, 12));
  EXPECT_EQ(run.bench(1, 2, 13), f01.y2);
  EXPECT_EQ(run.bench(1, 2, 14), f01.s2);
  // The spawning-potential ratio is that of both sexes together.
  const At zero = per_recruit(run, 0.0);
  const At f20 = per_recruit(run, run.bench(1, 1, 17));
  EXPECT_GE((f20.s1 + f20.s2) / (zero.s1 + zero.s2), 0.20100000500679016);
  EXPECT_EQ(run.bench(1, 2, 19), f20.s2);
  EXPECT_EQ(run.bench(1, 2, 18), f20.y2);
  EXPECT_NE(run.out.str().find("     F AT 90% max Y/R"), std::string::npos);
}

struct TwoLine : OneBox {
  void use_hinge(double hinge) {
    run.ctx.cntrl.sr_type(1) = 3;
    run.ctx.stats.sr(2, 1) = 1000.0;   // alpha = 1000, so the hinge point H is beta itself
    run.ctx.stats.sr(3, 1) = hinge;
  }
};

TEST_F(TwoLine, HingeReachedAtFmaxPutsMsyAtFmax) {
  use_hinge(0.01);
  getyr(run.ctx, 1);
  EXPECT_GT(B(9), 0.01);
  EXPECT_EQ(B(1), B(7));
  EXPECT_EQ(B(2), 1000.0 * B(8) / 1000.0);
  EXPECT_EQ(B(4), B(9));
  EXPECT_EQ(B(6), 1000.0 * B(9) / 1000.0);
  EXPECT_EQ(B(3), B(8));
}

TEST_F(TwoLine, HingeBelowFmaxIsFoundByWalkingDown) {
  const double spr0 = per_recruit(run, 0.0).s1;
  use_hinge(0.01);
  getyr(run.ctx, 1);
  const double spr_at_fmax = B(9);
  const double hinge = 0.5 * (spr_at_fmax + spr0);

  PrRun again(1, 1, 10, 0);  // same seed, so the same Fmax
  shape_one_box(again);
  again.ctx.cntrl.sr_type(1) = 3;
  again.ctx.stats.sr(2, 1) = 1000.0;
  again.ctx.stats.sr(3, 1) = hinge;
  getyr(again.ctx, 1);
  const double F = again.bench(1, 1, 1);
  EXPECT_EQ(again.bench(1, 1, 7), B(7));
  EXPECT_LT(F, B(7));
  EXPECT_GE(per_recruit(again, F).s1, hinge);
  EXPECT_LT(per_recruit(again, F + kStep).s1, hinge);
  EXPECT_EQ(again.bench(1, 1, 4), per_recruit(again, F).s1);
  EXPECT_EQ(again.bench(1, 1, 2), 1000.0 * per_recruit(again, F).y1 / 1000.0);
  EXPECT_EQ(again.bench(1, 1, 6), 1000.0 * again.bench(1, 1, 4) / 1000.0);
}

TEST_F(TwoLine, HingeAboveTheUnfishedStockStopsAtTheFloor) {
  const double spr0 = per_recruit(run, 0.0).s1;
  use_hinge(2.0 * spr0);
  getyr(run.ctx, 1);
  EXPECT_LT(B(1), 0.001);
  EXPECT_GT(B(1), -0.001);
}

TEST(Getyr, NoSpawningStockStillEndsEverySearch) {
  // Nothing matures: the spawning ratio is not a number at every F; the searches must end.
  PrRun run(1, 1, 10, 0);
  shape_one_box(run);
  for (int a = 0; a <= 100; ++a) run.ctx.cntrl.maturity(1, a) = 0.0;
  getyr(run.ctx, 1);
  EXPECT_GT(run.bench(1, 1, 7), 0.0);
  EXPECT_EQ(run.bench(1, 1, 9), 0.0);
}

}  // namespace
}  // namespace hake
