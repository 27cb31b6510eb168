// The reference points of one run, found by minimisation and by downward searches in F on the
// per-recruit curves, with the equilibrium values the spawner-recruit relation gives them.
#include "benchmarks/getyr.hpp"

#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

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

// The per-recruit curve of the run as the searches walk it: every evaluation hands on the
// equilibrium it leaves (see Equilibrium).
struct Curve {
  RunContext& ctx;
  const PerRecruitWork& work;
  Equilibrium& equilibrium;  // carried from evaluation to evaluation, and from run to run
  int nb;       // boxes
  int nv;       // F multipliers: one per box, or one for both sexes
  bool shared;  // sex-specific run with one relation

  PerRecruitResult at(const double* F, int n, PrObjective type) {
    const PerRecruitResult r = evaluate_per_recruit(ctx, work, F, n, type, equilibrium);
    equilibrium = r.equilibrium;
    return r;
  }
  PerRecruitResult at(const double* F, PrObjective type) { return at(F, nv, type); }

  // Spawning stock per recruit that drives a shared relation: sex sr_box's, or both sexes'.
  double driving(double s1, double s2) const {
    double s = 0.0;
    const double v[2] = {s1, s2};
    for (int i = 1; i <= nb; ++i)
      if (i == ctx.cntrl.sr_box || ctx.cntrl.sr_box >= 3) s = s + v[i - 1];
    return s;
  }
};

std::size_t at_box(int b) { return static_cast<std::size_t>(b - 1); }

// The point at the multipliers x (one shared, or one per box) with its per-recruit values.
ReferencePoint yield_point(const Curve& cv, const double* x, const PerRecruitResult& r) {
  ReferencePoint p;
  for (int b = 1; b <= cv.nb; ++b) {
    p.f[at_box(b)] = cv.shared ? x[0] : x[b - 1];
    p.ypr[at_box(b)] = r.ypr_of(b);
    p.sspr[at_box(b)] = r.sspr_of(b);
  }
  return p;
}

// Minimises minus the objective from x[0..nv-1] with the run's random restarts.
void minimise(Curve& cv, SimplexWork& simplex, double* x, PrObjective type) {
  auto objective = [&cv, type](const double* v, int n) { return cv.at(v, n, type).objective; };
  estimate(cv.ctx, objective, x, cv.nv, simplex, kRestartLimit);
}

// A walk down the yield-per-recruit curve in one multiplier F, in steps of kStep: each step
// hands the curve at the new F to `take`, which returns true to end the walk; after a step the
// walk goes on while more(F). The steps are evaluated four at a time, the four F values made
// one after another as single steps make them; the results past the end are thrown away.
template <class Take, class More>
void walk_down(Curve& cv, double& F, Take take, More more) {
  PerRecruitResult r[4];
  for (;;) {
    double next[4];
    double f = F;
    for (double& v : next) {
      f = f - kStep;
      v = f;
    }
    evaluate_per_recruit4(cv.ctx, cv.work, next, PrObjective::kYieldPerRecruit, cv.equilibrium, r);
    for (int k = 0; k < 4; ++k) {
      F = next[k];
      cv.equilibrium = r[k].equilibrium;  // the one it was handed: the objective keeps none
      if (take(r[k]) || !more(F)) return;
    }
  }
}

// Fmax: the maximum of the yield-per-recruit curve, from 0.4 shared among the multipliers.
// x keeps the minimiser's result and value (the start of the MSY search).
ReferencePoint find_fmax(Curve& cv, SimplexWork& simplex, double* x) {
  const PrObjective type = PrObjective::kYieldPerRecruit;
  for (int i = 0; i < cv.nv; ++i) x[i] = kFmaxStart / cv.nv;
  x[cv.nv] = cv.at(x, type).objective;
  minimise(cv, simplex, x, type);
  return yield_point(cv, x, cv.at(x, type));
}

