// exp with the same bits on every machine and from every compiler. The argument is reduced to
// k/128 + r with |r| <= ln 2/256, exp(r) - 1 comes from a degree-5 polynomial and 2^(k/128)
// from a table; every multiply-add is rounded once, as a fused one: by the FMA instruction where
// the processor has it, by an exact emulation (dd::fma) elsewhere, so a processor without FMA
// gives the same bits at a few times the cost. The bits are those of the C library's exp on
// x86-64 processors with FMA, which the tables and summaries were first computed with.
#pragma once

#include <cmath>
#include <cstdint>

#include "support/double_double.hpp"

namespace hake {

// exp(x), correctly rounded in all but rare cases (error below 0.52 ulp); the exported form,
// dispatched once to hardware FMA where the processor has it.
double exact_exp(double x);

namespace exp_detail {

constexpr double kInvLn2N = 0x1.71547652b82fep0 * 128;  // 128 / ln 2
constexpr double kShift = 0x1.8p52;  // adding it rounds to an integer held in the low bits
constexpr double kNegLn2HiN = -0x1.62e42fefa0000p-8;  // -ln 2 / 128: high part, exact products
constexpr double kNegLn2LoN = -0x1.cf79abc9e3b3ap-47;  // and the rest
// exp(r) - 1 - r ~ r^2 (C2 + r C3) + r^4 (C4 + r C5) on |r| <= ln 2/256.
constexpr double kC2 = 0x1.ffffffffffdbdp-2;
constexpr double kC3 = 0x1.555555555543cp-3;
constexpr double kC4 = 0x1.55555cf172b91p-5;
constexpr double kC5 = 0x1.1111167a4d017p-7;
constexpr unsigned kTopTiny = 0x3c9;   // biased exponent of 2^-54: below it exp(x) is 1 + x
constexpr unsigned kTopLarge = 0x408;  // of 512: from there the scale may leave the range

// For k = 0..127: bits of T(k) and bits of H(k) less k << 45, with 2^(k/128) = H(k) (1 + T(k)).
extern const std::uint64_t kTable[256];

// Arguments outside the main range: |x| < 2^-54, |x| >= 512, infinities and NaN.
double exp_outside(double x);

using dd::from_bits;
using dd::to_bits;
inline unsigned abs_top(double x) { return static_cast<unsigned>(to_bits(x) >> 52) & 0x7ffu; }

// a * b + c rounded once: the instruction in code compiled for FMA (kFused), else emulated.
template <bool kFused>
[[gnu::always_inline]] inline double fused(double a, double b, double c) {
  if constexpr (kFused) {
    return std::fma(a, b, c);
  } else {
    return dd::fma(a, b, c);
  }
}

struct Reduced {
  double tmp;           // 2^(k/128) exp(r) = scale (1 + tmp)
  std::uint64_t sbits;  // bits of scale = 2^(k/128), exponent of k/128 included
  std::uint64_t ki;     // k, in the low bits
};

template <bool kFused = false>
[[gnu::always_inline]] inline Reduced reduce(double x) {
  double kd = fused<kFused>(kInvLn2N, x, kShift);
  const std::uint64_t ki = to_bits(kd);
  kd -= kShift;
  const double r = fused<kFused>(kd, kNegLn2LoN, fused<kFused>(kd, kNegLn2HiN, x));
  const std::uint64_t idx = 2 * (ki % 128);
  const double tail = from_bits(kTable[idx]);
  const std::uint64_t sbits = kTable[idx + 1] + (ki << 45);
  const double r2 = r * r;
  const double tmp = fused<kFused>(r2 * r2, fused<kFused>(r, kC5, kC4),
                                   fused<kFused>(r2, fused<kFused>(r, kC3, kC2), tail + r));
  return {tmp, sbits, ki};
}

// The fused evaluation replayed with every multiply-add emulated: exact, and slow.
double exp_replayed(double x);

// Without FMA instructions: the same operations unfused, which differ from the fused ones by
// less than 2^-58.4 of the scale (each of the five roundings that change is below 2^-61 of it,
// and 2^(k/128) (1 + tmp) is within 2^-8 of it). Where that cannot move the last rounding, the
// result is the fused one; otherwise (a few arguments in a hundred) it is replayed exactly. k
// itself must be the fused one: its product is off by at most 2^-37, so only k within that of
// a half-integer is replayed. The first product by ln 2 / 128 is exact in both (k < 2^17).
[[gnu::always_inline]] inline double exp_unfused(double x) {
  const double ph = kInvLn2N * x;
  double kd = ph + kShift;
  const std::uint64_t ki = to_bits(kd);
  kd -= kShift;
  if (std::fabs(std::fabs(ph - kd) - 0.5) <= 0x1p-36) [[unlikely]] return exp_replayed(x);
  const double r = kd * kNegLn2LoN + (kd * kNegLn2HiN + x);
  const std::uint64_t idx = 2 * (ki % 128);
  const double tail = from_bits(kTable[idx]);
  const double scale = from_bits(kTable[idx + 1] + (ki << 45));
  const double r2 = r * r;
  const double tmp = (r2 * r2) * (r * kC5 + kC4) + (r2 * (r * kC3 + kC2) + (tail + r));
  const double st = scale * tmp;
  const double margin = scale * 0x1p-57;
  const double y = scale + (st + margin);
  if (y == scale + (st - margin)) [[likely]] return y;
  return exp_replayed(x);
}

// The body for the kernels that compile it into their own instruction-set variants; kFused
// only in code compiled for FMA.
template <bool kFused = false>
[[gnu::always_inline]] inline double exp_inline(double x) {
  if (abs_top(x) - kTopTiny >= kTopLarge - kTopTiny) [[unlikely]] {
    if (abs_top(x) < kTopTiny) return 1.0 + x;  // exp(0) in every per-recruit age of some runs
    return exp_outside(x);
  }
  if constexpr (kFused) {
    const Reduced rd = reduce<true>(x);
    const double scale = from_bits(rd.sbits);
    return std::fma(scale, rd.tmp, scale);
  } else {
    return exp_unfused(x);
  }
}

}  // namespace exp_detail

}  // namespace hake
