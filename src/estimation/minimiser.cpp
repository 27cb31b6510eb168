// Work arrays and the restart-agreement test of the simplex minimiser.
#include "estimation/minimiser.hpp"

namespace hake {

namespace {
int checked_size(int nmax) {
  if (nmax > kSimplexMaxParams) throw std::invalid_argument("SimplexWork: more than 99 parameters");
  return nmax < 1 ? 1 : nmax;
}
}  // namespace

// The member nmax is declared first and so initialised first; the sizes below read that checked
// value, not the raw argument.
SimplexWork::SimplexWork(int nmax_)
    : nmax(checked_size(nmax_)),
      p(static_cast<std::size_t>((nmax + 1) * nmax)),
      y(static_cast<std::size_t>(nmax + 1)),
      c(static_cast<std::size_t>(nmax)),
      r(static_cast<std::size_t>(nmax)),
      e(static_cast<std::size_t>(nmax)),
      q(static_cast<std::size_t>(nmax)),
      hist(static_cast<std::size_t>(kCheckDepth * (nmax + 1))) {}

void check(SimplexWork& work, const double* x, int iter, int& converged, int n, int depth) {
  converged = 0;
  if (depth < 1 || depth > kCheckDepth || n < 1 || n > work.nmax || iter < 1)
    throw std::invalid_argument("check: history outside the work arrays");
  const int width = n + 1;
  double* h = work.hist.data();  // row s (1-based) at h[(s-1)*width ..]
  auto row = [&](int s) { return h + (s - 1) * width; };

  // The first depth restarts only fill the history, so with depth 3 convergence can be reported
  // from the fourth restart on.
  if (iter <= depth) {
    double* dst = row(iter);
    for (int j = 0; j < width; ++j) dst[j] = x[j];
    return;
  }
  for (int j = 0; j < width; ++j) {
    // Rows move up from the oldest, which drops out, before the new result takes the last row.
    for (int s = 1; s < depth; ++s) row(s)[j] = row(s + 1)[j];
    row(depth)[j] = x[j];
  }
  for (int j = 0; j < width; ++j) {
    for (int s = 1; s <= depth; ++s) {
      for (int t = s; t <= depth; ++t) {
        const double divisor = row(t)[j];
        // Skipping a zero divisor lets a parameter that stays at 0 in every restart pass the test.
        // Otherwise one pair outside 1% is enough to fail: 100 against 101.5 gives 0.985.
        if (divisor == 0.0) continue;
        const double ratio = row(s)[j] / divisor;
        // Written so that a NaN ratio fails too.
        if (!(ratio >= 0.99 && ratio <= 1.01)) return;
      }
    }
  }
  converged = 1;
}

}  // namespace hake