// F0.1: walk down from Fmax until the slope of the curve exceeds a tenth of its slope at 0.
// With one multiplier the walk's evaluations are kept in `walk` (step k at k - 1): the walk to
// 90% of the maximum takes the same steps.
ReferencePoint find_f01(Curve& cv, const ReferencePoint& fmax, std::vector<PerRecruitResult>& walk) {
  const PrObjective type = PrObjective::kYieldPerRecruit;
  double F[2] = {0.0, 0.0};
  for (int i = 0; i < cv.nv; ++i) F[i] = kNearZero;
  const PerRecruitResult origin = cv.at(F, type);
  double slope[3] = {0.0, 0.0, 0.0};
  for (int b = 1; b <= cv.nb; ++b) slope[b] = kTenth * origin.ypr_of(b) / kNearZero;
  if (cv.shared) slope[1] = kTenth * std::fabs(origin.objective) / kNearZero;
  ReferencePoint p;
  PerRecruitResult last;
  for (int b = 1; b <= cv.nv; ++b) {
    for (int i = 0; i < cv.nv; ++i) F[i] = fmax.f[static_cast<std::size_t>(i)];
    last = cv.at(F, type);
    double previous = std::fabs(last.objective);
    // One step's result: true where the slope has come down to a tenth of the slope at 0.
    auto take = [&](const PerRecruitResult& r) {
      last = r;
      const double current = std::fabs(last.objective);
      if ((previous - current) / kStep > slope[b]) return true;
      previous = current;
      return false;
    };
    auto more = [](double f) { return f >= kStep; };  // written so that F not a number ends it too
    if (cv.nv == 1) {
      if (more(F[0]))
        walk_down(cv, F[0], [&](const PerRecruitResult& r) {
          walk.push_back(r);
          return take(r);
        }, more);
    } else {
      for (;;) {
        if (!more(F[b - 1])) break;
        F[b - 1] = F[b - 1] - kStep;
        if (take(cv.at(F, type))) break;
      }
    }
    p.f[at_box(b)] = F[b - 1];
    p.ypr[at_box(b)] = last.ypr_of(b);
    p.sspr[at_box(b)] = last.sspr_of(b);
  }
  if (cv.shared) {
    p.f[1] = p.f[0];
    p.ypr[1] = last.ypr_of(2);
    p.sspr[1] = last.sspr_of(2);
  }
  return p;
}

// F giving 90% of the maximum yield per recruit (one multiplier only): down from Fmax. The
// steps the F0.1 walk took are the same F values, whose results it kept: the yield-per-recruit
// objective leaves nothing behind, so they are taken from there.
ReferencePoint find_f90(Curve& cv, const ReferencePoint& fmax, int yr_box,
                        const std::vector<PerRecruitResult>& walk) {
  const PrObjective type = PrObjective::kYieldPerRecruit;
  const double target = (yr_box == 1 || yr_box == 2) ? fmax.ypr[at_box(yr_box)] : fmax.ypr[0] + fmax.ypr[1];
  double F[1] = {fmax.f[0]};
  PerRecruitResult r;
  for (std::size_t step = 0;; ++step) {
    F[0] = F[0] - kStep;
    r = step < walk.size() ? walk[step] : cv.at(F, type);
    if (!(F[0] >= kStep) || std::fabs(r.objective) <= kNinety * target) break;
  }
  ReferencePoint p;
  for (int b = 1; b <= cv.nb; ++b) {
    p.f[at_box(b)] = F[0];
    p.ypr[at_box(b)] = r.ypr_of(b);
    p.sspr[at_box(b)] = r.sspr_of(b);
  }
  return p;
}

// 75% of Fmax.
ReferencePoint find_f75(Curve& cv, const ReferencePoint& fmax) {
  double F[2] = {0.0, 0.0};
  for (int i = 0; i < cv.nv; ++i) F[i] = 0.75 * fmax.f[static_cast<std::size_t>(i)];
  return yield_point(cv, F, cv.at(F, PrObjective::kYieldPerRecruit));
}

// Spawning stock per recruit at F = 0 of every box, the divisor of the SPR values.
std::array<double, 2> unfished(Curve& cv) {
  const double F[2] = {0.0, 0.0};
  const PerRecruitResult r = cv.at(F, PrObjective::kYieldPerRecruit);
  std::array<double, 2> spr0{};
  for (int b = 1; b <= cv.nb; ++b) spr0[at_box(b)] = r.sspr_of(b);
  return spr0;
}

