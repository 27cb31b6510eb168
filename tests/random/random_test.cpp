// Pins the random stream: any change to ran1, rnorm or the order of getrandom changes every
// projection of a seed, so these tests hold it fixed to the last bit.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "fixtures/run_context.hpp"
#include "random/random.hpp"
#include "support/fatal.hpp"

namespace hake {
namespace {

using Fresh = testing::TestRun;  // a fresh run context: the stream not yet started

// Reference values computed separately with this Python transcription of the generator
// (truncating remainder and division, rm1 = 3.8580247e-6, rm2 = 7.4373773e-6):
//   def tmod(a, m): r = abs(a) % m; return r if a >= 0 else -r
//   init: ix1 = tmod(54773 - seed, 259200); ix1 = tmod(7141*ix1 + 54773, 259200)
//         ix2 = tmod(ix1, 134456); ix1 = tmod(7141*ix1 + 54773, 259200); ix3 = tmod(ix1, 243000)
//         97 times: advance ix1, ix2; r[j] = (ix1 + ix2*rm2)*rm1
//   draw: advance ix1, ix2, ix3 (4561, 51349, 243000); j = 1 + (97*ix3)//243000
//         return r[j]; r[j] = (ix1 + ix2*rm2)*rm1
//   rnorm: a = 2*ran1-1; b = 2*ran1-1 until a*a+b*b < 1; return b*fac, then a*fac
TEST(Ran1, PinnedPrefixForTwoSeeds) {
  struct Case {
    int seed;
    std::vector<double> uniforms;
    std::vector<double> normals;
  };
  const std::vector<Case> cases = {
      {12345,
       {0.5518526548728548, 0.34215681756803623, 0.953528165400525, 0.21334232985274784,
        0.8410932329892573, 0.1388194048713251},
       {-1.9944395678659903, 0.6551881746422433, -0.11677354592156745, 0.11027908709164398}},
      {-3,
       {0.05961432675684039, 0.7337737627154762, 0.6859203837756516, 0.8010523518575267,
        0.5879384015954393, 0.9163038065992638},
       {0.049873151036371015, -0.09395160920022277, 1.0006237364810535, 0.6179534820230397}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    Fresh g;
    int seed = c.seed;
    for (double want : c.uniforms) EXPECT_EQ(ran1(g.ctx, seed), want);
    EXPECT_EQ(seed, 1);

    Fresh h;
    seed = c.seed;
    // The normals go through log and sqrt: allow the last bits to differ between libraries.
    for (double want : c.normals) EXPECT_DOUBLE_EQ(rnorm(h.ctx, seed), want);
  }
}

TEST(Ran1, SeedReadsOneAfterFirstDrawAndPositiveSeedDoesNotRestart) {
  Fresh a, b;
  int sa = 777, sb = 777;
  const double first = ran1(a.ctx, sa);
  EXPECT_EQ(sa, 1);
  // Passing a positive seed again (not 1) continues the stream instead of restarting it.
  ran1(b.ctx, sb);
  sb = 777;
  EXPECT_EQ(ran1(b.ctx, sb), ran1(a.ctx, sa));
  EXPECT_EQ(sb, 777);  // only initialising rewrites the seed
  // A negative seed restarts whenever it is passed.
  Fresh c, d;
  int sc = -777, sd = -777;
  const double c1 = ran1(c.ctx, sc);
  ran1(c.ctx, sc);
  ran1(c.ctx, sc);
  sc = -777;
  EXPECT_EQ(ran1(c.ctx, sc), c1);
  EXPECT_EQ(ran1(d.ctx, sd), c1);
  EXPECT_NE(first, c1);
}

TEST(Ran1, LargeSeedStopsWithTheGeneratorError) {
  Fresh g;
  int seed = 100000;
  try {
    ran1(g.ctx, seed);
    FAIL() << "seed 100000 should stop at the first draw";
  } catch (const Fatal& e) {
    ASSERT_EQ(e.lines().size(), 1u);
    EXPECT_EQ(e.lines()[0], "ERROR ENCOUNTERED IN RANDOM NUMBER GENERATOR");
    EXPECT_NE(e.status(), 0);
  }
  // The largest seed for which the remainders stay non-negative keeps drawing.
  Fresh h;
  seed = 54774;
  for (int i = 0; i < 20000; ++i) {
    const double v = ran1(h.ctx, seed);
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 1.0);
  }
}

TEST(Ran1, ExtremeSeedsAreDefined) {
  // The first difference 54773 - seed must not overflow 32 bits; the values come from the
  // Python transcription above, whose integers do not overflow.
  Fresh g;
  int seed = -2147483647 - 1;
  EXPECT_EQ(ran1(g.ctx, seed), 0.9226792119563412);
  Fresh h;
  seed = 2147483647;
  EXPECT_THROW(ran1(h.ctx, seed), Fatal);
}

TEST(Rnorm, ReturnsTheTwoDeviatesOfOnePairThenDrawsAgain) {
  Fresh g, ref;
  int seed = 4242, rseed = 4242;
  double a, b, s;
  do {
    a = 2.0 * ran1(ref.ctx, rseed) - 1.0;
    b = 2.0 * ran1(ref.ctx, rseed) - 1.0;
    s = a * a + b * b;
  } while (s >= 1.0);
  const double fac = std::sqrt(-2.0 * std::log(s) / s);

  EXPECT_EQ(rnorm(g.ctx, seed), b * fac);
  const int ix1_after_pair = g.ctx.rng.ix1;
  EXPECT_EQ(rnorm(g.ctx, seed), a * fac);
  EXPECT_EQ(g.ctx.rng.ix1, ix1_after_pair);  // the second value draws no uniforms
  EXPECT_FALSE(g.ctx.rng.have_stored);
  rnorm(g.ctx, seed);
  EXPECT_NE(g.ctx.rng.ix1, ix1_after_pair);  // the third does
  EXPECT_EQ(seed, 1);
}

OffsetArray<double, 3> deviates(int runs, int years) {
  return OffsetArray<double, 3>(Extent{1, runs}, Extent{1, 2}, Extent{1, years + 1});
}

TEST(Getrandom, FillsRunYearBoxInTheStreamOrder) {
  const int runs = 3, years = 4;
  Fresh g, ref;
  auto u = deviates(runs, years), rnd = deviates(runs, years);
  int seed = 31, rseed = 31;
  getrandom(g.ctx, u, rnd, runs, years, seed);
  EXPECT_EQ(seed, 1);
  EXPECT_FALSE(g.ctx.rng.have_stored);  // an even number of normal draws
  for (int i = 1; i <= runs; ++i)
    for (int j = 1; j <= years; ++j) {
      // Box 2's normal is the second deviate of box 1's pair; its uniform follows box 1's.
      const double n1 = rnorm(ref.ctx, rseed);
      const double u1 = ran1(ref.ctx, rseed);
      const double n2 = rnorm(ref.ctx, rseed);
      const double u2 = ran1(ref.ctx, rseed);
      EXPECT_EQ(u(i, 1, j), n1);
      EXPECT_EQ(rnd(i, 1, j), u1);
      EXPECT_EQ(u(i, 2, j), n2);
      EXPECT_EQ(rnd(i, 2, j), u2);
      EXPECT_NE(u(i, 2, j), 0.0);  // box 2 is filled whatever the number of boxes
    }
  for (int i = 1; i <= runs; ++i)
    for (int b = 1; b <= 2; ++b) {
      EXPECT_EQ(u(i, b, years + 1), 0.0);  // the year after the last is left unset
      EXPECT_EQ(rnd(i, b, years + 1), 0.0);
    }
}

TEST(Getrandom, SameSeedSameDeviatesAndBoxOneIndependentOfBoxCount) {
  const int runs = 4, years = 6;
  Fresh one, two;
  one.ctx.cntrl.n_box = 1;
  two.ctx.cntrl.n_box = 2;
  auto u1 = deviates(runs, years), r1 = deviates(runs, years);
  auto u2 = deviates(runs, years), r2 = deviates(runs, years);
  int s1 = 9876, s2 = 9876;
  getrandom(one.ctx, u1, r1, runs, years, s1);
  getrandom(two.ctx, u2, r2, runs, years, s2);
  for (int i = 1; i <= runs; ++i)
    for (int b = 1; b <= 2; ++b)
      for (int j = 1; j <= years; ++j) {
        EXPECT_EQ(u1(i, b, j), u2(i, b, j));
        EXPECT_EQ(r1(i, b, j), r2(i, b, j));
      }
  // The stream goes on after the deviates in the same way.
  EXPECT_EQ(rnorm(one.ctx, s1), rnorm(two.ctx, s2));
}

TEST(Getrandom, MoreYearsShiftEveryLaterRun) {
  Fresh a, b;
  auto ua = deviates(2, 3), ra = deviates(2, 3);
  auto ub = deviates(2, 4), rb = deviates(2, 4);
  int sa = 555, sb = 555;
  getrandom(a.ctx, ua, ra, 2, 3, sa);
  getrandom(b.ctx, ub, rb, 2, 4, sb);
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(ua(1, 1, j), ub(1, 1, j));
  EXPECT_NE(ua(2, 1, 1), ub(2, 1, 1));
}

}  // namespace
}  // namespace hake
