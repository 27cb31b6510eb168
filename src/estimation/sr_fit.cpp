// Spawner-recruit fitting: Beverton-Holt and Ricker by the simplex minimiser, the two-line and
// constant relations in closed form, each with its residual standard deviation.
#include "estimation/sr_fit.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "dynamics/biomass.hpp"
#include "dynamics/weights.hpp"
#include "estimation/minimiser.hpp"
#include "support/exact_log.hpp"
#include "support/fatal.hpp"
#include "support/exact_exp.hpp"

namespace hake {

namespace {

// Single-precision literals of the fit, as the doubles they stand for.
constexpr double kNinety = 0.8999999761581421;       // 0.9
constexpr double kE = 2.7182817459106445;            // e
constexpr double kInvE = 0.3678794503211975;         // 1/e
// Equals the starting best value in estimate, whose strict comparison therefore never takes a
// rejected vertex as the result.
constexpr double kRejected = 1e32;                   // value of a non-positive trial point
// Keeps the logarithm of the mean square finite when the curve passes through every point.
constexpr double kMseFloor = 1e-32;
constexpr int kMaxRestarts = 100;

// Year index 1 is the first calendar year, so index 5 of a series starting in 1970 is 1974.
int calendar(const RunContext& ctx, int t) { return t + ctx.cntrl.year(YearSlot::kFirstCalendar) - 1; }

// A recruitment year used by the fit: inside rec_year and spawned in a data year.
bool fitted_year(const RunContext& ctx, int t) {
  const Cntrl& c = ctx.cntrl;
  // The spawning year t - age(1,1) must be at least index 1, so a first age of 2 rules out
  // recruitment years 1 and 2.
  return t >= c.rec_year(1) && t <= c.rec_year(2) && t - c.age(1, 1) >= 1 && t >= 1 &&
         t <= c.year(YearSlot::kLastData);
}

std::string fit_label(int b) { return "ERROR: Spawner-recruit fit for area/stock " + std::to_string(b); }

std::string year_range(const RunContext& ctx, int lo, int hi) {
  return std::to_string(calendar(ctx, lo)) + " to " + std::to_string(calendar(ctx, hi));
}

// Two-line prediction: straight through the origin up to the hinge beta, flat at alpha above.
double two_line(double alpha, double beta, double s) { return s >= beta ? alpha : alpha * s / beta; }

}  // namespace

// Under a shared relation the recruits of both sexes are summed and b has no effect; recruits
// later splits the prediction by sex_fraction.
double sr_observed_recruits(const RunContext& ctx, int b, int t) {
  const int a1 = ctx.cntrl.age(1, 1);
  if (ctx.cntrl.sr_box > 0) return ctx.stats.n(1, a1, t) + ctx.stats.n(2, a1, t);
  return ctx.stats.n(b, a1, t);
}

// Here s is the spawning year, already shifted back by the first age. The choice of stock by
// sr_box matches the one in recruits, so the fit and the prediction use the same S.
double sr_observed_ssb(const RunContext& ctx, int b, int s) {
  const int sb = ctx.cntrl.sr_box;
  if (sb <= 0) return ctx.stats.ssb(b, s);
  if (sb == 1) return ctx.stats.ssb(1, s);
  if (sb == 2) return ctx.stats.ssb(2, s);
  return ctx.stats.ssb(1, s) + ctx.stats.ssb(2, s);
}

// Returns the negative log-likelihood with sigma replaced by its estimate, constants dropped, plus
// the optional penalty. It also writes sigma into st.sr, so that value belongs to the latest point
// evaluated, not to the best one.
double objective_sr::operator()(const double* x, int n) const {
  for (int i = 0; i < n; ++i)
    if (x[i] <= 0.0) return kRejected;
  const Cntrl& c = ctx.cntrl;
  Statistics& st = ctx.stats;
  const int type = c.sr_type(k);
  const bool lognormal = c.errortype == 1;
  const bool penalty = c.sr_penalty(k) > 0;
  const int rp1 = c.rec_penalty(1);
  const int rp2 = c.rec_penalty(2);
  const double alpha = x[0];
  const double beta = x[1];

  double ss = 0.0;
  int mp = 0;
  double rref = 0.0;
  double rcap = 0.0;
  for (int t = 1; t <= c.year(YearSlot::kLastData); ++t) {
    // Sits ahead of the fitted-year test because the reference years need not be fitted years. The
    // mean is built on the natural scale and its logarithm is taken after the loop.
    if (penalty && rp1 > 0 && t >= rp1 && t <= rp2)
      rref += sr_observed_recruits(ctx, k, t) / static_cast<double>(rp2 - rp1 + 1);
    if (!fitted_year(ctx, t)) continue;
    double r = sr_observed_recruits(ctx, k, t);
    const double s = sr_observed_ssb(ctx, k, t - c.age(1, 1));
    double rhat = 0.0;
    if (type == 1)
      rhat = alpha * s / (s + beta);
    else
      rhat = alpha * s * exact_exp(-beta * s);
    if (t == c.rec_year(2)) {
      // Highest recruitment the curve can give: the asymptote alpha for type 1, or the Ricker peak
      // alpha / (e beta), reached at S = 1 / beta. It depends only on the parameters, so one pass
      // of the loop computes it.
      rcap = type == 1 ? alpha : alpha * kInvE / beta;
      if (lognormal && rcap > 0.0) rcap = exact_log(rcap);
    }
    if (lognormal) {
      const auto i = static_cast<std::size_t>(mp);
      // Observed logarithms are stored on the first evaluation and reused by later ones, indexed
      // by the count of fitted years. An object must therefore stay with one box and unchanged
      // recruitments.
      if (log_r.size() == i) log_r.push_back(exact_log(r));
      r = log_r[i];
      rhat = exact_log(rhat);
    }
    // The largest fitted recruitment, from the first one: log recruitments below 1 are negative.
    if (penalty && rp1 <= 0 && (mp == 0 || r > rref)) rref = r;
    ss += (rhat - r) * (rhat - r);
    ++mp;
  }

  double mse = ss / static_cast<double>(mp);
  if (!(mse >= kMseFloor)) mse = kMseFloor;
  // A sigma that is not positive on entry is left alone; a positive one is replaced but held at or
  // above the minimum for this relation.
  if (st.sr(SrRow::kSigma, k) > 0.0) st.sr(SrRow::kSigma, k) = std::max(std::sqrt(mse), st.sr_mse_minimum(k));
  // With 20 years and a mean square of 0.25 this is 10 * (-1.386 + 1) = -3.86.
  double f = static_cast<double>(mp) * 0.5 * (exact_log(mse) + 1.0);
  if (penalty) {
    if (lognormal && rp1 > 0) rref = exact_log(rref);
    // One-sided: only a curve maximum above the reference costs anything. An excess of 0.5 with
    // variance 0.25 adds 0.5.
    if (rref < rcap) f = f + 0.5 * (rcap - rref) * (rcap - rref) / c.var_r(k);
  }
  return f;
}

namespace {

// The fit itself, on the spawning stocks already in `ssb`.
void fit_relations(RunContext& ctx) {
  Cntrl& c = ctx.cntrl;
  Statistics& st = ctx.stats;
  const bool lognormal = c.errortype == 1;
  const int a1 = c.age(1, 1);
  // A shared relation is fitted once, in column 1, and copied to column 2 at the end.
  const int boxes = c.sr_box > 0 ? 1 : c.n_box;
  SimplexWork work(2);

  for (int b = 1; b <= boxes; ++b) {
    const int type = c.sr_type(b);
    c.var_r(b) = 0.0;
    st.sr(SrRow::kRho, b) = 0.0;

    double rmax = 0.0, sum_r = 0.0, sum_lnr = 0.0, sum_lnrs = 0.0, sum_rs = 0.0, sum_s2 = 0.0;
    double rlo = 0.0, rhi = 0.0;
    int m = 0;
    for (int t = c.rec_year(1); t <= c.rec_year(2); ++t) {
      if (!fitted_year(ctx, t)) continue;
      const double r = sr_observed_recruits(ctx, b, t);
      const double s = sr_observed_ssb(ctx, b, t - a1);
      // Logarithms of a zero recruitment would make the fit meaningless.
      if (!(r > 0.0) && (lognormal || type == 4 || type == 5))
        throw Fatal({fit_label(b) + ": the recruitment of " + std::to_string(calendar(ctx, t)) +
                         " is not positive,",
                     "       but its logarithm is needed (recruitment years " +
                         year_range(ctx, c.rec_year(1), c.rec_year(2)) + ")"});
      if (m == 0 || r < rlo) rlo = r;
      if (m == 0 || r > rhi) rhi = r;
      if (r > rmax) rmax = r;
      sum_r += r;
      // This sum is read only with lognormal errors or types 4 and 5, the cases where the test
      // above has demanded a positive recruitment.
      sum_lnr += exact_log(r);
      ++m;
      if (lognormal) {
        c.var_r(b) += exact_log(r) * exact_log(r);
        sum_lnrs += exact_log(r / s);
      } else {
        c.var_r(b) += r * r;
        sum_rs += r * s;
        sum_s2 += s * s;
      }
    }
    // Two years are the minimum because the standard deviations below divide by m - 1.
    if (m < 2)
      throw Fatal({fit_label(b) + " needs at least two recruitment years with a spawning stock;",
                   "       the recruitment years " + year_range(ctx, c.rec_year(1), c.rec_year(2)) +
                       " give " + std::to_string(m)});
    const double mean = (lognormal ? sum_lnr : sum_r) / static_cast<double>(m);
    // Until here var_r holds a sum of squares; now it becomes the variance with divisor m.
    // Recruitments 2, 4 and 6 give 56 / 3 - 16 = 2.667.
    c.var_r(b) = c.var_r(b) / static_cast<double>(m) - mean * mean;
    // Equal recruitments can leave a rounding residue below zero: a variance is never negative.
    if (c.var_r(b) < 0.0) c.var_r(b) = 0.0;

    double smax = 0.0, smin = 0.0, ssum = 0.0;
    int ns = 0;
    for (int y = c.ssb_year(1); y <= c.ssb_year(2); ++y) {
      const double s = sr_observed_ssb(ctx, b, y);
      if (ns == 0 || s > smax) smax = s;
      if (ns == 0 || s < smin) smin = s;
      ssum += s;
      ++ns;
    }
    const double smean = ns > 0 ? ssum / static_cast<double>(ns) : 0.0;
    if (ns == 0 && type >= 1 && type <= 5)
      throw Fatal({fit_label(b) + ": the spawning-stock years " +
                   year_range(ctx, c.ssb_year(1), c.ssb_year(2)) + " hold no year"});

    if (type == 1 || type == 2) {
      // The penalty divides by the recruitment variance, which equal recruitments make zero.
      if (c.sr_penalty(b) > 0 && rlo == rhi)
        throw Fatal({fit_label(b) + ": all recruitments of " +
                         year_range(ctx, c.rec_year(1), c.rec_year(2)) + " are equal,",
                     "       so the maximum recruitment penalty has no variance to work with"});
      double x[3];
      if (type == 1) {
        // Both starting values must be positive: the objective rejects zero, and the
        // multiplicative scatter in estimate could never move a parameter away from it.
        x[0] = kNinety * rmax;
        x[1] = smax / 10.0;
      } else {
        // Puts the starting peak at the mean spawning stock, with a height of 0.9 times the
        // largest recruitment, since alpha / (e beta) = 0.9 rmax when beta = 1 / smean.
        x[0] = kNinety * rmax * kE / smean;
        x[1] = 1.0 / smean;
      }
      x[2] = 0.0;
      c.box(5) = b;
      // Built anew for each box so that its stored log recruitments belong to that box.
      objective_sr obj{ctx, b};
      estimate(ctx, obj, x, 2, work, kMaxRestarts);
      obj(x, 2);  // sets sigma at the result
      st.sr(SrRow::kAlpha, b) = x[0];
      st.sr(SrRow::kBeta, b) = x[1];
    } else if (type == 3) {
      st.sr(SrRow::kBeta, b) = smax;
      // Slope of the line through the origin: the geometric mean of r / s, or least squares for
      // additive errors. Ratios 2 and 8 give 4, and with the hinge at smax = 50 alpha becomes 200.
      const double g = lognormal ? exact_exp(sum_lnrs / static_cast<double>(m)) : sum_rs / sum_s2;
      st.sr(SrRow::kAlpha, b) = st.sr(SrRow::kBeta, b) * g;
    } else if (type == 4 || type == 5) {
      st.sr(SrRow::kAlpha, b) = exact_exp(sum_lnr / static_cast<double>(m));
      // The plateau is the geometric mean recruitment under either error type; only the hinge
      // differs between types 4 and 5.
      st.sr(SrRow::kBeta, b) = type == 4 ? smin : smean;
    } else {
      st.sr(SrRow::kAlpha, b) = sum_r / static_cast<double>(m);
      // Rescales the variance from divisor m to m - 1: 2.667 * 3 / 2 = 4, so sigma is 2. Unlike
      // the other types, this overwrites sigma whatever its value on entry.
      st.sr(SrRow::kSigma, b) = std::sqrt(static_cast<double>(m) * c.var_r(b) / static_cast<double>(m - 1));
    }

    // As in the objective, a sigma that is not positive on entry is kept. The residuals need alpha
    // and beta stored first.
    if (type >= 3 && type <= 5 && st.sr(SrRow::kSigma, b) > 0.0) {
      const double alpha = st.sr(SrRow::kAlpha, b);
      const double beta = st.sr(SrRow::kBeta, b);
      double ss = 0.0;
      for (int t = c.rec_year(1); t <= c.rec_year(2); ++t) {
        if (!fitted_year(ctx, t)) continue;
        const double r = sr_observed_recruits(ctx, b, t);
        const double rhat = two_line(alpha, beta, sr_observed_ssb(ctx, b, t - a1));
        const double e = lognormal ? exact_log(r / rhat) : r - rhat;
        ss += e * e;
      }
      st.sr(SrRow::kSigma, b) = std::sqrt(ss / static_cast<double>(m - 1));
    }
  }

  // Lets code that looks parameters up by box, such as equilibrium_rec, find the shared relation
  // under sex 2 as well.
  if (c.sr_box > 0)
    for (int k = SrRow::kAlpha; k <= SrRow::kRho; ++k) st.sr(k, 2) = st.sr(k, 1);
}

}  // namespace

void sr_fit(RunContext& ctx) {
  // Every data year is refreshed, since the fit reads spawning stocks both at t - a1 and over the
  // ssb_year range. Weights precede the spawning stock within a year, as in getn.
  for (int y = 1; y <= ctx.cntrl.year(YearSlot::kLastData); ++y) {
    getwaa(ctx, y);
    getssb(ctx, y);
  }
  fit_relations(ctx);
}

}  // namespace hake
