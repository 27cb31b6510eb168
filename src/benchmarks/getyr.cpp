// The reference points of one run, found by minimisation and by downward searches in F on the
// per-recruit curves, with the equilibrium values the spawner-recruit relation gives them.
#include "benchmarks/getyr.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

#include "benchmarks/per_recruit.hpp"
#include "dynamics/stock_recruit.hpp"
#include "estimation/minimiser.hpp"
#include "release/release.hpp"

namespace hake {

namespace {

// Single-precision literals of the searches, as the doubles they become.
constexpr double kStep = 0.0010000000474974513;       // 0.001
constexpr double kFmaxStart = 0.4000000059604645;     // 0.4
constexpr double kNearZero = 9.999999974752427e-07;   // 1e-6
constexpr double kTenth = 0.10000000149011612;        // 0.1
constexpr double kNinety = 0.8999999761581421;        // 0.9
constexpr double kSprStart = 0.20000000298023224;     // 0.2
constexpr double kSpr20 = 0.20100000500679016;        // 0.201
constexpr double kSpr30 = 0.3009999990463257;         // 0.301
constexpr double kSpr40 = 0.4009999930858612;         // 0.401

// Once every multiplier is this far below zero the spawning ratio cannot change any more; only
// a ratio that is not a number (no unfished spawning stock) gets this far.
constexpr double kSprFloor = -5.0 * kStep;

using release::kMsyAtFmaxForOtherRelations;
using release::kTraceSprSearch;

// One free-format console line of the search trace: a blank, then the number in its shortest
// exact form (the style of the selectivity listing). Written without building a string.
template <class T>
void trace_line(RunContext& ctx, T v) {
  char buf[40];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  ctx.console.out() << ' ' << std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)) << '\n';
}

}  // namespace

