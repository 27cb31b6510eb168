// Sorting and positions come from the summary phase itself (heapsort, positions), so that the
// report and the .STA files can never disagree on which run is the bound.
#include "report/stats.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "summary/summarize.hpp"

namespace hake::report {

Quantiles bootstrap_quantiles(std::vector<double> v, double ci) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  Quantiles q{kNaN, kNaN, kNaN};
  v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return std::isnan(x); }), v.end());
  const int n = static_cast<int>(v.size());
  q.runs = n;
  if (n == 0) return q;
  if (n >= 2) heapsort(n, v.data());
  const Positions p = positions(ci, n);
  const auto at = [&](int k) { return v[static_cast<std::size_t>(k - 1)]; };
  q.lower = at(p.lower);
  q.upper = at(p.upper);
  q.median = (n % 2 == 1 || p.median >= n) ? at(p.median) : (at(p.median) + at(p.median + 1)) / 2.0;
  q.widened = p.widened;
  return q;
}

Quantiles column_quantiles(const ClassTable& table, int scenario, int j, double ci) {
  std::vector<double> v;
  v.reserve(static_cast<std::size_t>(table.runs > 0 ? table.runs - 1 : 0));
  for (int r = 1; r < table.runs; ++r) v.push_back(table.value(scenario, r, j));
  return bootstrap_quantiles(std::move(v), ci);
}

}  // namespace hake::report
