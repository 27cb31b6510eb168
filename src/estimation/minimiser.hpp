// Downhill simplex with random restarts: the one minimiser behind every estimate of the program.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "random/random.hpp"
#include "state/context.hpp"
#include "support/exact_exp.hpp"

namespace hake {

constexpr double kSimplexFtol = 1e-12;  // relative spread that ends one simplex run
constexpr int kSimplexIterations = 500;  // iteration cap of one simplex run
constexpr int kCheckDepth = 3;           // restarts compared by check
constexpr int kRestartLimit = 100;       // the callers' max_iter
constexpr int kSimplexMaxParams = 99;    // (n+1)*n must fit the callers' 9,900-value work arrays

// Work arrays owned by the caller, allocated once and reused by every minimisation.
// The simplex p holds vertex i (0-based) at p[i*n .. i*n+n-1] for the n of the current call.
struct SimplexWork {
  explicit SimplexWork(int nmax);

  int nmax;
  std::vector<double> p;     // (nmax+1)*nmax simplex vertices
  std::vector<double> y;     // nmax+1 objective values
  std::vector<double> c;     // centroid of the vertices but the worst
  std::vector<double> r;     // reflected point
  std::vector<double> e;     // expanded point
  std::vector<double> q;     // contracted point
  std::vector<double> hist;  // kCheckDepth rows of nmax+1: the latest restart results
  int restarts = 0;          // restarts run by the last call of estimate
  int last_iter = 0;         // simplex iterations of the last amoeba run
  bool stop_at_fixed_point = true;  // false runs every iteration to the cap (for comparison)
  // The objective gives the same value at the same point and the caller evaluates it again at
  // the result for whatever else it leaves behind: estimate then takes values it already knows
  // (the last result's, the simplex's own) instead of asking for them again.
  bool reuse_known_values = false;
};

// Convergence test over the last `depth` restart results (depth <= kCheckDepth); x holds the
// n parameters and the objective value, iter counts the restarts of this minimisation.
// converged = 1 when every pair of rows agrees within 1%, else 0.
void check(SimplexWork& work, const double* x, int iter, int& converged, int n, int depth);

// Same bits: -0.0 differs from 0.0 and a NaN equals itself.
inline bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// One Nelder-Mead run on the simplex held in work.p / work.y (n+1 vertices of n parameters).
// An iteration draws no random numbers and every objective gives the same value at the same
// point, so once an iteration leaves every vertex and value as it found them, each further one
// would repeat it to the cap: the run ends there with the count the cap gives.
// N > 0 fixes the parameter count at compile time (the one-parameter solves, which are most of
// the calls); N == 0 takes it from n. The operations and their order are the same either way.
template <int N = 0, class F>
void amoeba(F& func, SimplexWork& work, int n_given, double ftol, int& iter) {
  const int n = N > 0 ? N : n_given;
  const int mp = n + 1;
  double* p = work.p.data();
  double* y = work.y.data();
  double* c = work.c.data();
  double* r = work.r.data();
  double* e = work.e.data();
  double* q = work.q.data();
  bool moved = false;  // some vertex or value of this iteration changed a bit
  auto replace_worst = [&](int ihi, const double* pt, double v) {
    double* row = p + ihi * n;
    for (int j = 0; j < n; ++j) {
      moved = moved || !same_bits(row[j], pt[j]);
      row[j] = pt[j];
    }
    moved = moved || !same_bits(y[ihi], v);
    y[ihi] = v;
  };

  iter = 0;
  for (;;) {
    int ihi, inhi;
    if (y[0] > y[1]) {
      ihi = 0;
      inhi = 1;
    } else {
      ihi = 1;
      inhi = 0;
    }
    int ilo = 0;
    for (int i = 0; i < mp; ++i) {
      if (y[i] < y[ilo]) ilo = i;
      if (y[i] > y[ihi]) {
        inhi = ihi;
        ihi = i;
      } else if (y[i] > y[inhi] && i != ihi) {
        inhi = i;
      }
    }

    const double spread = std::fabs(y[ihi]) + std::fabs(y[ilo]);
    if (spread == 0.0) return;
    const double rtol = 2.0 * std::fabs(y[ihi] - y[ilo]) / spread;
    if (rtol < ftol) return;
    if (iter == kSimplexIterations) return;
    ++iter;
    moved = false;

    const double* worst = p + ihi * n;
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int i = 0; i < mp; ++i)
        if (i != ihi) s += p[i * n + j];
      c[j] = s / n;
    }
    for (int j = 0; j < n; ++j) r[j] = 2.0 * c[j] - worst[j];
    const double yr = func(static_cast<const double*>(r), n);