struct SprPoints {
  ReferencePoint f20, f30, f40;
};

// F at 20%, 30% and 40% of the unfished spawning stock per recruit: one walk down from
// Fmax + 0.2 per multiplier, recording at most one threshold per step. A threshold the walk
// never reaches (no unfished spawning stock) stays 0.
SprPoints find_spr(Curve& cv, const ReferencePoint& fmax, const std::array<double, 2>& spr0, int r) {
  const PrObjective type = PrObjective::kYieldPerRecruit;
  SprPoints pts;
  double F[2] = {0.0, 0.0};
  for (int b = 1; b <= cv.nv; ++b) {
    for (int i = 0; i < cv.nv; ++i) F[i] = fmax.f[static_cast<std::size_t>(i)] + kSprStart;
    bool have20 = false, have30 = false;
    PerRecruitResult e;
    auto record = [&](ReferencePoint& p) {
      p.f[at_box(b)] = F[b - 1];
      p.sspr[at_box(b)] = e.sspr_of(b);
      p.ypr[at_box(b)] = e.ypr_of(b);
      if (cv.shared) {
        p.sspr[1] = e.sspr_of(2);
        p.ypr[1] = e.ypr_of(2);
      }
    };
    // One step's result: true once the 40% threshold is recorded.
    auto take = [&](const PerRecruitResult& step) {
      e = step;
      const double ratio = cv.shared ? cv.driving(e.sspr_of(1), e.sspr_of(2)) / cv.driving(spr0[0], spr0[1])
                                     : e.sspr_of(b) / spr0[at_box(b)];
      if constexpr (kTraceSprSearch) {
        trace_line(cv.ctx, r);
        trace_line(cv.ctx, ratio);
        trace_line(cv.ctx, 3);
      }
      if (ratio >= kSpr20 && !have20) {
        record(pts.f20);
        have20 = true;
      } else if (ratio >= kSpr30 && !have30) {
        record(pts.f30);
        have30 = true;
      } else if (ratio >= kSpr40) {
        record(pts.f40);
        return true;
      }
      return false;
    };
    auto more = [](double highest) { return highest >= kSprFloor; };
    if (cv.nv == 1) {
      walk_down(cv, F[0], take, more);
    } else {
      for (;;) {
        for (int i = 0; i < cv.nv; ++i) F[i] = F[i] - kStep;
        if (take(cv.at(F, type))) break;
        double highest = F[0];
        for (int i = 1; i < cv.nv; ++i) highest = F[i] > highest ? F[i] : highest;
        if (!more(highest)) break;
      }
    }
    if constexpr (kTraceSprSearch) trace_line(cv.ctx, 4);
  }
  if (cv.shared) {
    pts.f20.f[1] = pts.f20.f[0];
    pts.f30.f[1] = pts.f30.f[0];
    pts.f40.f[1] = pts.f40.f[0];
  }
  return pts;
}

