// exact_exp against stored bits of the C library's FMA exp: on the dispatched path and on the
// portable path (fused multiply-adds emulated), which must agree bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "support/cpu_features.hpp"
#include "support/exact_exp.hpp"
#include "support/exact_exp_avx2.hpp"
#include "hex_rows.hpp"

namespace hake {
namespace {

using exp_detail::from_bits;
using exp_detail::to_bits;

// The form a processor without FMA instructions runs: every fused multiply-add emulated.
double portable_exp(double x) { return exp_detail::exp_inline(x); }

std::vector<std::pair<std::uint64_t, std::uint64_t>> stored_pairs() {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs;
  for (const auto& row : hex_rows("exp_pairs.txt")) pairs.emplace_back(row.at(0), row.at(1));
  return pairs;
}

TEST(ExactExp, StoredPairsOfTheFmaVariantOnBothPaths) {
  const auto pairs = stored_pairs();
  ASSERT_GT(pairs.size(), 2000u);
  int wrong_dispatched = 0, wrong_portable = 0;
  for (const auto& [xb, yb] : pairs) {
    const double x = from_bits(xb);
    if (to_bits(exact_exp(x)) != yb) {
      if (++wrong_dispatched <= 5) ADD_FAILURE() << "exact_exp(" << std::hexfloat << x << ")";
    }
    if (to_bits(portable_exp(x)) != yb) {
      if (++wrong_portable <= 5) ADD_FAILURE() << "portable exp(" << std::hexfloat << x << ")";
    }
  }
  EXPECT_EQ(wrong_dispatched, 0);
  EXPECT_EQ(wrong_portable, 0);
}

TEST(ExactExp, ArgumentsOutsideTheTableRange) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double x;
    double expected;
  };
  const Case cases[] = {
      {0.0, 1.0},           {-0.0, 1.0},          {0x1p-60, 1.0},  {-0x1p-60, 1.0},
      {inf, inf},           {-inf, 0.0},          {710.0, inf},    {1e300, inf},
      {-746.0, 0.0},        {-1e300, 0.0},        {-1e32, 0.0},    {709.0, 0x1.d422d2be5dc9bp+1022},
      {-744.0, 0x1p-1073},  // subnormal result
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_bits(exact_exp(c.x)), to_bits(c.expected)) << std::hexfloat << c.x;
    EXPECT_EQ(to_bits(portable_exp(c.x)), to_bits(c.expected)) << std::hexfloat << c.x;
  }
  EXPECT_FALSE(std::signbit(exact_exp(-1e300)));
  EXPECT_TRUE(std::isnan(exact_exp(std::numeric_limits<double>::quiet_NaN())));
}

#if defined(__x86_64__)
[[gnu::target("fma")]] double fused_exp(double x) { return exp_detail::exp_inline<true>(x); }

// The unfused form decides most arguments without replaying the fused chain; where it does
// not, it replays it. Either way the bits must be the fused ones, on any argument.
TEST(ExactExp, UnfusedFormGivesTheFusedBits) {
  if (!has_avx2_fma()) GTEST_SKIP() << "no FMA instructions to compare with";
  std::mt19937_64 gen(12);
  std::uniform_real_distribution<double> wide(-745.2, 709.8), usual(-12.0, 2.0), unit(-1.0, 1.0);
  int wrong = 0;
  for (int i = 0; i < 1000000; ++i) {
    const double x = i % 3 == 0 ? wide(gen) : i % 3 == 1 ? usual(gen) : unit(gen);
    if (to_bits(portable_exp(x)) != to_bits(fused_exp(x)) && ++wrong <= 5)
      ADD_FAILURE() << std::hexfloat << x;
  }
  EXPECT_EQ(wrong, 0);
}
#endif

#if defined(__x86_64__)
[[gnu::target("avx2,fma")]] void exp4_of(const double* x, double* y) {
  _mm256_storeu_pd(y, exp_detail::exp4(_mm256_loadu_pd(x)));
}

// Four lanes give the bits of four scalar calls: the stored pairs four at a time, and every
// argument outside the table's range alone among ordinary lanes (a tiny lane is blended in, a
// large one sends all four lanes down the scalar path).
TEST(ExactExp, FourLanesGiveTheScalarBits) {
  if (!has_avx2_fma()) GTEST_SKIP() << "no AVX2 and FMA here";
  std::vector<double> args;
  for (const auto& [xb, yb] : stored_pairs()) args.push_back(from_bits(xb));
  const double inf = std::numeric_limits<double>::infinity();
  for (double odd : {0.0, -0.0, 0x1p-60, -0x1p-60, 0x1p-1074, inf, -inf, 710.0, -746.0, 600.0,
                     std::numeric_limits<double>::quiet_NaN()})
    for (int lane = 0; lane < 4; ++lane)
      for (int k = 0; k < 4; ++k) args.push_back(k == lane ? odd : -0.25 * (k + 1));
  while (args.size() % 4 != 0) args.push_back(1.0);
  // Blocks near the edges of the table's range, several odd lanes together.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double x : {-0.2, 0.0, -0.0, 0x1p-60, -0x1p-55, -0x1.fffffffffffffp-55, 0x1p-54, -0.7315, 0.0,
                   -0.0, 0.0, -0.0, -3.1, 1e-300, -5e-324, 12.5, -0.0, 700.0, -0.2, 0x1p-60, nan, -0.0,
                   -1.0, 2.0, -inf, inf, 0.0, -744.0, -511.9, 511.9, -1e-17, 1e-17})
    args.push_back(x);
  int wrong = 0;
  for (std::size_t i = 0; i < args.size(); i += 4) {
    double y[4];
    exp4_of(&args[i], y);
    for (std::size_t k = 0; k < 4; ++k)
      if ((to_bits(y[k]) != to_bits(exact_exp(args[i + k])) ||
           to_bits(y[k]) != to_bits(portable_exp(args[i + k]))) &&
          ++wrong <= 5)
        ADD_FAILURE() << "lane " << k << " exp(" << std::hexfloat << args[i + k] << ")";
  }
  EXPECT_EQ(wrong, 0);
}
#endif

}  // namespace
}  // namespace hake
