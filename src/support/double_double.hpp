// Exact sums and products of doubles written without fused multiply-add, so that they give the
// same bits, at the same speed, on processors with and without FMA instructions.
#pragma once

namespace hake::dd {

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

}  // namespace hake::dd
