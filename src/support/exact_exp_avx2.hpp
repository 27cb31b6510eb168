// exact_exp four lanes at a time with AVX2 and FMA, the same operations as the scalar form so
// every lane has the scalar's bits. Only for functions compiled for those instructions
// ([[gnu::target("avx2,fma")]]) and called after has_avx2_fma().
#pragma once

#if defined(__x86_64__)

#include <immintrin.h>

#include "support/exact_exp.hpp"

namespace hake::exp_detail {

[[gnu::target("avx2,fma"), gnu::always_inline]] inline __m256d exp4(__m256d x) {
  const __m256i top = _mm256_and_si256(_mm256_srli_epi64(_mm256_castpd_si256(x), 52),
                                       _mm256_set1_epi64x(0x7ff));
  // Lanes below 2^-54 (zero among them, as at spawning in January) take 1 + x below; only a
  // large, infinite or not-a-number lane sends all four to the scalar form.
  const __m256i tiny = _mm256_cmpgt_epi64(_mm256_set1_epi64x(kTopTiny), top);
  const __m256i outside = _mm256_cmpgt_epi64(top, _mm256_set1_epi64x(kTopLarge - 1));
  if (!_mm256_testz_si256(outside, outside)) [[unlikely]] {
    alignas(32) double v[4];
    _mm256_store_pd(v, x);
    for (double& e : v) e = exp_inline<true>(e);
    return _mm256_load_pd(v);
  }
  __m256d kd = _mm256_fmadd_pd(_mm256_set1_pd(kInvLn2N), x, _mm256_set1_pd(kShift));
  const __m256i ki = _mm256_castpd_si256(kd);
  kd = _mm256_sub_pd(kd, _mm256_set1_pd(kShift));
  const __m256d r = _mm256_fmadd_pd(kd, _mm256_set1_pd(kNegLn2LoN),
                                    _mm256_fmadd_pd(kd, _mm256_set1_pd(kNegLn2HiN), x));
  // Table pairs by four scalar loads: quicker than gathers on the processors at hand.
  const __m128i k01 = _mm256_castsi256_si128(ki);
  const __m128i k23 = _mm256_extracti128_si256(ki, 1);
  const auto pair = [](long long kk) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kTable + 2 * (kk & 127)));
  };
  const __m256i t01 = _mm256_setr_m128i(pair(_mm_cvtsi128_si64(k01)),
                                        pair(_mm_extract_epi64(k01, 1)));  // tail0 s0 tail1 s1
  const __m256i t23 = _mm256_setr_m128i(pair(_mm_cvtsi128_si64(k23)),
                                        pair(_mm_extract_epi64(k23, 1)));  // tail2 s2 tail3 s3
  const __m256d tail = _mm256_permute4x64_pd(
      _mm256_castsi256_pd(_mm256_unpacklo_epi64(t01, t23)), 0xD8);  // tail0..3
  const __m256i sbits = _mm256_add_epi64(
      _mm256_permute4x64_epi64(_mm256_unpackhi_epi64(t01, t23), 0xD8), _mm256_slli_epi64(ki, 45));
  const __m256d r2 = _mm256_mul_pd(r, r);
  const __m256d p23 = _mm256_fmadd_pd(r, _mm256_set1_pd(kC3), _mm256_set1_pd(kC2));
  const __m256d p45 = _mm256_fmadd_pd(r, _mm256_set1_pd(kC5), _mm256_set1_pd(kC4));
  const __m256d tmp = _mm256_fmadd_pd(_mm256_mul_pd(r2, r2), p45,
                                      _mm256_fmadd_pd(r2, p23, _mm256_add_pd(tail, r)));
  const __m256d scale = _mm256_castsi256_pd(sbits);
  return _mm256_blendv_pd(_mm256_fmadd_pd(scale, tmp, scale), _mm256_add_pd(_mm256_set1_pd(1.0), x),
                          _mm256_castsi256_pd(tiny));
}

}  // namespace hake::exp_detail

#endif
