// By-hand check of how often the C library's log differs from the correctly rounded logarithm
// (taken from quad precision, whose error is far below the double's half unit): the measure of
// what an own, correctly rounded log would change. Run it as it is for the library's FMA
// variant and with the FMA and AVX2 variants masked for the other one:
//   g++ -std=c++20 -O2 -ffp-contract=off tools/log_check.cpp -lquadmath -o /tmp/log_check
//   /tmp/log_check 100000000
//   GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2_Usable,-FMA_Usable,-AVX2,-FMA,-FMA4 /tmp/log_check 100000000
// Arguments: count (default 10^8), drawn uniformly from (0, 1) (the random stream's normal
// deviates take log of a square radius there), every 16th one log-uniformly from 1e-23 to 1e23
// (recruitments, spawning stocks, their ratios and mean squared errors in the fits), every 64th
// one from all positive finite bit patterns.
#include <quadmath.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {
std::uint64_t bits(double d) {
  std::uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}
double value(std::uint64_t u) {
  double d;
  std::memcpy(&d, &u, sizeof d);
  return d;
}
}  // namespace

int main(int argc, char** argv) {
  const long long count = argc > 1 ? std::atoll(argv[1]) : 100000000LL;
  std::mt19937_64 gen(20261216);
  std::uniform_real_distribution<double> unit(0.0, 1.0), decades(-23.0, 23.0);
  long long differ[3] = {0, 0, 0}, drawn[3] = {0, 0, 0};
  for (long long i = 0; i < count; ++i) {
    int kind = 0;
    double x = 0.0;
    if (i % 64 == 63) {
      kind = 2;
      do x = value(gen() >> 1); while (!(x > 0.0) || !std::isfinite(x));
    } else if (i % 16 == 15) {
      kind = 1;
      x = std::exp(decades(gen) * 2.302585092994046);
    } else {
      do x = unit(gen); while (x == 0.0);
    }
    ++drawn[kind];
    if (bits(std::log(x)) != bits(static_cast<double>(logq(static_cast<__float128>(x)))))
      ++differ[kind];
  }
  std::printf(
      "%lld arguments: %lld differ from the correctly rounded log (in (0, 1): %lld of %lld; "
      "1e-23 to 1e23: %lld of %lld; any bits: %lld of %lld)\n",
      count, differ[0] + differ[1] + differ[2], differ[0], drawn[0], differ[1], drawn[1],
      differ[2], drawn[2]);
  return 0;
}
