// Catch limits: which fleets are flagged, where their F starts, the joint objective against an
// independent Baranov calculation, and the solve itself.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "projection/catch_limits.hpp"
#include "support/cpu_features.hpp"
#include "projection_fixture.hpp"

namespace hake {
namespace {

using testing::TestRun;

// Year 4 is the first projection year (assessment years 1..3, projection to year 5).
struct CatchLimits : ::testing::Test {
  void setup(int n_box, int a1, int a2, int g1, int g2, int sr_box = 0) {
    h = std::make_unique<TestRun>();
    testing::basic_settings(*h, n_box, 3, 5, a1, a2, g1, g2).sr_box(sr_box);
    h->allocate().project_arrays();
    Statistics& st = h->ctx.stats;
    for (int b = 1; b <= 2; ++b)
      for (int a = a1; a <= a2; ++a) {
        st.m(b, a) = 0.2 + 0.01 * a;
        for (int y = 1; y <= 6; ++y) st.n(b, a, y) = 1000.0 * b * std::exp(-0.3 * (a - a1)) + y;
        for (int g = 0; g <= std::max(g1, g2); ++g) {
          st.selectivity(b, g, a) = std::min(1.0, 0.25 * (a - a1 + 1) + 0.1 * g);
          st.discard_mod(b, g, a) = a == a1 ? 0.5 : 1.0;
          for (int y = 1; y <= 6; ++y) st.w(b, g, a, y) = 0.1 + 0.2 * (a - a1) + 0.01 * g + 0.001 * b;
        }
      }
  }
  // Independent yield of fleet l of box b at the given F of every fleet (Baranov per age).
  double yield(int b, int l, const std::vector<double>& F, int Y, bool with_other_sex = false) {
    const Cntrl& c = h->ctx.cntrl;
    const Statistics& st = h->ctx.stats;
    const int o = 3 - b;
    auto one = [&](int box, bool mixed) {
      double sum = 0;
      for (int a = c.age(1, box); a <= c.age(2, box); ++a) {
        double Z = st.m(box, a);
        for (std::size_t g = 0; g < F.size(); ++g) Z += F[g] * st.selectivity(box, int(g) + 1, a);
        const double N = mixed ? st.n(o, a, Y) * st.t(o, a) + (1 - st.t(b, a)) * st.n(b, a, Y)
                               : st.n(box, a, Y);
        const double Fl = F[std::size_t(l - 1)] * st.selectivity(box, l, a) * st.discard_mod(box, l, a);
        sum += Fl / Z * N * (1 - std::exp(-Z)) * st.w(box, l, a, Y);
      }
      return sum;
    };
    return one(b, true) + (with_other_sex ? one(o, false) : 0.0);
  }
  std::unique_ptr<TestRun> h;
};

TEST_F(CatchLimits, ObjectiveMatchesBaranovWithAnUnlimitedFleetInZ) {
  setup(1, 1, 6, 3, 0);
  Cntrl& c = h->ctx.cntrl;
  Statistics& st = h->ctx.stats;
  st.signal(1, 1) = 1;
  st.signal(1, 3) = 1;
  st.f_apical(1, 2, 4) = 0.4;  // unlimited: fishes at its F limit
  st.f_apical(1, 1, 4) = 9.0;  // limited: its F comes from x, not from here
  st.tac(1, 1, 4) = 150.0;
  st.tac(1, 3, 4) = 90.0;
  CatchLimitWork wk(c);
  const double x[] = {0.3, 0.15};
  const std::vector<double> F = {0.3, 0.4, 0.15};
  const double y1 = yield(1, 1, F, 4), y3 = yield(1, 3, F, 4);
  const double d1 = y1 - 150.0, d3 = y3 - 90.0;
  EXPECT_NEAR(objective_f(h->ctx, wk, 1, 4, x, 2), d1 * d1 + d3 * d3,
              1e-10 * (y1 * y1 + y3 * y3 + 150.0 * 150.0 + 90.0 * 90.0));
}

TEST_F(CatchLimits, ObjectiveRefusesNonPositiveF) {
  setup(1, 1, 4, 2, 0);
  Cntrl& c = h->ctx.cntrl;
  h->ctx.stats.signal(1, 1) = 1;
  h->ctx.stats.signal(1, 2) = 1;
  CatchLimitWork wk(c);
  for (auto x : {std::vector<double>{0.0, 0.2}, {0.2, -1e-9}, {-0.0, 0.1}})
    EXPECT_EQ(objective_f(h->ctx, wk, 1, 4, x.data(), 2), 1e32);
}

TEST_F(CatchLimits, ObjectiveCoversAgesBeyondFifty) {
  setup(1, 0, 90, 1, 0);
  Cntrl& c = h->ctx.cntrl;
  h->ctx.stats.signal(1, 1) = 1;
  h->ctx.stats.tac(1, 1, 5) = 10.0;
  CatchLimitWork wk(c);
  const double x[] = {0.5};
  const double y = yield(1, 1, {0.5}, 5), d = y - 10.0;
  EXPECT_NEAR(objective_f(h->ctx, wk, 1, 5, x, 1), d * d, 1e-10 * (y * y + 100.0));
}

TEST_F(CatchLimits, ObjectiveTwoBoxesMixesTheOtherBoxAndSexSpecificAddsItsYield) {
  for (int sr_box : {0, 1}) {
    setup(2, 1, 5, 1, 1, sr_box);
    Cntrl& c = h->ctx.cntrl;
    Statistics& st = h->ctx.stats;
    if (sr_box == 0)
      for (int a = 1; a <= 5; ++a) {
        st.t(1, a) = 0.1;
        st.t(2, a) = 0.3;
      }
    st.signal(1, 1) = 1;
    st.tac(1, 1, 4) = 200.0;
    CatchLimitWork wk(c);
    const double x[] = {0.35};
    const double y = yield(1, 1, {0.35}, 4, sr_box > 0), d = y - 200.0;
    EXPECT_NEAR(objective_f(h->ctx, wk, 1, 4, x, 1), d * d, 1e-10 * (y * y + 4e4)) << sr_box;
  }
}

// Four ages at a time gives the bits of one age at a time: age counts that fill no whole block,
// or fill them exactly, on the one-fleet path and the general one; an unlimited fleet in Z; the
// other sex's ages added after the first sex's; exp arguments beyond its main range.
TEST_F(CatchLimits, ObjectiveFourAgesAtATimeHasTheBitsOfOneAtATime) {
  if (!has_avx2_fma()) GTEST_SKIP() << "no AVX2 and FMA here";
  struct Case {
    int n_box, a1, a2, g1, sr_box;
    std::vector<int> limited;
  };
  const Case cases[] = {{1, 1, 1, 1, 0, {1}},  {1, 1, 4, 1, 0, {1}},     {1, 1, 5, 1, 0, {1}},
                        {1, 1, 10, 1, 0, {1}}, {1, 1, 6, 3, 0, {1, 3}}, {1, 0, 90, 1, 0, {1}},
                        {1, 2, 9, 2, 0, {2}},  {2, 1, 5, 1, 1, {1}},     {2, 1, 7, 2, 3, {1, 2}}};
  for (const Case& k : cases) {
    setup(k.n_box, k.a1, k.a2, k.g1, k.n_box == 2 ? k.g1 : 0, k.sr_box);
    Statistics& st = h->ctx.stats;
    for (int g = 1; g <= k.g1; ++g) st.f_apical(1, g, 4) = 0.05 * g;
    for (int g : k.limited) {
      st.signal(1, g) = 1;
      st.tac(1, g, 4) = 50.0 * g;
    }
    CatchLimitWork wk(h->ctx.cntrl);
    prepare_catch_solve(h->ctx, wk, 1, 4);
    const int n = static_cast<int>(k.limited.size());
    for (double f : {1e-9, 0.013, 0.2, 0.7315, 1.9, 6.0, 40.0, 900.0}) {
      const std::vector<double> x(static_cast<std::size_t>(n), f);
      wk.avx2 = true;
      const double four = objective_f_prepared(wk, x.data(), n);
      wk.avx2 = false;
      const double one = objective_f_prepared(wk, x.data(), n);
      EXPECT_TRUE(same_bits(four, one)) << k.a1 << ".." << k.a2 << " F " << f << ": " << four
                                        << " against " << one;
    }
  }
}

TEST_F(CatchLimits, FlaggingIsStrictAndIgnoresNaN) {
  setup(2, 1, 4, 4, 2);
  Statistics& st = h->ctx.stats;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    int b, g;
    double quota, yld;
    int flagged;
  } cases[] = {
      {1, 1, 1.0, 1000.0, 0},          // equal to the limit
      {1, 2, 1.0, 1000.0000001, 1},    // just above
      {1, 3, 0.0, nan, 0},             // not a number
      {1, 4, 0.0, 0.0, 0},             // no fishing, no limit
      {2, 1, 0.0, 1e-300, 1},          // any catch above a zero limit
      {2, 2, 5.0, 4999.0, 0},
  };
  for (const auto& cs : cases) {
    st.quota(cs.b, cs.g, 1) = cs.quota;
    st.yld(cs.b, cs.g, 4) = cs.yld;
  }
  st.signal(2, 2) = 1;  // left over from an earlier year: cleared
  flag_catch_limits(h->ctx, 4);
  for (const auto& cs : cases) {
    EXPECT_EQ(st.signal(cs.b, cs.g), cs.flagged) << cs.b << "," << cs.g;
    EXPECT_EQ(st.tac(cs.b, cs.g, 4), 1000.0 * cs.quota);
  }
  EXPECT_EQ(st.sumsignal(1), 1);
  EXPECT_EQ(st.sumsignal(2), 1);
}

TEST_F(CatchLimits, SexSpecificHoldsBothSexesToTheFirstSexLimit) {
  setup(2, 1, 4, 2, 2, 1);
  Statistics& st = h->ctx.stats;
  st.quota(1, 1, 2) = 1000.0;  // 10^6 yield units for the two sexes together
  st.quota(1, 2, 2) = 1000.0;
  st.quota(2, 1, 2) = 0.0;  // box 2's own limits are ignored
  st.quota(2, 2, 2) = 0.0;
  st.yld(1, 1, 5) = 600000.0;
  st.yld(2, 1, 5) = 400000.5;
  st.yld(1, 2, 5) = 600000.0;
  st.yld(2, 2, 5) = 400000.0;
  flag_catch_limits(h->ctx, 5);
  EXPECT_EQ(st.signal(1, 1), 1);
  EXPECT_EQ(st.signal(1, 2), 0);
  EXPECT_EQ(st.signal(2, 1), 0);
  EXPECT_EQ(st.signal(2, 2), 0);
  EXPECT_EQ(st.tac(2, 1, 5), 1e6);
  EXPECT_EQ(st.sumsignal(2), 0);
}

TEST(CatchLimitStart, FromLastYearsBiomass) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double tac, bf, b, start;
  } cases[] = {
      {5000.0, 100.0, 500.0, 0.05},  // fishable biomass above 1
      {5000.0, 1.0, 50.0, 0.1},      // otherwise total biomass
      {5000.0, 0.0, 0.0, 2.0},       // infinite start
      {0.0, 100.0, 500.0, 0.0},      // a zero limit starts at 0
      {0.0, 0.0, 0.0, 0.0},
      {-10.0, 100.0, 500.0, 0.0},    // a negative limit closes the fishery too
      {1e9, 10.0, 10.0, 2.0},        // above 2
      {5000.0, nan, nan, 2.0},
  };
  for (const auto& cs : cases)
    EXPECT_EQ(catch_limit_start(cs.tac, cs.bf, cs.b), cs.start) << cs.tac << " " << cs.bf;
}

}  // namespace
}  // namespace hake