// F at MSY: the minimiser on minus the equilibrium yield from the Fmax result x for a
// Beverton-Holt or Ricker relation; for the two-line and constant relations the F where the
// spawning stock per recruit comes down to the hinge (or Fmax when it is above it at Fmax).
ReferencePoint find_msy(Curve& cv, SimplexWork& simplex, double* x, const ReferencePoint& fmax) {
  const PrObjective type = PrObjective::kEquilibriumYield;
  const Cntrl& c = cv.ctx.cntrl;
  const Statistics& st = cv.ctx.stats;
  ReferencePoint p;
  if (c.sr_type(1) == 1 || c.sr_type(1) == 2) {
    minimise(cv, simplex, x, type);
    const PerRecruitResult r = cv.at(x, type);
    for (int b = 1; b <= cv.nb; ++b) {
      p.f[at_box(b)] = cv.shared ? x[0] : x[b - 1];
      p.yield[at_box(b)] = r.equilibrium.yield[at_box(b)];
      p.sspr[at_box(b)] = r.sspr_of(b);
      p.ssb[at_box(b)] = r.equilibrium.ssb[at_box(b)];
    }
    return p;
  }
  double F[2] = {0.0, 0.0};
  for (int b = 1; b <= cv.nb; ++b) {
    const std::size_t bi = at_box(b);
    const double alpha = st.sr(SrRow::kAlpha, b);
    const double beta = st.sr(SrRow::kBeta, b);
    const double hinge = 1000.0 * beta / alpha;  // spawning stock per recruit at the plateau
    if (kMsyAtFmaxForOtherRelations || fmax.sspr[bi] > hinge) {
      p.f[bi] = fmax.f[bi];
      p.yield[bi] = alpha * fmax.ypr[bi] / 1000.0;
      p.sspr[bi] = fmax.sspr[bi];
      p.ssb[bi] = alpha * fmax.sspr[bi] / 1000.0;
    } else {
      const int mv = cv.shared ? 0 : b - 1;
      for (int i = 0; i < cv.nv; ++i) F[i] = fmax.f[static_cast<std::size_t>(i)];
      PerRecruitResult e;
      for (;;) {
        for (int i = 0; i < cv.nv; ++i) F[i] = F[i] - kStep;
        e = cv.at(F, type);
        const double s = cv.shared ? cv.driving(e.sspr_of(1), e.sspr_of(2)) : e.sspr_of(b);
        if (s >= hinge) break;
        // Below the hinge even unfished: stop at the floor of the other searches.
        if (!(F[mv] >= kStep)) break;
      }
      p.f[bi] = F[mv];
      p.sspr[bi] = e.sspr_of(b);
      p.yield[bi] = alpha * e.ypr_of(b) / 1000.0;
      p.ssb[bi] = alpha * p.sspr[bi] / 1000.0;
      if (cv.shared) {
        p.sspr[1] = e.sspr_of(2);
        p.yield[1] = p.yield[0];
      }
    }
  }
  if (cv.shared) p.f[1] = p.f[0];
  return p;
}

// Equilibrium spawning stock at a point, and the equilibrium yield where the record keeps it:
// the recruitment its spawning stock per recruit supports times the per-recruit values. Every
// box hands over box 1's value and the last box's, so the two sexes of a shared relation get
// one equilibrium recruitment from the same driving spawners.
void add_equilibrium(RunContext& ctx, int nb, ReferencePoint& p, bool yield) {
  for (int b = 1; b <= nb; ++b) {
    const double e = equilibrium_rec(ctx, b, p.sspr[at_box(1)], p.sspr[at_box(nb)]);
    p.ssb[at_box(b)] = e * p.sspr[at_box(b)];
    if (yield) p.yield[at_box(b)] = e * p.ypr[at_box(b)];
  }
}

void add_spr(int nb, ReferencePoint& p, const std::array<double, 2>& spr0) {
  for (int b = 1; b <= nb; ++b) p.spr[at_box(b)] = p.sspr[at_box(b)] / spr0[at_box(b)];
}

constexpr PointFields kMsyFields{Bench::kFMsy, Bench::kMsy, Bench::kYprMsy, Bench::kSsprMsy, Bench::kSprMsy, Bench::kSsbMsy};
constexpr PointFields kFmaxFields{Bench::kFMax, 0, Bench::kYprMax, Bench::kSsprMax, Bench::kSprMax, Bench::kSsbMax};
constexpr PointFields kF01Fields{Bench::kF01, 0, Bench::kYprF01, Bench::kSsprF01, Bench::kSprF01, Bench::kSsbF01};
constexpr PointFields kF20Fields{Bench::kF20, 0, Bench::kYprF20, Bench::kSsprF20, 0, Bench::kSsbF20};
constexpr PointFields kF30Fields{Bench::kF30, 0, Bench::kYprF30, Bench::kSsprF30, 0, Bench::kSsbF30};
constexpr PointFields kF40Fields{Bench::kF40, 0, Bench::kYprF40, Bench::kSsprF40, 0, Bench::kSsbF40};
constexpr PointFields kF90Fields{Bench::kF90, Bench::kYF90, Bench::kYprF90, Bench::kSsprF90, 0, Bench::kSsbF90};
constexpr PointFields kF75Fields{Bench::kF75, Bench::kYF75, Bench::kYprF75, Bench::kSsprF75, 0, Bench::kSsbF75};

