// Bracket, then secant steps with a close point either side, so that a near-linear function
// (Fbar is linear in the factor) settles at once and a curved one (SSB) in a few runs.
#include "options/solve.hpp"

#include <algorithm>
#include <cmath>

namespace hake::options {

Goal goal_of(const Row& row, double btrigger) { return {row.kind, row.value, btrigger}; }

double half_unit(double v) {
  const double a = std::fabs(v);
  if (!(a > 0.0) || !std::isfinite(a)) return 0.0;
  return 0.5 * std::pow(10.0, std::floor(std::log10(a)) + 1.0 - 4.0);
}

double residual(const Goal& g, const Point& p) {
  switch (g.kind) {
    case RowKind::SsbTarget:
      return g.target - p.ssb_next;
    case RowKind::MsyApproach:
      return p.fbar - g.target * std::min(1.0, p.ssb / g.btrigger);
    default:
      return p.fbar - g.target;
  }
}

namespace {

// The table shows the value as closely as it can: just below a power of ten it has a finer last
// digit than the target itself.
double table_step(double target, double read) {
  const double t = half_unit(target), r = half_unit(read);
  return r > 0.0 ? std::min(t, r) : t;
}

}  // namespace

double tolerance(const Goal& g, const Point& p) {
  constexpr double kSlack = 1.0 + 1e-9;
  switch (g.kind) {
    case RowKind::SsbTarget:
      return kSlack * table_step(g.target, p.ssb_next);
    case RowKind::MsyApproach: {
      const double ratio = std::min(1.0, p.ssb / g.btrigger);
      // Both Fbar and SSB are read from the tables.
      return kSlack * (table_step(g.target * ratio, p.fbar) +
                       (ratio < 1.0 ? g.target * half_unit(p.ssb) / g.btrigger : 0.0));
    }
    default:
      return kSlack * table_step(g.target, p.fbar);
  }
}

std::vector<double> next_factors(const Goal& g, const std::vector<Point>& points, double cap, int count,
                                 RowSearch& search) {
  search.state = RowSearch::State::Searching;
  search.best = -1;
  search.note.clear();
  const Point* lo = nullptr;  // largest factor below the answer
  const Point* hi = nullptr;  // smallest factor above it
  double best_size = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Point& p = points[i];
    if (!p.exact) continue;
    const double r = residual(g, p);
    if (std::isnan(r)) continue;
    if (std::fabs(r) <= tolerance(g, p) && (search.best < 0 || std::fabs(r) < best_size)) {
      search.state = RowSearch::State::Found;
      search.best = static_cast<int>(i);
      best_size = std::fabs(r);
    }
    if (r < 0 && (lo == nullptr || p.factor > lo->factor)) lo = &p;
    if (r > 0 && (hi == nullptr || p.factor < hi->factor)) hi = &p;
  }
  if (search.state == RowSearch::State::Found) return {};
  const auto index = [&](const Point* p) { return static_cast<int>(p - points.data()); };
  if (hi != nullptr && hi->factor == 0.0) {
    search.state = RowSearch::State::BelowZero;
    search.best = index(hi);
    return {};
  }
  if (lo != nullptr && lo->factor >= cap) {
    search.state = RowSearch::State::AboveCap;
    search.best = index(lo);
    return {};
  }
  if (lo != nullptr && hi != nullptr) {
    const double w = hi->factor - lo->factor;
    if (w <= 1e-12 * hi->factor) {  // no factor left between them: the closer one
      search.state = RowSearch::State::Found;
      search.best = std::fabs(residual(g, *lo)) <= std::fabs(residual(g, *hi)) ? index(lo) : index(hi);
      search.note = "closest factor; the tables cannot meet the target more closely";
      return {};
    }
  }

  // A guess from a straight line through the two points closest to where the answer lies.
  std::vector<const Point*> usable;
  for (const Point& p : points)
    if (!std::isnan(residual(g, p))) usable.push_back(&p);
  double guess = std::nan("");
  if (lo != nullptr && hi != nullptr) {
    const double rl = residual(g, *lo), rh = residual(g, *hi);
    guess = lo->factor - rl * (hi->factor - lo->factor) / (rh - rl);
  } else if (lo != nullptr) {
    // Towards larger factors: the line through lo and the nearest other point.
    const Point* other = nullptr;
    for (const Point* p : usable)
      if (p != lo && p->factor != lo->factor &&
          (other == nullptr || std::fabs(p->factor - lo->factor) < std::fabs(other->factor - lo->factor)))
        other = p;
    if (other != nullptr) {
      const double r1 = residual(g, *lo), r2 = residual(g, *other);
      if (r2 != r1) guess = lo->factor - r1 * (other->factor - lo->factor) / (r2 - r1);
    }
  }
  std::vector<double> out;
  const double top = hi != nullptr ? hi->factor : cap;
  const double bottom = lo != nullptr ? lo->factor : 0.0;
  const bool inside = std::isfinite(guess) && guess > bottom && guess < top;
  if (!inside) guess = hi != nullptr ? 0.5 * (bottom + top) : std::nan("");
  if (std::isfinite(guess)) out.push_back(guess);
  if (hi == nullptr) {
    // The cap bounds every search: try it, so that a target beyond it is known at once.
    bool tried = false;
    for (const Point& p : points) tried = tried || (p.exact && p.factor == cap);
    if (!tried) out.push_back(cap);
  } else {
    // A close point either side of the guess, so that the next bracket is narrow.
    const double d = 0.1 * std::min(guess - bottom, top - guess);
    for (int j = 1; static_cast<int>(out.size()) < count && j <= count; ++j) {
      const double step = d * j / count;
      for (const double x : {guess - step, guess + step})
        if (static_cast<int>(out.size()) < count && x > bottom && x < top) out.push_back(x);
    }
  }
  if (static_cast<int>(out.size()) > std::max(count, 2)) out.resize(static_cast<std::size_t>(std::max(count, 2)));
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace hake::options
