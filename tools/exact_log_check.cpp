// By-hand check of exact_log against quad precision on many arguments: counts the misrounded
// results and measures the fast evaluation's largest error (which must stay below the margin
// of its rounding test). Quad precision cannot decide arguments whose logarithm lies within its
// own error of a rounding boundary; those are written to a file for tools/log_pairs.py --decide,
// which settles them with an 80-digit logarithm. A third file receives the 24 arguments whose
// logarithm came closest to a rounding boundary, for the test's table (tools/log_pairs.py).
//   g++ -std=c++20 -O2 -ffp-contract=off -Isrc tools/exact_log_check.cpp \
//       src/support/exact_log.cpp src/support/exact_log_table.cpp -lquadmath -o /tmp/exact_log_check
//   /tmp/exact_log_check 100000000 /tmp/undecided.txt /tmp/hardest.txt
// The arguments are drawn as in tools/log_check.cpp: uniform in (0, 1), every 16th one
// log-uniform from 1e-23 to 1e23, every 64th one from all positive finite bit patterns; and
// every 8th one within 2^-20 of 1, where cancellation is worst.
#include <quadmath.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "support/double_double.hpp"
#include "support/exact_log.hpp"

namespace {
using hake::dd::from_bits;
using hake::dd::to_bits;
}  // namespace

int main(int argc, char** argv) {
  const long long count = argc > 1 ? std::atoll(argv[1]) : 100000000LL;
  std::FILE* undecided = std::fopen(argc > 2 ? argv[2] : "/dev/null", "w");
  if (!undecided) return 2;
  std::mt19937_64 gen(20261218);
  std::uniform_real_distribution<double> unit(0.0, 1.0), decades(-23.0, 23.0), near(-1.0, 1.0);
  long long wrong = 0, open = 0, slow = 0;
  double worst_fast = 0.0;  // largest |fast - accurate| / |accurate|
  std::vector<std::pair<double, double>> hardest;  // (distance to the boundary, argument)
  for (long long i = 0; i < count; ++i) {
    double x = 0.0;
    if (i % 64 == 63) {
      do x = from_bits(gen() >> 1); while (!(x > 0.0) || !std::isfinite(x));
    } else if (i % 16 == 15) {
      x = std::exp(decades(gen) * 2.302585092994046);
    } else if (i % 8 == 7) {
      x = 1.0 + near(gen) * 0x1p-20;
    } else {
      do x = unit(gen); while (x == 0.0);
    }
    const double y = hake::exact_log(x);
    const __float128 q = logq(static_cast<__float128>(x));
    const double d = static_cast<double>(q);
    // The boundary on q's side of d: a tie of two doubles, exact in quad precision.
    const double other = q > static_cast<__float128>(d) ? std::nextafter(d, INFINITY)
                                                         : std::nextafter(d, -INFINITY);
    const __float128 mid = (static_cast<__float128>(d) + other) / 2;
    const double distance = x == 1.0 ? 1.0 : static_cast<double>(fabsq(q - mid) / fabsq(q));
    if (hardest.size() < 24 || distance < hardest.back().first) {
      if (hardest.size() == 24) hardest.pop_back();
      auto at = hardest.begin();
      while (at != hardest.end() && at->first < distance) ++at;
      hardest.insert(at, {distance, x});
    }
    if (distance < 0x1p-108) {
      ++open;
      std::fprintf(undecided, "%016llx %016llx\n", static_cast<unsigned long long>(to_bits(x)),
                   static_cast<unsigned long long>(to_bits(y)));
    } else if (to_bits(y) != to_bits(d)) {
      if (++wrong <= 10) std::printf("misrounded: log(%a) = %a, not %a\n", x, y, d);
    }
    if (x != 1.0) {
      const auto red = hake::log_detail::reduce(x);
      const auto fast = hake::log_detail::log_pair(red);
      const auto acc = hake::log_detail::log_triple(red);
      const double err = std::fabs(((fast.hi - acc.h) + (fast.lo - acc.m)) - acc.l) / std::fabs(acc.h);
      if (err > worst_fast) worst_fast = err;
      const double margin = std::fabs(fast.hi) * hake::log_detail::kPairMargin;
      if (fast.hi + (fast.lo + margin) != fast.hi + (fast.lo - margin)) ++slow;
    }
  }
  std::fclose(undecided);
  if (argc > 3) {
    std::FILE* out = std::fopen(argv[3], "w");
    if (!out) return 2;
    for (const auto& [distance, x] : hardest)
      std::fprintf(out, "%016llx  # 2^%.1f from a boundary\n",
                   static_cast<unsigned long long>(to_bits(x)), std::log2(distance));
    if (std::fclose(out) != 0) return 2;
  }
  std::printf(
      "%lld arguments: %lld misrounded, %lld left to the 80-digit check; the fast evaluation's "
      "largest error 2^%.2f of the result; %lld (%.4f%%) took the accurate one\n",
      count, wrong, open, std::log2(worst_fast), slow, 100.0 * slow / count);
  return wrong == 0 ? 0 : 1;
}
