// The reduction, both evaluations and the special arguments of exact_log.
#include "support/exact_log.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include "support/cpu_features.hpp"
#include "support/double_double.hpp"

namespace hake {

namespace log_detail {

namespace {

using dd::from_bits;
using dd::to_bits;

void renormalize(Triple& t) {
  dd::two_sum(t.m, t.l, t.m, t.l);
  dd::two_sum(t.h, t.m, t.h, t.m);
  dd::two_sum(t.m, t.l, t.m, t.l);
}

Triple times(const Triple& a, double b) {
  Triple p;
  double e0, p1, e1;
  dd::two_prod(a.h, b, p.h, e0);
  dd::two_prod(a.m, b, p1, e1);
  double t;
  dd::two_sum(e0, p1, p.m, t);
  p.l = t + e1 + a.l * b;
  renormalize(p);
  return p;
}

Triple plus(const Triple& a, const Triple& b) {
  Triple s;
  double t0, t1, t2;
  dd::two_sum(a.h, b.h, s.h, t0);
  dd::two_sum(a.m, b.m, s.m, t1);
  dd::two_sum(s.m, t0, s.m, t2);
  s.l = a.l + b.l + t1 + t2;
  renormalize(s);
  return s;
}

// The arguments outside the positive finite doubles.
double log_outside(double x) {
  const std::uint64_t u = to_bits(x);
  if ((u << 1) == 0) return -std::numeric_limits<double>::infinity();
  if (u >> 63) return std::isnan(x) ? x + x : (x - x) / 0.0;  // the default NaN, as the C library
  return x + x;  // +inf, NaN
}

}  // namespace

double rounded(const Triple& v) {
  double s, d;
  dd::two_sum(v.h, v.m, s, d);
  const double rest = d + v.l;
  if (rest > 0.0) {
    const double up = std::nextafter(s, std::numeric_limits<double>::infinity());
    if ((d - (up - s) * 0.5) + v.l > 0.0) return up;
  } else if (rest < 0.0) {
    const double down = std::nextafter(s, -std::numeric_limits<double>::infinity());
    if ((d + (s - down) * 0.5) + v.l < 0.0) return down;
  }
  return s;
}

[[gnu::always_inline]] inline Reduced reduce_inline(double x) {
  std::uint64_t u = to_bits(x);
  int e = 0;
  if (u < 0x0010000000000000u) {  // subnormal
    u = to_bits(x * 0x1p52);
    e = -52;
  }
  e += static_cast<int>(u >> 52) - 1023;
  const int i = static_cast<int>((u >> 45) & 127);
  std::uint64_t mbits = u & 0x000fffffffffffffu;
  if (i >= 53) {  // m from 1 + 53/128 on: m/2 in [0.707, 1), so that x near 1 keeps e = 0
    mbits |= 0x3fe0000000000000u;
    e += 1;
  } else {
    mbits |= 0x3ff0000000000000u;
  }
  // m c - 1 in two exact products: m's top 26 bits and the rest, each times c's 8 bits.
  const double m = from_bits(mbits);
  const double mh = from_bits(mbits & ~((std::uint64_t{1} << 27) - 1));
  const double c = kTable[i][0];
  return {(mh * c - 1.0) + (m - mh) * c, i, e};
}

template <bool kFused>
[[gnu::always_inline]] inline Pair pair_inline(const Reduced& red) {
  const double r = red.r;
  // log1p(r) = r - r^2/2 + r^3 (1/3 - r/4 + ... + r^8/11), the tail below 2^-80 |r|.
  double r2h, r2l;
  dd::two_prod_any<kFused>(r, r, r2h, r2l);
  // In pairs and powers of r (Estrin), a shorter chain of dependent operations than Horner's.
  const auto c = [](int k) { return kSeries[k - 1][0]; };
  const double r4 = r2h * r2h;
  const double low = (c(3) + c(4) * r) + r2h * (c(5) + c(6) * r);
  const double high = ((c(7) + c(8) * r) + r2h * (c(9) + c(10) * r)) + r4 * c(11);
  const double q = (low + r4 * high) * (r2h * r);
  double ph, pl;
  dd::fast_two_sum(r, -0.5 * r2h, ph, pl);
  pl += q - 0.5 * r2l;
  const double* t = kTable[red.i];
  const double e = red.e;
  double s1, t1, s2, t2;
  dd::two_sum(e * kLn2[0], t[1], s1, t1);
  dd::two_sum(s1, ph, s2, t2);
  Pair v;
  dd::fast_two_sum(s2, t1 + t2 + (e * kLn2[1] + t[2] + pl), v.hi, v.lo);
  return v;
}

Reduced reduce(double x) { return reduce_inline(x); }
Pair log_pair(const Reduced& red) { return pair_inline<false>(red); }

Triple log_triple(const Reduced& red) {
  const double r = red.r;
  Triple p = {kSeries[17][0], kSeries[17][1], kSeries[17][2]};
  for (int k = 16; k >= 0; --k) p = plus(times(p, r), {kSeries[k][0], kSeries[k][1], kSeries[k][2]});
  p = times(p, r);
  const double e = red.e;
  Triple el;
  el.h = e * kLn2[0];
  dd::two_prod(e, kLn2[1], el.m, el.l);
  el.l += e * kLn2[2];
  renormalize(el);
  const double* t = kTable[red.i];
  return plus(plus(el, {t[1], t[2], t[3]}), p);
}

}  // namespace log_detail

namespace {

template <bool kFused>
[[gnu::always_inline]] inline double log_inline(double x) {
  using namespace log_detail;
  const std::uint64_t u = to_bits(x);
  if (u - 0x0010000000000000u >= 0x7ff0000000000000u - 0x0010000000000000u) [[unlikely]] {
    if (u == 0 || u >= 0x7ff0000000000000u) return log_outside(x);  // subnormals go on
  }
  const Reduced red = reduce_inline(x);
  const auto [hi, lo] = pair_inline<kFused>(red);
  const double err = std::fabs(hi) * kPairMargin;
  const double y = hi + (lo + err);
  if (y == hi + (lo - err)) [[likely]] return y;
  return rounded(log_triple(red));
}

#if defined(__x86_64__)
// The FMA instruction only for the exact error of r * r: the same bits as the split.
[[gnu::target("fma")]] double log_fused(double x) { return log_inline<true>(x); }
#endif

}  // namespace

double exact_log(double x) {
#if defined(__x86_64__)
  if (has_avx2_fma()) return log_fused(x);
#endif
  return log_inline<false>(x);
}

}  // namespace hake
