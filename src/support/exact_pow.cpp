// exact_pow: the special cases, then exp(y log x) from log x in double-double.
#include "support/exact_pow.hpp"

#include <cmath>
#include <limits>

#include "support/cpu_features.hpp"
#include "support/double_double.hpp"
#include "support/exact_exp.hpp"
#include "support/exact_log.hpp"

namespace hake {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// 0 for a non-integer, 1 for an odd integer, 2 for an even one (huge doubles are even).
int integer_kind(double y) {
  if (std::trunc(y) != y) return 0;
  if (std::fabs(y) >= 0x1p53) return 2;
  return std::fmod(y, 2.0) == 0.0 ? 2 : 1;
}

// exp(z + dz) for |z| < 512, |dz| <= 2^-50 |z|: exact_exp's reduction of z, with dz folded
// into its polynomial part (exp(dz) = 1 + dz to far below the last rounding).
template <bool kFused>
[[gnu::always_inline]] inline double exp_pair_inner(double z, double dz) {
  using namespace exp_detail;
  if (abs_top(z) < kTopTiny) return 1.0 + (z + dz);
  const Reduced rd = reduce<kFused>(z);
  const double scale = from_bits(rd.sbits);
  const double t = rd.tmp + dz * (1.0 + rd.tmp);
  return scale + scale * t;
}

// The same for |z| < 746: from 512 on, exp(z - 512 ln 2) scaled by 2^512 or 2^-512 (exact
// unless the result is subnormal, which rounds once more).
template <bool kFused>
[[gnu::always_inline]] inline double exp_pair(double z, double dz) {
  if (std::fabs(z) < 512.0) return exp_pair_inner<kFused>(z, dz);
  const double j = z > 0.0 ? 512.0 : -512.0;
  double zr, e;
  dd::two_sum(z, -j * log_detail::kLn2[0], zr, e);
  dd::fast_two_sum(zr, e + dz - j * log_detail::kLn2[1], zr, e);
  return exp_pair_inner<kFused>(zr, e) * (z > 0.0 ? 0x1p512 : 0x1p-512);
}

// x^y for finite x > 0; exp's multiply-adds fused by the instruction (kFused) or emulated, with
// the same bits.
template <bool kFused>
[[gnu::always_inline]] inline double pow_positive(double x, double y) {
  // log x within 2^-65 of itself: even at |y log x| = 709 that moves the result by less than
  // 0.03 ulp before the last rounding.
  const log_detail::Pair lx = log_detail::log_pair(log_detail::reduce(x));
  double z, dz;
  dd::two_prod(y, lx.hi, z, dz);
  if (!(std::fabs(z) < 746.0)) return z > 0.0 ? kInf : 0.0;  // also y huge (z infinite)
  dz += y * lx.lo;
  dd::fast_two_sum(z, dz, z, dz);
  return exp_pair<kFused>(z, dz);
}

#if defined(__x86_64__)
[[gnu::target("fma")]] double pow_fused(double x, double y) { return pow_positive<true>(x, y); }
#endif

double pow_any(double x, double y) {
#if defined(__x86_64__)
  if (has_avx2_fma()) return pow_fused(x, y);
#endif
  return pow_positive<false>(x, y);
}

}  // namespace

double exact_pow(double x, double y) {
  if (y == 0.0 || x == 1.0) return 1.0;
  if (std::isnan(x) || std::isnan(y)) return x + y;
  if (y == 1.0) return x;
  if (y == 2.0) return x * x;
  if (std::isinf(y)) {
    const double ax = std::fabs(x);
    if (ax == 1.0) return 1.0;
    return (ax > 1.0) == (y > 0.0) ? kInf : 0.0;
  }
  if (x == 0.0 || std::isinf(x)) {
    // 1/x^... with the sign of x only for odd integer y.
    const bool odd = integer_kind(y) == 1;
    const bool big = (x != 0.0) == (y > 0.0);
    const double r = big ? kInf : 0.0;
    return odd && std::signbit(x) ? -r : r;
  }
  if (x < 0.0) {
    const int kind = integer_kind(y);
    if (kind == 0) return (x - x) / (x - x);  // the default NaN, as the C library
    const double r = pow_any(-x, y);
    return kind == 1 ? -r : r;
  }
  return pow_any(x, y);
}

}  // namespace hake