// Writes the members of a point that the record keeps, for boxes 1..boxes.
void store(Statistics& st, int r, int boxes, const ReferencePoint& p, const PointFields& k) {
  for (int b = 1; b <= boxes; ++b) {
    const std::size_t bi = at_box(b);
    const std::pair<int, double> v[] = {{k.f, p.f[bi]},       {k.yield, p.yield[bi]}, {k.ypr, p.ypr[bi]},
                                        {k.sspr, p.sspr[bi]}, {k.spr, p.spr[bi]},     {k.ssb, p.ssb[bi]}};
    for (const auto& [field, value] : v)
      if (field != 0) st.benchmarks(r, b, field) = value;
  }
}

}  // namespace

void getyr(RunContext& ctx, int r) {
  Cntrl& c = ctx.cntrl;
  const int nb = c.n_box;
  const bool shared = c.sr_box > 0;
  const bool talk = r == 1;

  if (talk) ctx.console.message("COMPUTING YIELD PER RECRUIT STATS");

  PerRecruitWork work;  // sized once per run; the searches below allocate nothing
  prepare_per_recruit(ctx, work);
  Curve cv{ctx, work, ctx.bench.equilibrium, nb, shared ? 1 : nb, shared};
  SimplexWork simplex(2);
  // The same value at the same point; each search evaluates again at the minimiser's result.
  simplex.reuse_known_values = true;
  double x[3] = {0.0, 0.0, 0.0};  // Fmax result, later the MSY result (objective value last)

  ReferencePoint fmax = find_fmax(cv, simplex, x);
  if (talk) ctx.console.message("     F0.1");
  std::vector<PerRecruitResult> walk;  // the F0.1 walk's steps, for the 90% walk
  walk.reserve(4096);
  ReferencePoint f01 = find_f01(cv, fmax, walk);
  ReferencePoint f90;  // all 0 with more than one multiplier
  if (cv.nv == 1) {
    if (talk) ctx.console.message("     F AT 90% max Y/R");
    f90 = find_f90(cv, fmax, c.yr_box, walk);
  }
  if (talk) ctx.console.message("     F AT 75% F of max Y/R");
  ReferencePoint f75 = find_f75(cv, fmax);
  if (talk) ctx.console.message("     F AT X% SPR");
  const std::array<double, 2> spr0 = unfished(cv);
  SprPoints spr = find_spr(cv, fmax, spr0, r);
  if (talk) ctx.console.message("     F at MSY");
  ReferencePoint msy = find_msy(cv, simplex, x, fmax);

  // Equilibrium values of every point, once every box's point is known.
  add_equilibrium(ctx, nb, fmax, false);
  add_equilibrium(ctx, nb, f01, false);
  add_equilibrium(ctx, nb, spr.f20, false);
  add_equilibrium(ctx, nb, spr.f30, false);
  add_equilibrium(ctx, nb, spr.f40, false);
  add_equilibrium(ctx, nb, f90, true);
  add_equilibrium(ctx, nb, f75, true);
  add_spr(nb, msy, spr0);
  add_spr(nb, fmax, spr0);
  add_spr(nb, f01, spr0);

  // Yield per recruit at F MSY.
  double F[2] = {0.0, 0.0};
  for (int i = 0; i < cv.nv; ++i) F[i] = msy.f[static_cast<std::size_t>(i)];
  const PerRecruitResult at_msy = cv.at(F, PrObjective::kYieldPerRecruit);
  for (int b = 1; b <= nb; ++b) msy.ypr[at_box(b)] = at_msy.ypr_of(b);
  c.pr_type = 1;  // the objective type last used, as the settings record it

  Statistics& st = ctx.stats;
  store(st, r, nb, msy, kMsyFields);
  store(st, r, nb, fmax, kFmaxFields);
  store(st, r, nb, f01, kF01Fields);
  store(st, r, nb, spr.f20, kF20Fields);
  store(st, r, nb, spr.f30, kF30Fields);
  store(st, r, nb, spr.f40, kF40Fields);
  store(st, r, nb, f90, kF90Fields);
  store(st, r, nb, f75, kF75Fields);

  if (talk) ctx.console.message("END OF SUBROUTINE GETYR");
}

}  // namespace hake
