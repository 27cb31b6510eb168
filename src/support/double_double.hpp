// Exact sums and products of doubles written without fused multiply-add, so that they give the
// same bits, at the same speed, on processors with and without FMA instructions.
#pragma once

#include <cstdint>
#include <cstring>

namespace hake::dd {

inline double from_bits(std::uint64_t u) {
  double d;
  std::memcpy(&d, &u, sizeof d);
  return d;
}
inline std::uint64_t to_bits(double d) {
  std::uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

// s + e == a + b exactly, s = fl(a + b).
[[gnu::always_inline]] inline void two_sum(double a, double b, double& s, double& e) {
  s = a + b;
  const double bv = s - a;
  e = (a - (s - bv)) + (b - bv);
}

// The same when |a| >= |b| (or a == 0).
[[gnu::always_inline]] inline void fast_two_sum(double a, double b, double& s, double& e) {
  s = a + b;
  e = b - (s - a);
}

// a == hi + lo with hi holding the top 26 bits (Veltkamp); exact unless |a| > 2^995.
[[gnu::always_inline]] inline void split(double a, double& hi, double& lo) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  hi = c - (c - a);
  lo = a - hi;
}

// p + e == a * b exactly, p = fl(a * b) (Dekker), barring over- and underflow.
[[gnu::always_inline]] inline void two_prod(double a, double b, double& p, double& e) {
  p = a * b;
  double ah, al, bh, bl;
  split(a, ah, al);
  split(b, bh, bl);
  e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}

// The same from the FMA instruction, in code compiled for it (kFused): the same exact error.
template <bool kFused>
[[gnu::always_inline]] inline void two_prod_any(double a, double b, double& p, double& e) {
  if constexpr (kFused) {
    p = a * b;
    e = __builtin_fma(a, b, -p);
  } else {
    two_prod(a, b, p, e);
  }
}

// fl(a * b + c) with a single rounding, as std::fma gives it, barring over- and underflow:
// the exact product and sum, the rest rounded to odd so that the last rounding is not a second
// one (Boldo and Melquiond's emulation). A few dozen operations against the C library's
// software fma, which is far slower where the processor has no FMA.
[[gnu::always_inline]] inline double fma(double a, double b, double c) {
  double ph, pl, th, tl, v, ve;
  two_prod(a, b, ph, pl);
  two_sum(c, ph, th, tl);
  two_sum(tl, pl, v, ve);
  if (ve != 0.0) {
    std::uint64_t u = to_bits(v);
    if ((u & 1) == 0) {  // v inexact and even: the odd neighbour on ve's side
      if ((ve > 0.0) == (v > 0.0)) {
        ++u;
      } else {
        --u;
      }
      v = from_bits(u);
    }
  }
  const double z = th + v;
  return z == 0.0 ? a * b + c : z;  // an exact zero: the product is exact, and so is its sign
}

}  // namespace hake::dd
