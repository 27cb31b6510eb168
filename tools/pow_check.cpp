// By-hand measure of how far exact_pow is from the correctly rounded power (quad precision as
// the reference): the largest error in ulps and the share of results not correctly rounded, on
// the argument ranges of the growth curves and spawner-recruit relations and over a wide range.
//   g++ -std=c++20 -O2 -ffp-contract=off -Isrc tools/pow_check.cpp src/support/exact_pow.cpp \
//       src/support/exact_log.cpp src/support/exact_log_table.cpp src/support/exact_exp.cpp \
//       src/support/cpu_features.cpp -lquadmath -o /tmp/pow_check
//   /tmp/pow_check 10000000
// With --pairs N it prints N argument/bit triples from the same ranges instead (x, y, x^y in
// hex) for tests/support/pow_pairs.txt; make them with and without the C library's FMA
// variant masked (GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2_Usable,-FMA_Usable,-AVX2,-FMA,-FMA4)
// and check that the two lists are identical.
#include <quadmath.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>

#include "support/double_double.hpp"
#include "support/exact_pow.hpp"

namespace {

struct Range {
  const char* name;
  std::function<void(std::mt19937_64&, double&, double&)> draw;
};

double ulps(double got, __float128 exact) {
  const double d = static_cast<double>(exact);
  const double ulp = std::nextafter(std::fabs(d), INFINITY) - std::fabs(d);
  return static_cast<double>(fabsq(static_cast<__float128>(got) - exact) / ulp);
}

using hake::dd::to_bits;

}  // namespace

int main(int argc, char** argv) {
  const bool pairs = argc > 1 && std::strcmp(argv[1], "--pairs") == 0;
  const long long count = argc > 1 + pairs ? std::atoll(argv[1 + pairs]) : 10000000LL;
  using U = std::uniform_real_distribution<double>;
  const Range ranges[] = {
      // 1 - k exp(-K (t - t0)) to the power 1/k, lengths to the power b, weights over a to 1/b.
      {"growth base^(1/p4)",
       [](std::mt19937_64& g, double& x, double& y) {
         x = U(0.0, 1.0)(g);
         y = 1.0 / U(0.05, 3.0)(g);
       }},
      {"length^p6",
       [](std::mt19937_64& g, double& x, double& y) {
         x = U(1.0, 250.0)(g);
         y = U(2.0, 4.0)(g);
       }},
      {"(W/p5)^(1/p6)",
       [](std::mt19937_64& g, double& x, double& y) {
         x = std::exp(U(-2.0, 16.0)(g));
         y = 1.0 / U(2.0, 4.0)(g);
       }},
      {"relations (5h)^1.25, (alpha phi0)^c",
       [](std::mt19937_64& g, double& x, double& y) {
         x = std::exp(U(-5.0, 10.0)(g));
         y = U(-1.5, 1.5)(g);
       }},
      {"wide: x in 1e-30..1e30, |y| < 20",
       [](std::mt19937_64& g, double& x, double& y) {
         x = std::exp(U(-69.0, 69.0)(g));
         y = U(-20.0, 20.0)(g);
       }},
  };
  std::mt19937_64 gen(35);
  if (pairs) {
    std::printf("# x, y and exact_pow(x, y) (bits, hex), made by tools/pow_check.cpp --pairs\n");
    for (const Range& r : ranges) {
      for (long long i = 0; i < count / 5; ++i) {
        double x = 0.0, y = 0.0;
        r.draw(gen, x, y);
        std::printf("%016llx %016llx %016llx\n", static_cast<unsigned long long>(to_bits(x)),
                    static_cast<unsigned long long>(to_bits(y)),
                    static_cast<unsigned long long>(to_bits(hake::exact_pow(x, y))));
      }
    }
    return 0;
  }
  int status = 0;
  double worst_subnormal = 0.0;
  long long subnormal = 0;
  for (const Range& r : ranges) {
    double worst = 0.0;
    long long off = 0, n = 0;
    for (long long i = 0; i < count / 5; ++i) {
      double x = 0.0, y = 0.0;
      r.draw(gen, x, y);
      const __float128 exact = powq(static_cast<__float128>(x), static_cast<__float128>(y));
      const double got = hake::exact_pow(x, y);
      const double e = ulps(got, exact);
      if (!std::isfinite(e)) continue;
      if (std::fabs(static_cast<double>(exact)) < 0x1p-1022) {  // rounds twice: counted apart
        ++subnormal;
        if (e > worst_subnormal) worst_subnormal = e;
        continue;
      }
      ++n;
      if (e > worst) worst = e;
      if (got != static_cast<double>(exact)) ++off;
    }
    std::printf("%-36s %lld arguments: largest error %.4f ulp, %lld (%.5f%%) not correctly rounded\n",
                r.name, n, worst, off, 100.0 * off / n);
    if (worst >= 1.0) status = 1;
  }
  std::printf("subnormal results: %lld, largest error %.4f ulp\n", subnormal, worst_subnormal);
  return status;
}