void getyr(RunContext& ctx, int r) {
  Cntrl& c = ctx.cntrl;
  Statistics& st = ctx.stats;
  const int nb = c.n_box;
  const bool shared = c.sr_box > 0;
  const int nv = shared ? 1 : nb;
  const bool talk = r == 1;
  auto B = [&](int b, int k) -> double& { return st.benchmarks(r, b, k); };
  // Spawning stock per recruit that drives a shared relation: sex sr_box's, or both sexes'.
  auto driving = [&](double s1, double s2) {
    double s = 0.0;
    const double v[2] = {s1, s2};
    for (int i = 1; i <= nb; ++i)
      if (i == c.sr_box || c.sr_box >= 3) s = s + v[i - 1];
    return s;
  };

  if (talk) ctx.console.message("COMPUTING YIELD PER RECRUIT STATS");

  PerRecruitWork work;  // sized once per run; the searches below allocate nothing
  prepare_per_recruit(ctx, work);
  auto objective = [&](const double* v, int n) { return evaluate_per_recruit(ctx, work, v, n); };
  auto evaluate = [&](const double* v) { return evaluate_per_recruit(ctx, work, v, nv); };
  SimplexWork simplex(2);

  double x[3] = {0.0, 0.0, 0.0};  // Fmax result, later the MSY result (objective value last)
  double F[3] = {0.0, 0.0, 0.0};  // working multipliers of the searches
  double spr0[3] = {0.0, 0.0, 0.0};

  // 1. Fmax.
  c.pr_type = 1;
  for (int i = 0; i < nv; ++i) x[i] = kFmaxStart / nv;
  x[nv] = evaluate(x);
  estimate(ctx, objective, x, nv, simplex, kRestartLimit);
  evaluate(x);
  for (int b = 1; b <= nb; ++b) {
    B(b, 7) = shared ? x[0] : x[b - 1];
    B(b, 8) = st.yrtemp(b);
    B(b, 9) = st.srtemp(b);
  }

  // 2. F0.1: walk down from Fmax until the slope of the curve exceeds a tenth of its slope at 0.
  if (talk) ctx.console.message("     F0.1");
  for (int i = 0; i < nv; ++i) F[i] = kNearZero;
  double f = evaluate(F);
  double slope[3] = {0.0, 0.0, 0.0};
  for (int b = 1; b <= nb; ++b) slope[b] = kTenth * st.yrtemp(b) / kNearZero;
  if (shared) slope[1] = kTenth * std::fabs(f) / kNearZero;
  for (int b = 1; b <= nv; ++b) {
    for (int i = 0; i < nv; ++i) F[i] = B(i + 1, 7);
    double previous = std::fabs(evaluate(F));
    for (;;) {
      if (!(F[b - 1] >= kStep)) break;  // written so that F not a number ends it too
      F[b - 1] = F[b - 1] - kStep;
      const double current = std::fabs(evaluate(F));
      if ((previous - current) / kStep > slope[b]) break;
      previous = current;
    }
    B(b, 12) = F[b - 1];
    B(b, 13) = st.yrtemp(b);
    B(b, 14) = st.srtemp(b);
  }
  if (shared) {
    B(2, 12) = B(1, 12);
    B(2, 13) = st.yrtemp(2);
    B(2, 14) = st.srtemp(2);
  }

  // 3. F at 90% of the maximum yield per recruit, only with one multiplier.
  if (nv == 1) {
    if (talk) ctx.console.message("     F AT 90% max Y/R");
    const double target = (c.yr_box == 1 || c.yr_box == 2) ? B(c.yr_box, 8) : B(1, 8) + B(2, 8);
    F[0] = B(1, 7);
    for (;;) {
      F[0] = F[0] - kStep;
      f = evaluate(F);
      if (!(F[0] >= kStep) || std::fabs(f) <= kNinety * target) break;
    }
    for (int b = 1; b <= nb; ++b) {
      B(b, 29) = F[0];
      B(b, 31) = st.yrtemp(b);
      B(b, 32) = st.srtemp(b);
    }
  } else {
    for (int b = 1; b <= 2; ++b) B(b, 29) = B(b, 31) = B(b, 32) = 0.0;
  }

  // 4. 75% of Fmax.
  if (talk) ctx.console.message("     F AT 75% F of max Y/R");
  for (int i = 0; i < nv; ++i) F[i] = 0.75 * B(i + 1, 7);
  evaluate(F);
  for (int b = 1; b <= nb; ++b) {
    B(b, 34) = shared ? F[0] : F[b - 1];
    B(b, 36) = st.yrtemp(b);
    B(b, 37) = st.srtemp(b);
  }

  // 5. F at 20%, 30% and 40% of the unfished spawning stock per recruit.
  if (talk) ctx.console.message("     F AT X% SPR");
  for (int i = 0; i < nv; ++i) F[i] = 0.0;
  evaluate(F);
  for (int b = 1; b <= nb; ++b) spr0[b] = st.srtemp(b);
  for (int b = 1; b <= nv; ++b) {
    for (int i = 0; i < nv; ++i) F[i] = B(i + 1, 7) + kSprStart;
    bool have20 = false, have30 = false;
    auto record = [&](int kf, int ky, int ks) {
      B(b, kf) = F[b - 1];
      B(b, ks) = st.srtemp(b);
      B(b, ky) = st.yrtemp(b);
      if (shared) {
        B(2, ks) = st.srtemp(2);
        B(2, ky) = st.yrtemp(2);
      }
    };
    for (;;) {
      for (int i = 0; i < nv; ++i) F[i] = F[i] - kStep;
      evaluate(F);
      const double ratio = shared ? driving(st.srtemp(1), st.srtemp(2)) / driving(spr0[1], spr0[2])
                                  : st.srtemp(b) / spr0[b];
      if constexpr (kTraceSprSearch) {
        trace_line(ctx, r);
        trace_line(ctx, ratio);
        trace_line(ctx, 3);
      }
      // At most one threshold per step.
      if (ratio >= kSpr20 && !have20) {
        record(17, 18, 19);
        have20 = true;
      } else if (ratio >= kSpr30 && !have30) {
        record(21, 22, 23);
        have30 = true;
      } else if (ratio >= kSpr40) {
        record(25, 26, 27);
        break;
      }
      double highest = F[0];
      for (int i = 1; i < nv; ++i) highest = F[i] > highest ? F[i] : highest;
      if (!(highest >= kSprFloor)) break;
    }
    if constexpr (kTraceSprSearch) trace_line(ctx, 4);
  }
  if (shared) {
    B(2, 17) = B(1, 17);
    B(2, 21) = B(1, 21);
    B(2, 25) = B(1, 25);
  }

  // 6. MSY.
  if (talk) ctx.console.message("     F at MSY");
  c.pr_type = 2;
  if (c.sr_type(1) == 1 || c.sr_type(1) == 2) {
    estimate(ctx, objective, x, nv, simplex, kRestartLimit);
    evaluate(x);
    for (int b = 1; b <= nb; ++b) {
      B(b, 1) = shared ? x[0] : x[b - 1];
      B(b, 2) = st.msytemp(b);
      B(b, 4) = st.srtemp(b);
      B(b, 6) = st.ssbmsytemp(b);
    }
  } else {
    for (int b = 1; b <= nb; ++b) {
      const double alpha = st.sr(2, b);
      const double beta = st.sr(3, b);
      const double hinge = 1000.0 * beta / alpha;  // spawning stock per recruit at the plateau
      if (kMsyAtFmaxForOtherRelations || B(b, 9) > hinge) {
        B(b, 1) = B(b, 7);
        B(b, 2) = alpha * B(b, 8) / 1000.0;
        B(b, 4) = B(b, 9);
        B(b, 6) = alpha * B(b, 9) / 1000.0;
      } else {
        const int mv = shared ? 0 : b - 1;
        for (int i = 0; i < nv; ++i) F[i] = B(i + 1, 7);
        for (;;) {
          for (int i = 0; i < nv; ++i) F[i] = F[i] - kStep;
          evaluate(F);
          const double s = shared ? driving(st.srtemp(1), st.srtemp(2)) : st.srtemp(b);
          if (s >= hinge) break;
          // Below the hinge even unfished: stop at the floor of the other searches.
          if (!(F[mv] >= kStep)) break;
        }
        B(b, 1) = F[mv];
        B(b, 4) = st.srtemp(b);
        B(b, 2) = alpha * st.yrtemp(b) / 1000.0;
        B(b, 6) = alpha * B(b, 4) / 1000.0;
        if (shared) {
          B(2, 4) = st.srtemp(2);
          B(2, 2) = B(1, 2);
        }
      }
    }
    if (shared) B(2, 1) = B(1, 1);
  }

  // 7. Equilibrium spawning stock and yield at each F.
  for (int b = 1; b <= nb; ++b) {
    auto E = [&](int k) { return equilibrium_rec(ctx, b, B(b, k), B(nb, k)); };
    B(b, 11) = E(9) * B(b, 9);
    B(b, 16) = E(14) * B(b, 14);
    B(b, 20) = E(19) * B(b, 19);
    B(b, 24) = E(23) * B(b, 23);
    B(b, 28) = E(27) * B(b, 27);
    const double e32 = E(32);
    B(b, 33) = e32 * B(b, 32);
    B(b, 30) = e32 * B(b, 31);
    const double e37 = E(37);
    B(b, 38) = e37 * B(b, 37);
    B(b, 35) = e37 * B(b, 36);
    B(b, 5) = B(b, 4) / spr0[b];
    B(b, 10) = B(b, 9) / spr0[b];
    B(b, 15) = B(b, 14) / spr0[b];
  }

  // 8. Yield per recruit at F MSY.
  c.pr_type = 1;
  for (int i = 0; i < nv; ++i) F[i] = B(i + 1, 1);
  evaluate(F);
  for (int b = 1; b <= nb; ++b) B(b, 3) = st.yrtemp(b);

  if (talk) ctx.console.message("END OF SUBROUTINE GETYR");
}

}  // namespace hake
