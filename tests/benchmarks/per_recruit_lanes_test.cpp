// Tests that the per-recruit evaluation gives the same bits four F values at a time as one at a
// time, and with AVX2 and FMA as on the portable path, and that the walks in F that use it stop
// where single steps stop.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "benchmarks/getyr.hpp"
#include "benchmarks/per_recruit.hpp"
#include "pr_fixture.hpp"
#include "support/cpu_features.hpp"

namespace hake {
namespace {

using testing::PrRun;
using testing::shape_one_box;

constexpr double kStep = 0.0010000000474974513;

bool same(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Every value of two results, bit for bit; the difference as text, empty when there is none.
std::string differ(const PerRecruitResult& a, const PerRecruitResult& b) {
  const double va[] = {a.objective, a.ypr[0], a.ypr[1], a.sspr[0], a.sspr[1],
                       a.equilibrium.ssb[0], a.equilibrium.ssb[1], a.equilibrium.yield[0], a.equilibrium.yield[1]};
  const double vb[] = {b.objective, b.ypr[0], b.ypr[1], b.sspr[0], b.sspr[1],
                       b.equilibrium.ssb[0], b.equilibrium.ssb[1], b.equilibrium.yield[0], b.equilibrium.yield[1]};
  for (std::size_t i = 0; i < std::size(va); ++i)
    if (!same(va[i], vb[i])) return "value " + std::to_string(i) + ": " + std::to_string(va[i]) + " against " + std::to_string(vb[i]);
  return "";
}

// The runs with one multiplier: one box under either mixing model, sexes with one relation,
// discards, spawning in mid-year, weights on growth curves whose plus group depends on Z.
struct LaneCase {
  const char* name;
  int n_box, sr_box, model;
  bool discards, mid_year, growth;
};
const LaneCase kCases[] = {
    {"one box", 1, 0, 1, false, false, false},
    {"one box, overlap model", 1, 0, 2, false, false, false},
    {"sexes, sex 1's relation", 2, 1, 1, false, false, false},
    {"sexes, both sexes' relation", 2, 3, 2, false, false, false},
    {"discards and spawning in June", 1, 0, 1, true, true, false},
    {"sexes with discards, June", 2, 3, 1, true, true, false},
    {"growth curves", 1, 0, 1, false, true, true},
    {"sexes on growth curves", 2, 1, 1, true, false, true},
};

std::unique_ptr<PrRun> make_run(const LaneCase& s) {
  auto run = std::make_unique<PrRun>(s.n_box, 1, 10, 12, s.sr_box, s.model);
  for (int b = 1; b <= s.n_box; ++b) {
    shape_one_box(*run, b);
    for (int a = 1; a <= run->last(); ++a) {
      run->ctx.stats.m(b, a) = 0.2 + 0.05 * b + 0.01 * a;
      if (s.discards) run->ctx.stats.discard_mod(b, 0, a) = a < 4 ? 0.4 : 0.9;
    }
    Cntrl& c = run->ctx.cntrl;
    if (s.mid_year) c.growth(b, 0).p[7] = 6.0;
    if (s.growth) {
      c.weight_type = 0;
      c.growth(b, 0).type = 2;
      c.growth(b, 0).p = {0, 3.0, 0.4, 1.5, 1, 1, 1, c.growth(b, 0).p[7]};
      c.growth(b, 1).type = 1;
      c.growth(b, 1).p = {0, 80.0, 0.3, -0.5, 1.0, 1e-5, 3.0, 6.0};
    }
  }
  run->ctx.cntrl.sr_type(1) = 2;
  run->ctx.stats.sr(SrRow::kAlpha, 1) = 1e5;
  run->ctx.stats.sr(SrRow::kBeta, 1) = 1e-4;
  return run;
}

TEST(PerRecruitLanes, FourAtATimeHaveTheBitsOfOneAtATimeOnBothPaths) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // F in the lanes: negative, zero, tiny, ordinary, above 3, not a number, mixed in one call.
  const double lanes[][4] = {{0.0, 1e-9, 0.3, 0.7315}, {-0.5, 0.0, 2.9999, 3.0},
                             {3.5, 12.0, -1e-3, 0.1999}, {nan, 0.25, -40.0, 1e3}};
  const bool paths[] = {false, true};
  for (const LaneCase& s : kCases) {
    auto run = make_run(s);
    PerRecruitWork work;
    prepare_per_recruit(run->ctx, work);
    Equilibrium previous;
    previous.ssb = {7.0, 8.0};
    previous.yield = {9.0, 10.0};
    for (PrObjective type : {PrObjective::kYieldPerRecruit, PrObjective::kEquilibriumYield}) {
      for (const auto& F : lanes) {
        std::vector<PerRecruitResult> portable;
        for (bool avx2 : paths) {
          if (avx2 && !has_avx2_fma()) continue;
          work.avx2 = avx2;
          PerRecruitResult four[4];
          evaluate_per_recruit4(run->ctx, work, F, type, previous, four);
          for (int k = 0; k < 4; ++k) {
            const PerRecruitResult one = evaluate_per_recruit(run->ctx, work, &F[k], 1, type, previous);
            const std::string at = std::string(s.name) + ", F " + std::to_string(F[k]) +
                                   (avx2 ? ", AVX2" : ", portable") + ", type " + std::to_string(static_cast<int>(type));
            EXPECT_EQ(differ(four[k], one), "") << at;
            if (!avx2) {
              portable.push_back(one);
            } else {
              EXPECT_EQ(differ(one, portable[static_cast<std::size_t>(k)]), "") << at << " against portable";
            }
          }
        }
      }
    }
  }
}

TEST(PerRecruitLanes, TwoBoxesWithAMultiplierEachAreRefused) {
  PrRun run(2, 1, 10, 10, 0, 1);
  PerRecruitWork work;
  prepare_per_recruit(run.ctx, work);
  const double F[4] = {0.1, 0.2, 0.3, 0.4};
  PerRecruitResult out[4];
  EXPECT_THROW(evaluate_per_recruit4(run.ctx, work, F, PrObjective::kYieldPerRecruit, {}, out), std::invalid_argument);
}

// The walks of F0.1 and of the spawning ratios, replayed one step at a time: the reference
// points of getyr are those of the single steps, bit for bit, wherever in a block of four the
// walk stops.
TEST(PerRecruitLanes, WalksStopWhereSingleStepsStop) {
  std::set<long> f01_stops, spr_stops;
  for (const LaneCase& s : kCases) {
    for (int shift = 0; shift < 6; ++shift) {
      auto run = make_run(s);
      for (int b = 1; b <= s.n_box; ++b)
        for (int a = 1; a <= run->last(); ++a) run->ctx.stats.m(b, a) += 0.0037 * shift;
      getyr(run->ctx, 1);
      const std::string at = std::string(s.name) + ", shift " + std::to_string(shift);
      PerRecruitWork work;
      prepare_per_recruit(run->ctx, work);
      auto eval = [&](double F) {
        return evaluate_per_recruit(run->ctx, work, &F, 1, PrObjective::kYieldPerRecruit, {});
      };
      auto bench = [&](int k, int b = 1) { return run->ctx.stats.benchmarks(1, b, k); };
      const double fmax = bench(7);

      // F0.1
      const double tiny = 9.999999974752427e-07;
      const PerRecruitResult origin = eval(tiny);
      const double slope = 0.10000000149011612 *
                           (s.sr_box > 0 ? std::fabs(origin.objective) : origin.ypr_of(1)) / tiny;
      double F = fmax;
      PerRecruitResult last = eval(F);
      double previous = std::fabs(last.objective);
      long steps = 0;
      while (F >= kStep) {
        F = F - kStep;
        last = eval(F);
        ++steps;
        const double current = std::fabs(last.objective);
        if ((previous - current) / kStep > slope) break;
        previous = current;
      }
      f01_stops.insert(steps % 4);
      EXPECT_TRUE(same(bench(12), F)) << at << ": F0.1 " << bench(12) << " against " << F;
      EXPECT_TRUE(same(bench(13), last.ypr_of(1))) << at;
      EXPECT_TRUE(same(bench(14), last.sspr_of(1))) << at;

      // F at 20%, 30% and 40% of the unfished spawning stock per recruit.
      const PerRecruitResult zero = eval(0.0);
      auto driving = [&](const PerRecruitResult& r) {
        if (s.sr_box == 1) return r.sspr_of(1);
        return s.sr_box == 3 ? r.sspr_of(1) + r.sspr_of(2) : r.sspr_of(1);
      };
      const double levels[] = {0.20100000500679016, 0.3009999990463257, 0.4009999930858612};
      const int fields[] = {17, 21, 25};
      F = fmax + 0.20000000298023224;
      steps = 0;
      for (int i = 0; i < 3; ++i) {
        PerRecruitResult e;
        do {
          F = F - kStep;
          e = eval(F);
          ++steps;
        } while (driving(e) / driving(zero) < levels[i]);
        EXPECT_TRUE(same(bench(fields[i]), F)) << at << ": field " << fields[i] << " " << bench(fields[i]) << " against " << F;
        EXPECT_TRUE(same(bench(fields[i] + 1), e.ypr_of(1))) << at;
        EXPECT_TRUE(same(bench(fields[i] + 2), e.sspr_of(1))) << at;
      }
      spr_stops.insert(steps % 4);
    }
  }
  // The cases stop at every position of a block of four.
  EXPECT_EQ(f01_stops.size(), 4u);
  EXPECT_EQ(spr_stops.size(), 4u);
}

}  // namespace
}  // namespace hake
