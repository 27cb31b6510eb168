// The end of getdata: turns a run's assessment into the starting point of its projection.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "dynamics/biomass.hpp"
#include "dynamics/numbers.hpp"
#include "dynamics/stock_recruit.hpp"
#include "dynamics/weights.hpp"
#include "inputs/getdata.hpp"
#include "inputs/projection_base.hpp"
#include "release/release.hpp"
#include "support/exact_log.hpp"
#include "support/exact_pow.hpp"
#include "support/fatal.hpp"
#include "support/exact_exp.hpp"
#include "support/offset_array.hpp"

namespace hake {

namespace {

// An excess catch above this (single-precision 0.001) raises the overridden recruitment.
constexpr double kExcessLimit = 0.0010000000474974513;
// Log contribution of a selectivity year whose modified partial F is not positive.
constexpr double kMissingLogF = -10.0;

// Years of averaging count from 1, so a first year of 0 or less means no range was given: the last
// assessment year and the file's modifiers are used instead.
bool has_selectivity_years(const Cntrl& cn) { return cn.sel_type(1) >= 1; }

void progress(RunContext& ctx, int r, const char* line) {
  if (r == 1) ctx.console.message(line);
}

// The first overridden cohort is followed for patch - 1 years, so it ends at age(1,b) + patch - 1,
// which must stay below the plus group. With ages 1 to 10 the limit is 9, and that cohort ends at
// age 9.
void check_patch(const Cntrl& cn) {
  const int p = cn.patch;
  for (int b = 1; b <= cn.n_box; ++b) {
    const int room = cn.age(2, b) - cn.age(1, b);
    if (p > room)
      throw Fatal({"ERROR: Cannot over-ride the last " + std::to_string(p) +
                   " recruitments: their cohorts would reach the plus group of box " +
                   std::to_string(b) + " (at most " + std::to_string(room) + " allowed)"});
  }
  // The first overridden year, last - patch + 1, needs a spawning year of at least 1. With 30
  // years and recruits of age 1 the limit is 29: year 2 is then the first replaced, and year 1 its
  // spawning year.
  const int room = cn.year(YearSlot::kLastData) - cn.age(1, 1);
  if (p > room)
    throw Fatal({"ERROR: Cannot over-ride the last " + std::to_string(p) +
                 " recruitments: their spawning years would fall before the first assessment year"
                 " (at most " + std::to_string(room) + " allowed)"});
}

// Phase 1 of the override for year y: predicted recruits, deviations, shared split.
void new_recruitment(RunContext& ctx, int r, int y) {
  const Cntrl& cn = ctx.cntrl;
  Statistics& st = ctx.stats;
  const int nb = cn.n_box;
  // Recruits of age age(1,1) in year y were spawned that many years earlier. That year may itself
  // have been overridden by a previous call, so its spawning stock is computed afresh before the
  // prediction.
  const int ys = y - cn.age(1, 1);
  if (cn.weight_type == 0) getwaa(ctx, ys);
  getssb(ctx, ys);

  // Every year of the span starts its deviation from the same residual.
  double eps[3] = {0.0, 0.0, 0.0};
  double rtot = 0.0;
  for (int b = 1; b <= nb; ++b) {
    // With a kind other than 0 the residual comes from the last year before the span. The override
    // never writes that row, so the value is the same for every y.
    eps[b] = (cn.r_file.kind == 0) ? st.sr(SrRow::kLastResidual, b) : st.sr(SrRow::residual(cn.year(YearSlot::kLastData) - cn.patch), b);
    double R = 0.0;
    recruits(ctx, R, b, y);
    // Rho is applied once, not once per year of distance: a residual of 0.5 with rho 0.4 gives 0.2
    // in each overridden year. It is stored before the deviation step receives eps.
    eps[b] = st.sr(SrRow::kRho, b) * eps[b];
    st.sr(SrRow::residual(y), b) = eps[b];
    const double kept = std::max(R, 0.0);
    st.n(b, cn.age(1, b), y) = kept;
    rtot = rtot + kept;
  }

  recruitment_deviations(ctx, r, rtot, DeviationStep{y, y, false}, eps);
}

// Re-solves F of cell (a, y) in every box from its catch; on a shortfall sets the recruitment
// increments of the cohort and reports that the cohort must be recomputed.
bool resolve_cell(RunContext& ctx, int a, int y, float* adj) {
  const Cntrl& cn = ctx.cntrl;
  Statistics& st = ctx.stats;
  for (int b = 1; b <= cn.n_box; ++b) {
    // Maps box 1 to 2 and box 2 to 1. In a one-box run it still gives 2, so the terms for box 2
    // enter the sum below and have to be zero.
    const int o = 3 - b;
    // Fish that stay in b plus fish that come over from o. With 100 fish and t 0.2 in b, and 200
    // fish and t 0.1 in o, present is 80 + 20 = 100.
    const double present = (1.0 - st.t(b, a)) * st.n(b, a, y) + st.t(o, a) * st.n(o, a, y);
    double excess = 0.0;  // getf leaves it alone when no fish are present
    st.f(b, a, y) = getf(ctx, excess, st.c(b, a, y), present, st.m(b, a));
    if (excess > kExcessLimit) {
      // The excess is shared by where the fish present came from, plus one extra fish for each
      // box. In the example above, an excess of 10 gives 1 + 8 = 9 for b and 1 + 2 = 3 for o. The
      // division is reached only with a positive excess, so not when no fish are present.
      adj[b] = static_cast<float>(1.0 + (1.0 - st.t(b, a)) * excess * st.n(b, a, y) / present);
      adj[o] = static_cast<float>(1.0 + excess * st.n(o, a, y) * st.t(o, a) / present);
      return true;
    }
  }
  return false;
}

// Phase 2 for the cohort recruited in y0: follow it to year(2), raising its recruitment until
// every catch at age can be taken with F <= 3.
void recompute_cohort(RunContext& ctx, int y0) {
  const Cntrl& cn = ctx.cntrl;
  Statistics& st = ctx.stats;
  const int nb = cn.n_box;
  const bool diffusion = cn.model_type == 1;
  // All zero on the first pass, so the cohort is first tried with the recruitment of phase 1. Each
  // shortfall then overwrites both box entries, and the next pass adds them once.
  float adj[3] = {0.0f, 0.0f, 0.0f};
  for (;;) {
    for (int b = 1; b <= nb; ++b) st.n(b, cn.age(1, b), y0) = st.n(b, cn.age(1, b), y0) + adj[b];
    bool restart = resolve_cell(ctx, cn.age(1, 1), y0, adj);
    // Each step fills year y + 1, hence the stop at last - 1. For a cohort of year 28 with
    // recruits of age 1 and last year 30, it fills age 2 in 29 and age 3 in 30. The cohort of the
    // last year skips the loop.
    for (int y = y0; !restart && y <= cn.year(YearSlot::kLastData) - 1; ++y) {
      const int a = cn.age(1, 1) + (y - y0);
      for (int b = 1; b <= nb; ++b) {
        const int o = 3 - b;
        const double sb = exact_exp(-st.m(b, a) - st.f(b, a, y));
        // With diffusion, fish take the mortality of the box they are now in and stay there: 20
        // arrivals and 80 stayers at survival 0.5 leave 50. Otherwise they still belong to b: 80
        // stayers at 0.5 and 20 visitors to o at 0.25 leave 45. Both need F of age a already
        // solved in both boxes.
        if (diffusion) {
          st.n(b, a + 1, y + 1) =
              sb * (st.n(o, a, y) * st.t(o, a) + (1.0 - st.t(b, a)) * st.n(b, a, y));
        } else {
          const double so = exact_exp(-st.m(o, a) - st.f(o, a, y));
          st.n(b, a + 1, y + 1) =
              (1.0 - st.t(b, a)) * st.n(b, a, y) * sb + so * st.n(b, a, y) * st.t(b, a);
        }
      }
      // A shortfall at an older age restarts the whole cohort from y0, because more recruits
      // change the numbers, and so F, at every age already passed.
      restart = resolve_cell(ctx, a + 1, y + 1, adj);
    }
    if (!restart) return;
  }
}

// Without a precision, to_chars gives the shortest text that reads back as the same double,
// whatever the locale. That is far shorter than the 64 characters of the buffer.
std::string free_number(double v) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

// The box and fleet serve only the message; fleet 0 in it is the aggregate of the box.
double scale_divisor(double d, int b, int g) {
  if (d == 0.0)
    throw Fatal({"ERROR: Cannot scale the projection selectivities of box " + std::to_string(b) +
                 ", fleet " + std::to_string(g) + ": their largest value is 0"});
  return d;
}

}  // namespace

// The span is checked before anything is changed. All years then pass phase 1 before any cohort is
// recomputed, so the predictions rest on spawning stocks that hold no raised recruitment. With
// last year 30 and patch 3, both loops cover 28, 29 and 30.
void override_recruitments(RunContext& ctx, int r) {
  const Cntrl& cn = ctx.cntrl;
  if (cn.patch <= 0) return;
  check_patch(cn);
  const int first = cn.year(YearSlot::kLastData) - cn.patch + 1;
  for (int y = first; y <= cn.year(YearSlot::kLastData); ++y) new_recruitment(ctx, r, y);
  for (int y0 = first; y0 <= cn.year(YearSlot::kLastData); ++y0) recompute_cohort(ctx, y0);
}

void partial_f(RunContext& ctx) {
  const Cntrl& cn = ctx.cntrl;
  Statistics& st = ctx.stats;
  st.f100.fill(0.0);
  for (int b = 1; b <= cn.n_box; ++b)
    for (int y = 1; y <= cn.year(YearSlot::kLastData); ++y)
      for (int a = cn.age(1, b); a <= cn.age(2, b); ++a) {
        // An F of 0.6 with 30 of a total catch of 120 gives the fleet 0.15. Where catch and F are
        // both zero the quotient is not a number, which the averaging of selectivity years later
        // counts as a missing year.
        for (int g = 1; g <= cn.n_gears(b); ++g)
          st.fp(b, g, a, y) = st.f(b, a, y) * st.cp(b, g, a, y) / st.c(b, a, y);
        st.f100(b, y) = max_replacing_nan(st.f100(b, y), st.f(b, a, y));
      }
}

std::string selectivity_line(const RunContext& ctx, int b, int g) {
  std::string line;
  for (int a = ctx.cntrl.age(1, b); a <= ctx.cntrl.age(2, b); ++a)
    line += ' ' + free_number(ctx.stats.selectivity(b, g, a));
  return line;
}

// Works in two passes. The first finds unscaled values and their maxima for both boxes; the second
// scales them. They can't be merged, since a scale shared by the sexes needs the maxima of both
// boxes.
void projection_selectivities(RunContext& ctx, int r, int s) {
  const Cntrl& cn = ctx.cntrl;
  Statistics& st = ctx.stats;
  const bool sel_years = has_selectivity_years(cn);
  const int ns = cn.sel_type(2) - cn.sel_type(1) + 1;
  OffsetArray<double, 2> fmax(Extent{1, 2}, Extent{0, gmax(cn)});  // largest value before scaling
  double smax[3] = {0.0, 0.0, 0.0};
  st.selectivity.fill(0.0);

  for (int b = 1; b <= cn.n_box; ++b) {
    for (int g = 1; g <= cn.n_gears(b); ++g) {
      for (int a = cn.age(1, b); a <= cn.age(2, b); ++a) {
        double& sel = st.selectivity(b, g, a);
        if (sel_years) {
          double log_sum = 0.0;
          for (int yy = cn.sel_type(1); yy <= cn.sel_type(2); ++yy) {
            const double modified = st.fp(b, g, a, yy) * st.sel_mod(b, g, a);
            // The mean over the years is geometric. A value of 0.2 and one missing year give
            // exp((-1.61 - 10) / 2), about 0.003, so a single missing year pulls the result down
            // strongly. The test also sends not-a-number to the missing branch.
            log_sum = log_sum + (modified > 0.0 ? exact_log(modified) : kMissingLogF);
          }
          sel = exact_exp(log_sum / ns);
        } else {
          sel = st.fp(b, g, a, cn.year(YearSlot::kLastData));
        }
        st.selectivity(b, 0, a) = st.selectivity(b, 0, a) + sel;
        fmax(b, g) = max_replacing_nan(fmax(b, g), sel);
      }
      st.f_current(r, b, g) = fmax(b, g);
      // Weights each fleet's modifier by its current F to build the aggregate pattern: modifiers
      // 1.0 and 0.5 with F 0.2 and 0.4 add 0.2 + 0.2 = 0.4 at that age.
      for (int a = cn.age(1, b); a <= cn.age(2, b); ++a)
        st.sel_mod(b, 0, a) = st.sel_mod(b, 0, a) + st.sel_mod(b, g, a) * st.f_current(r, b, g);
    }
    for (int a = cn.age(1, b); a <= cn.age(2, b); ++a) {
      fmax(b, 0) = max_replacing_nan(fmax(b, 0), st.selectivity(b, 0, a));
      smax[b] = max_replacing_nan(smax[b], st.sel_mod(b, 0, a));
    }
  }

  const bool common = cn.n_box > 1 && cn.sr_box > 0;  // the two sexes share one scale
  for (int b = 1; b <= cn.n_box; ++b) {
    for (int g = 0; g <= cn.n_gears(b); ++g) {
      // Values 0.3 and 0.5 become 0.5 in box 1, and box 2 then compares 0.5 with its own 0.5, so
      // updating in place gives both sexes the same F. The shared maxima below work the same way.
      if (g >= 1 && cn.sr_box > 0)
        st.f_current(r, b, g) = max_replacing_nan(st.f_current(r, 1, g), st.f_current(r, 2, g));
      if (sel_years) {
        if (common) fmax(b, g) = max_replacing_nan(fmax(1, g), fmax(2, g));
        const double d = scale_divisor(fmax(b, g), b, g);
        for (int a = cn.age(1, b); a <= cn.age(2, b); ++a)
          st.selectivity(b, g, a) = st.selectivity(b, g, a) / d;
      } else {
        // Only the aggregate is rescaled here; the fleets' modifiers are used as they stand. The
        // partial Fs of the first pass then survive only through f_current.
        if (g == 0) {
          if (common) smax[b] = max_replacing_nan(smax[1], smax[2]);
          const double d = scale_divisor(smax[b], b, 0);
          for (int a = cn.age(1, b); a <= cn.age(2, b); ++a)
            st.sel_mod(b, 0, a) = st.sel_mod(b, 0, a) / d;
        }
        for (int a = cn.age(1, b); a <= cn.age(2, b); ++a)
          st.selectivity(b, g, a) = st.sel_mod(b, g, a);
      }
      if (s == 1 && ctx.files.sel.is_open()) {
        ctx.files.sel << selectivity_line(ctx, b, g) << '\n';
        if (!ctx.files.sel) throw Fatal({"ERROR: cannot write sel.OUT"});
      }
    }
  }
}

void discard_modifications(RunContext& ctx) {
  const Cntrl& cn = ctx.cntrl;
  Statistics& st = ctx.stats;
  const bool sel_years = has_selectivity_years(cn);
  const int ns = cn.sel_type(2) - cn.sel_type(1) + 1;
  for (int b = 1; b <= cn.n_box; ++b)
    for (int g = 0; g <= cn.n_gears(b); ++g)
      for (int a = cn.age(1, b); a <= cn.age(2, b); ++a) {
        if (sel_years) {
          // Years with nothing landed add nothing but still count.
          double log_sum = 0.0;
          for (int yy = cn.sel_type(1); yy <= cn.sel_type(2); ++yy) {
            const double landed = st.landed_fraction(b, g, a, yy);
            if (landed > 0.0) log_sum = log_sum + exact_log(landed);
          }
          // A year without landings weighs as a fraction of 1: fractions 0.8 and 0 give exp(-0.223
          // / 2), about 0.89, and no landings in any year gives 1. This differs from the -10 used
          // for selectivities.
          st.discard_mod(b, g, a) = exact_exp(log_sum / ns);
        } else {
          st.discard_mod(b, g, a) = st.landed_fraction(b, g, a, cn.year(YearSlot::kLastData));
        }
      }
  // Changes fp in place, so it has to follow projection_selectivities, which needs the fleets'
  // full partial F, and a second call would apply the landed fractions twice.
  for (int b = 1; b <= cn.n_box; ++b)
    for (int y = 1; y <= cn.year(YearSlot::kLastData); ++y)
      for (int a = cn.age(1, b); a <= cn.age(2, b); ++a)
        for (int g = 1; g <= cn.n_gears(b); ++g)
          st.fp(b, g, a, y) = st.fp(b, g, a, y) * st.landed_fraction(b, g, a, y);
}

void historical_stock(RunContext& ctx) {
  const Cntrl& cn = ctx.cntrl;
  for (int y = cn.year(YearSlot::kFirst); y <= cn.year(YearSlot::kLastData); ++y) {
    if (cn.weight_type == 0) getwaa(ctx, y);
    getssb(ctx, y);
    getyield(ctx, y);
    getbiomass(ctx, y);
  }
}

double plus_group_age_from_curve(double t, double p7, int plus_age) {
  // The release flag decides whether the fraction of the age is dropped before the months are
  // taken off. For t = 12.7, p7 = 6 and plus age 10, cutting first gives 12 - 0.5, so 11;
  // otherwise 12.2 gives 12.
  const double whole = release::kPlusAgeCutsCurveAgeFirst ? std::trunc(t) : t;
  const double age = std::trunc(whole - p7 / 12.0);
  const double L = plus_age;
  return (age > L) ? age : L;
}

void starting_plus_group_age(RunContext& ctx) {
  const Cntrl& cn = ctx.cntrl;
  Statistics& st = ctx.stats;
  for (int b = 1; b <= cn.n_box; ++b) {
    const int L = cn.age(2, b);
    // A user's age below the plus age is not used; the growth curve then decides.
    if (cn.age_plus(b) >= L) {
      st.plusage(b) = cn.age_plus(b);
      continue;
    }
    const Growth& gr = cn.growth(b, 1);
    const auto& p = gr.p;
    const double W = st.w(b, 1, L, cn.year(YearSlot::kLastData));
    double t;
    if (gr.type == 1) {
      // Undoes weight = p5 * length^p6, then solves length = p1 * (1 - p4 * exp(-p2 * (t -
      // p3)))^(1/p4) for t. With p1 = 100, p2 = 0.2, p3 = 0, p4 = 1 and length 80, t is -ln(0.2) /
      // 0.2, about 8.05.
      const double length = exact_pow(W / p[5], 1.0 / p[6]);
      t = p[3] - exact_log((1.0 - exact_pow(length / p[1], p[4])) / p[4]) / p[2];
    } else if (gr.type == 2) {
      // Solves W = p1 * exp(-exp(-p2 * (t - p3))) for t. The curve has an age for W only while W
      // lies below p1.
      t = p[3] - exact_log(exact_log(p[1] / W)) / p[2];
    } else {
      // No curve to invert: start the plus group at its own age.
      st.plusage(b) = L;
      continue;
    }
    st.plusage(b) = plus_group_age_from_curve(t, p[7], L);
  }
}

// The order matters: the override changes the N and F that the later steps read, selectivities
// need the partial Fs before discards reduce them, and the historical stock is computed from the
// final numbers.
void projection_base(RunContext& ctx, int r, int s) {
  const Cntrl& cn = ctx.cntrl;
  if (cn.patch > 0) {
    progress(ctx, r, "OVER-RIDING LAST RECRUITMENTS AND RECOMPUTING SUBSEQUENT Ns AND Fs");
    override_recruitments(ctx, r);
  }
  if (cn.n_gears(1) > 1 || cn.n_gears(2) > 1) progress(ctx, r, "COMPUTING THE PARTIAL Fs");
  partial_f(ctx);
  progress(ctx, r, "COMPUTING PROJECTION SELECTIVITIES");
  projection_selectivities(ctx, r, s);
  progress(ctx, r, "COMPUTING DISCARD MODIFICATIONS");
  discard_modifications(ctx);
  progress(ctx, r, "COMPUTING HISTORICAL SSB, FISHABLE BIOMASS, ETC...");
  historical_stock(ctx);
  starting_plus_group_age(ctx);
  getn(ctx, cn.year(YearSlot::kLastData), r);
  progress(ctx, r, "END OF SUBROUTINE GETDATA");
}

}  // namespace hake
