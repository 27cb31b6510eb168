// The emulated fused multiply-add against the real one, on random operands and on the
// operands where a second rounding would show: products that nearly cancel the addend and
// short mantissas whose sums fall on ties.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "support/double_double.hpp"
#include "support/exact_exp.hpp"

namespace hake {
namespace {

using exp_detail::to_bits;

TEST(DoubleDouble, EmulatedFmaRoundsOnce) {
  std::mt19937_64 gen(5);
  std::uniform_int_distribution<int> expo(-30, 30);
  std::uniform_real_distribution<double> mant(1.0, 2.0);
  const auto any = [&](int scale) {
    const double v = std::ldexp(mant(gen), expo(gen) * scale / 30);
    return gen() & 1 ? -v : v;
  };
  const auto shortened = [](double v, int bits) {
    return std::ldexp(std::round(std::ldexp(v, bits)), -bits);
  };
  int wrong = 0;
  for (int i = 0; i < 400000; ++i) {
    double a = any(30), b = any(30), c = 0.0;
    switch (i % 4) {
      case 0: c = any(60); break;
      case 1: c = -(a * b); break;  // the product's rounding error is all that is left
      case 2: c = -(a * b) + std::ldexp(any(5), std::ilogb(a * b) - 53); break;
      default:  // few significant bits: exact sums on or next to ties
        a = shortened(a, 8);
        b = shortened(b, 8);
        c = shortened(any(20), 40);
    }
    if (to_bits(dd::fma(a, b, c)) != to_bits(std::fma(a, b, c)) && ++wrong <= 5)
      ADD_FAILURE() << std::hexfloat << a << " * " << b << " + " << c;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(to_bits(dd::fma(-0.0, 1.0, -0.0)), to_bits(-0.0));
  EXPECT_EQ(to_bits(dd::fma(2.0, 3.0, -6.0)), to_bits(0.0));
}

}  // namespace
}  // namespace hake