    if (yr <= y[ilo]) {
      for (int j = 0; j < n; ++j) e[j] = 2.0 * r[j] - c[j];
      const double ye = func(static_cast<const double*>(e), n);
      // The expansion wins whenever it beats the old best, even if the reflection was better.
      if (ye < y[ilo])
        replace_worst(ihi, e, ye);
      else
        replace_worst(ihi, r, yr);
    } else if (y[ilo] < yr && yr < y[inhi]) {
      replace_worst(ihi, r, yr);
    } else if (yr >= y[inhi]) {
      if (yr < y[ihi]) replace_worst(ihi, r, yr);
      // Contract towards the (possibly replaced) worst vertex.
      for (int j = 0; j < n; ++j) q[j] = 0.5 * c[j] + 0.5 * worst[j];
      const double yq = func(static_cast<const double*>(q), n);
      if (yq >= y[ihi]) {
        const double* best = p + ilo * n;
        for (int i = 0; i < mp; ++i) {
          if (i == ilo) continue;
          double* row = p + i * n;
          for (int j = 0; j < n; ++j) {
            const double v = 0.5 * (row[j] + best[j]);
            moved = moved || !same_bits(row[j], v);
            row[j] = v;
          }
          const double v = func(static_cast<const double*>(row), n);
          moved = moved || !same_bits(y[i], v);
          y[i] = v;
        }
      } else {
        replace_worst(ihi, q, yq);
      }
    }
    if (!moved && work.stop_at_fixed_point) {
      iter = kSimplexIterations;
      return;
    }
  }
}

// Minimises func from x[0..n-1]; on return x[0..n-1] is the best vertex of the last restart and
// x[n] its value. Restarts around the current point until three restarts agree, at most
// max_iter+1 times; each new simplex draws n normal deviates from the run's stream.
template <class F>
void estimate(RunContext& ctx, F& func, double* x, int n, SimplexWork& work, int max_iter) {
  if (n < 1 || n > work.nmax)
    throw std::invalid_argument("estimate: parameter count outside the work arrays");
  double* p = work.p.data();
  double* y = work.y.data();
  const bool reuse = work.reuse_known_values;
  bool x_value_known = false;  // x[n] is the value at x[0..n-1], from a restart's result
  int k = 0;
  for (;;) {
    for (int j = 0; j < n; ++j) p[j] = x[j];
    for (int i = 0; i < n; ++i) {
      double* row = p + (i + 1) * n;
      for (int j = 0; j < n; ++j) row[j] = x[j];
      // Multiplicative scatter: a parameter at 0 stays at 0 in every vertex.
      const double z = rnorm(ctx, ctx.cntrl.seed);
      row[i] = x[i] * exact_exp(0.5 * z);
    }
    y[0] = reuse && x_value_known ? x[n] : func(static_cast<const double*>(p), n);
    for (int i = 1; i <= n; ++i) y[i] = func(static_cast<const double*>(p + i * n), n);

    if (n == 1)
      amoeba<1>(func, work, n, kSimplexFtol, work.last_iter);
    else
      amoeba(func, work, n, kSimplexFtol, work.last_iter);

    // The best vertex of this restart replaces x even when an earlier restart did better.
    double best = 1e32;
    for (int i = 0; i <= n; ++i) {
      const double* row = p + i * n;
      const double v = reuse ? y[i] : func(row, n);
      if (v < best) {
        for (int j = 0; j < n; ++j) x[j] = row[j];
        x[n] = v;
        best = v;
        x_value_known = true;
      }
    }

    ++k;
    int converged = 0;
    check(work, x, k, converged, n, kCheckDepth);
    if (converged == 1 || k > max_iter) break;
  }
  work.restarts = k;
}

}  // namespace hake
