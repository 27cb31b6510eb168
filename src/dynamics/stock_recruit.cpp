// Spawner-recruit predictions, equilibrium recruitment and the steepness conversions.
#include "dynamics/stock_recruit.hpp"

#include <algorithm>
#include <cmath>

#include "support/exact_exp.hpp"
#include "support/exact_log.hpp"
#include "support/exact_pow.hpp"

namespace hake {

namespace {
// The Ricker back-conversion constants are single precision.
constexpr double kRickerHScale = 0.20000000298023224;  // 0.2
constexpr double kRickerHPower = 0.800000011920929;    // 0.8

// Box whose relation a sex-specific run shares.
int shared_box(int sr_box) { return (sr_box == 1 || sr_box == 2) ? sr_box : 1; }
}  // namespace

// Called once ssb holds the spawning year: with a first age of 0 that is year y itself, so getn
// zeroes the age-0 cell and runs getwaa and getssb for y before coming here.
void recruits(RunContext& ctx, double& R, int b, int y) {
  Cntrl& cn = ctx.cntrl;
  const Statistics& st = ctx.stats;
  double S;
  int k;
  if (cn.sr_box <= 0) {
    S = st.ssb(b, y - cn.age(1, b));
    k = b;
  } else {
    S = 0.0;
    // With sr_box = 3 both sexes' stocks add up and box 1's parameters apply; with sr_box = 2 only
    // sex 2's stock counts, under its own parameters.
    for (int i = 1; i <= cn.n_box; ++i)
      if (i == cn.sr_box || cn.sr_box > 2) S = S + st.ssb(i, y - cn.age(1, i));
    k = shared_box(cn.sr_box);
  }
  cn.box(5) = k;

  const double alpha = st.sr(SrRow::kAlpha, k);
  const double beta = st.sr(SrRow::kBeta, k);
  switch (cn.sr_type(k)) {
    case 1:
      R = alpha * S / (S + beta);
      break;
    case 2:
      R = alpha * S * exact_exp(-beta * S);
      break;
    case 3:
    case 4:
    case 5:
      // Continuous at the hinge: with alpha = 100 and beta = 50, S = 20 gives 40 and S = 50 gives
      // 100.
      R = (S < beta) ? alpha * S / beta : alpha;
      break;
    default:
      R = alpha;
      break;
  }
  if (cn.sr_box > 0) R = R * cn.sex_fraction(b);
}

double equilibrium_rec(RunContext& ctx, int b, double phi1, double phi2) {
  const Cntrl& cn = ctx.cntrl;
  const Statistics& st = ctx.stats;
  const double phis[3] = {0.0, phi1, phi2};
  double phi;
  if (cn.sr_box <= 0) {
    phi = phis[b] / 1000.0;
  } else {
    phi = 0.0;
    for (int i = 1; i <= cn.n_box; ++i)
      if (i == cn.sr_box || cn.sr_box > 2) phi = phi + phis[i] / 1000.0;
  }

  const double alpha = st.sr(SrRow::kAlpha, b);
  const double beta = st.sr(SrRow::kBeta, b);
  switch (cn.sr_type(1)) {
    case 1:
      // Putting S = phi R into R = alpha S / (S + beta) gives R = alpha - beta / phi, negative
      // when phi is too small to sustain the stock, hence the floor at 0.
      return std::max(0.0, (alpha - beta / phi) / 1000.0);
    case 2:
      // At alpha phi <= 1 the logarithm below is zero or negative, so no positive equilibrium
      // exists.
      if (alpha * phi <= 1.0) return 0.0;
      return exact_log(alpha * phi) / beta / phi / 1000.0;
    case 3:
    case 4:
    case 5:
      return (phi >= beta / alpha) ? alpha / 1000.0 : 0.0;
    default:
      return st.sr(SrRow::kAlpha, b) / 1000.0;
  }
}

SrParameters beverton_holt_from_steepness(double r0, double h, double phi0) {
  SrParameters p;
  // h must exceed 0.2, where the denominator reaches 0. R0 = 100, h = 0.8 and phi0 = 2 give alpha
  // = 106.67 and beta = 13.33.
  p.alpha = 4.0 * h * r0 / (5.0 * h - 1.0);
  p.beta = (p.alpha - r0) * phi0;
  return p;
}

SrParameters ricker_from_steepness(double r0, double h, double phi0) {
  SrParameters p;
  p.alpha = exact_pow(5.0 * h, 1.25) / phi0;
  p.beta = exact_log(p.alpha * phi0) / (phi0 * r0);
  return p;
}

SteepnessParameters beverton_holt_to_steepness(double alpha, double beta, double phi0) {
  SteepnessParameters s;
  s.h = alpha * phi0 / (4.0 * beta + alpha * phi0);
  s.r0 = (alpha * phi0 - beta) / phi0;
  return s;
}

SteepnessParameters ricker_to_steepness(double alpha, double beta, double phi0) {
  SteepnessParameters s;
  // Inverts (5 h)^1.25 = alpha phi0, since 1 / 1.25 = 0.8.
  s.h = kRickerHScale * exact_pow(alpha * phi0, kRickerHPower);
  s.r0 = exact_log(alpha * phi0) / (phi0 * beta);
  return s;
}

}  // namespace hake
