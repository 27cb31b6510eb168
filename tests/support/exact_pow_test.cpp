// exact_pow: its stored bits (tests/support/pow_pairs.txt, from tools/pow_check.cpp --pairs on
// the ranges of the growth curves and spawner-recruit relations, identical with the C library's
// FMA variant masked), results that are exact, and the C library's special cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "support/exact_exp.hpp"
#include "support/exact_pow.hpp"
#include "hex_rows.hpp"

namespace hake {
namespace {

using exp_detail::from_bits;
using exp_detail::to_bits;

TEST(ExactPow, StoredBits) {
  int checked = 0, wrong = 0;
  for (const auto& row : hex_rows("pow_pairs.txt")) {
    const std::uint64_t x = row.at(0), y = row.at(1), z = row.at(2);
    ++checked;
    if (to_bits(exact_pow(from_bits(x), from_bits(y))) != z && ++wrong <= 5)
      ADD_FAILURE() << "exact_pow(" << std::hexfloat << from_bits(x) << ", " << from_bits(y) << ")";
  }
  EXPECT_GT(checked, 2900);
  EXPECT_EQ(wrong, 0);
}

TEST(ExactPow, ExactResultsAndSpecialCases) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double x, y, expected;
  };
  const Case cases[] = {
      {2.0, 10.0, 1024.0},  {9.0, 0.5, 3.0},     {0.25, -0.5, 2.0},     {10.0, -3.0, 0.001},
      {-2.0, 3.0, -8.0},    {-2.0, -2.0, 0.25},  {1.7, 1.0, 1.7},       {1.1, 2.0, 1.1 * 1.1},
      {0.0, 0.0, 1.0},      {1.0, inf, 1.0},     {-1.0, inf, 1.0},      {0.5, inf, 0.0},
      {0.5, -inf, inf},     {2.0, -inf, 0.0},    {0.0, 3.0, 0.0},       {-0.0, 3.0, -0.0},
      {-0.0, -3.0, -inf},   {-0.0, -2.0, inf},   {0.0, -0.5, inf},      {inf, -1.0, 0.0},
      {-inf, 3.0, -inf},    {-inf, -3.0, -0.0},  {-inf, 0.5, inf},      {10.0, 400.0, inf},
      {10.0, -400.0, 0.0},  {2.0, -1074.0, 0x1p-1074}, {2.0, 1023.0, 0x1p1023},
  };
  for (const Case& c : cases)
    EXPECT_EQ(to_bits(exact_pow(c.x, c.y)), to_bits(c.expected)) << c.x << " ^ " << c.y;
  EXPECT_TRUE(std::isnan(exact_pow(-2.0, 0.5)));
  EXPECT_TRUE(std::isnan(exact_pow(std::nan(""), 2.0)));
  EXPECT_EQ(exact_pow(std::nan(""), 0.0), 1.0);
}

}  // namespace
}  // namespace hake
