// Four doubles that take part in arithmetic as one: a kernel written once as a template over its
// number type runs one value at a time (double) or four at a time (Lanes4), each lane with the
// same operations in the same order, so the four results have the bits of four single runs.
#pragma once

#include "support/exact_exp.hpp"

#if defined(__x86_64__)

#include <immintrin.h>

#include "support/exact_exp_avx2.hpp"

namespace hake {

#define HAKE_LANES4 [[gnu::target("avx2,fma")]] inline

// The arithmetic is the compiler's own on vector types, one IEEE operation per lane. The
// functions carry the AVX2 target and are not forced inline, so a template over the number type
// needs no target of its own: only a function compiled for AVX2 and FMA that inlines it whole
// ([[gnu::flatten]]) uses Lanes4, after has_avx2_fma().
struct Lanes4 {
  __m256d v;

  Lanes4() = default;
  Lanes4(double d) : v{d, d, d, d} {}  // implicit: a constant takes part in every lane
  HAKE_LANES4 explicit Lanes4(__m256d x) : v(x) {}
};

HAKE_LANES4 Lanes4 operator+(Lanes4 a, Lanes4 b) { return Lanes4(a.v + b.v); }
HAKE_LANES4 Lanes4 operator-(Lanes4 a, Lanes4 b) { return Lanes4(a.v - b.v); }
HAKE_LANES4 Lanes4 operator*(Lanes4 a, Lanes4 b) { return Lanes4(a.v * b.v); }
HAKE_LANES4 Lanes4 operator/(Lanes4 a, Lanes4 b) { return Lanes4(a.v / b.v); }
HAKE_LANES4 Lanes4 operator-(Lanes4 a) { return Lanes4(-a.v); }
HAKE_LANES4 Lanes4& operator+=(Lanes4& a, Lanes4 b) { return a = a + b; }

template <bool kFused = true>  // four lanes are always fused
HAKE_LANES4 Lanes4 lane_exp(Lanes4 x) {
  return Lanes4(exp_detail::exp4(x.v));
}

// f applied to each lane by itself, for what has no four-lane form.
template <class F>
HAKE_LANES4 Lanes4 per_lane(Lanes4 x, F f) {
  return Lanes4(__m256d{f(x.v[0]), f(x.v[1]), f(x.v[2]), f(x.v[3])});
}

#undef HAKE_LANES4

}  // namespace hake

#endif

namespace hake {

// kFused only in code compiled for FMA.
template <bool kFused = false>
[[gnu::always_inline]] inline double lane_exp(double x) {
  return exp_detail::exp_inline<kFused>(x);
}

template <class F>
[[gnu::always_inline]] inline double per_lane(double x, F f) {
  return f(x);
}

}  // namespace hake
