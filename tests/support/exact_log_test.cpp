// exact_log against the correctly rounded logarithm (tests/support/log_pairs.txt, made by
// tools/log_pairs.py from an 80-digit logarithm), on the fast path and on the accurate one alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "support/exact_exp.hpp"
#include "support/exact_log.hpp"
#include "hex_rows.hpp"

namespace hake {
namespace {

using exp_detail::from_bits;
using exp_detail::to_bits;

std::vector<std::pair<std::uint64_t, std::uint64_t>> stored_pairs() {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs;
  for (const auto& row : hex_rows("log_pairs.txt")) pairs.emplace_back(row.at(0), row.at(1));
  return pairs;
}

TEST(ExactLog, CorrectlyRoundedOnStoredPairs) {
  const auto pairs = stored_pairs();
  ASSERT_GT(pairs.size(), 7000u);
  int wrong = 0, wrong_accurate = 0;
  for (const auto& [xb, yb] : pairs) {
    const double x = from_bits(xb);
    if (to_bits(exact_log(x)) != yb && ++wrong <= 5)
      ADD_FAILURE() << "exact_log(" << std::hexfloat << x << ")";
    // The accurate evaluation alone, which the fast one leaves only the rare arguments.
    if (x != 1.0 &&
        to_bits(log_detail::rounded(log_detail::log_triple(log_detail::reduce(x)))) != yb &&
        ++wrong_accurate <= 5)
      ADD_FAILURE() << "accurate log(" << std::hexfloat << x << ")";
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(wrong_accurate, 0);
}

TEST(ExactLog, SpecialArgumentsAsTheCLibrary) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(to_bits(exact_log(1.0)), to_bits(0.0));  // +0, not -0
  EXPECT_EQ(exact_log(0.0), -inf);
  EXPECT_EQ(exact_log(-0.0), -inf);
  EXPECT_EQ(exact_log(inf), inf);
  for (double x : {-1.0, -0x1p-1074, -inf, nan, -nan})
    EXPECT_TRUE(std::isnan(exact_log(x))) << x;
  // The NaN of a negative argument prints as the C library's does.
  EXPECT_EQ(to_bits(exact_log(-1.0)), to_bits(std::log(-1.0)));
}

}  // namespace
}  // namespace hake
