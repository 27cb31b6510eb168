// By-hand check of exact_exp against the C library's exp on this machine (run it where the C
// library picks its FMA variant, i.e. on a processor with AVX2 and FMA, without GLIBC_TUNABLES):
//   g++ -std=c++20 -O2 -ffp-contract=off -Isrc tools/exp_check.cpp src/support/exact_exp.cpp \
//       src/support/cpu_features.cpp -o /tmp/exp_check && /tmp/exp_check 100000000
// Arguments: count (default 10^8), drawn uniformly from [-12, 2] (the survival and growth
// terms of the objectives), every 16th one from [-745, 709.7] and every 64th one from all bit
// patterns. Prints the number of differing results of the dispatched and of the portable form.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "support/exact_exp.hpp"

namespace {
double portable(double x) { return hake::exp_detail::exp_inline(x); }
}  // namespace

int main(int argc, char** argv) {
  using hake::exp_detail::from_bits;
  using hake::exp_detail::to_bits;
  const long long count = argc > 1 ? std::atoll(argv[1]) : 100000000LL;
  std::mt19937_64 gen(20261216);
  std::uniform_real_distribution<double> near(-12.0, 2.0), wide(-745.0, 709.7);
  long long bad_dispatched = 0, bad_portable = 0;
  for (long long i = 0; i < count; ++i) {
    const double x = i % 64 == 63 ? from_bits(gen()) : i % 16 == 15 ? wide(gen) : near(gen);
    const std::uint64_t want = to_bits(std::exp(x));
    const bool nan = std::isnan(x);
    if (!nan && to_bits(hake::exact_exp(x)) != want && ++bad_dispatched <= 5)
      std::printf("dispatched: x=%a libc=%a\n", x, std::exp(x));
    if (!nan && to_bits(portable(x)) != want && ++bad_portable <= 5)
      std::printf("portable: x=%a libc=%a\n", x, std::exp(x));
  }
  std::printf("%lld arguments: %lld differ (dispatched), %lld differ (portable)\n", count,
              bad_dispatched, bad_portable);
  return bad_dispatched == 0 && bad_portable == 0 ? 0 : 1;
}
