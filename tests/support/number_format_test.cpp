// Fixed-format writers: field widths, correct rounding of the binary value, carries into the
// next power of ten, three-digit exponents, overflow asterisks and the non-numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>

#include "support/free_reader.hpp"
#include "support/number_format.hpp"

namespace hake {
namespace {

// Checks the fixed-width number writers against complete expected fields, blanks included. Each
// table row selects a writer through its Form and supplies value, width and digits; WritesTheField
// compares the text and then its length. Integers have a test of their own, and the last test
// passes E and D fields to FreeReader, so that writer and reader are held to the same notation,
// above all the three-digit exponent without a letter.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

enum class Form { E, D, F };

struct WriteCase {
  const char* what;
  Form form;
  double v;
  int width;
  // Digits after the point. In the E and D forms the mantissa is below one, so these are also its
  // significant digits: 1234.5678 with 4 gives 0.1235E+04.
  int digits;
  const char* expected;
};

class WriterCases : public ::testing::TestWithParam<WriteCase> {};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.what; }

TEST_P(WriterCases, WritesTheField) {
  const WriteCase& c = GetParam();
  // Stays empty if a Form is added without a branch below, so its rows fail instead of passing
  // unnoticed.
  std::string got;
  if (c.form == Form::E) got = format_e(c.v, c.width, c.digits);
  if (c.form == Form::D) got = format_d(c.v, c.width, c.digits);
  if (c.form == Form::F) got = format_f(c.v, c.width, c.digits);
  EXPECT_EQ(got, c.expected) << c.what;
  // Not implied by the comparison above: it catches a row whose expected text was typed with the
  // wrong number of blanks.
  EXPECT_EQ(static_cast<int>(got.size()), c.width) << c.what;
}

// The field 0.1000E+01 takes 10 characters, so -1.0 needs 11 and becomes asterisks at width 10.
// 99999.5 rounds to 1.0000 times 10^5 and is rescaled to 0.1000E+06. Exact ties go to the even
// digit: 12.125 gives 0.1212, 12.375 gives 0.1238. In the F form rounding can itself cause
// overflow, as 999999999.99995 needs a tenth integer digit. There -0.00001 keeps its sign while
// -0.0 loses it, and -0.5 at width 6 drops its leading zero because -0.5000 needs 7.
const WriteCase kWriteCases[] = {
    // Table form: 12 wide, 4 digits.
    {"positive value: two blanks", Form::E, 1234.5678, 12, 4, "  0.1235E+04"},
    {"negative value: one blank and the sign", Form::E, -1.0, 12, 4, " -0.1000E+01"},
    {"zero", Form::E, 0.0, 12, 4, "  0.0000E+00"},
    {"negative zero is written as zero", Form::E, -0.0, 12, 4, "  0.0000E+00"},
    {"one", Form::E, 1.0, 12, 4, "  0.1000E+01"},
    {"value below one", Form::E, 0.05, 12, 4, "  0.5000E-01"},
    {"carry into the next power of ten", Form::E, 9.99995e4, 12, 4, "  0.1000E+06"},
    {"no carry just below the halfway point", Form::E, 9.99949e4, 12, 4, "  0.9999E+05"},
    {"negative carry", Form::E, -0.999951, 12, 4, " -0.1000E+01"},
    // 0.11115 is stored a little below the decimal, 0.11125 a little above.
    {"binary value below the written tie rounds down", Form::E, 0.11115, 12, 4, "  0.1111E+00"},
    {"binary value above the written tie rounds up", Form::E, 0.11125, 12, 4, "  0.1113E+00"},
    {"exact binary tie rounds to even", Form::E, 12.125, 12, 4, "  0.1212E+02"},
    {"exact binary tie rounds to even, upward", Form::E, 12.375, 12, 4, "  0.1238E+02"},
    {"exponent 99 keeps its letter", Form::E, 1.0e98, 12, 4, "  0.1000E+99"},
    {"exponent 100 drops the letter", Form::E, 1.0e99, 12, 4, "  0.1000+100"},
    {"tiny value: three-digit negative exponent", Form::E, 1.0e-120, 12, 4, "  0.1000-119"},
    {"negative tiny value", Form::E, -1.0e-120, 12, 4, " -0.1000-119"},
    {"largest double", Form::E, std::numeric_limits<double>::max(), 12, 4, "  0.1798+309"},
    {"smallest subnormal", Form::E, std::numeric_limits<double>::denorm_min(), 12, 4,
     "  0.4941-323"},
    {"NaN right-aligned", Form::E, kNaN, 12, 4, "         NaN"},
    {"infinity right-aligned", Form::E, kInf, 12, 4, "         Inf"},
    {"negative infinity right-aligned", Form::E, -kInf, 12, 4, "        -Inf"},
    {"field too narrow for the sign", Form::E, -1.0, 10, 4, "**********"},
    // Summary form: 13 wide, 6 digits.
    {"summary positive", Form::E, 12345.6, 13, 6, " 0.123456E+05"},
    {"summary negative fills the field", Form::E, -12345.6, 13, 6, "-0.123456E+05"},
    {"summary rounding", Form::E, 2.0 / 3.0, 13, 6, " 0.666667E+00"},
    {"summary carry", Form::E, 0.99999951, 13, 6, " 0.100000E+01"},
    {"summary zero", Form::E, 0.0, 13, 6, " 0.000000E+00"},
    {"summary NaN", Form::E, kNaN, 13, 6, "          NaN"},
    // Parameter table: D form, 12 wide, 5 digits.
    {"D form", Form::D, 0.0012345, 12, 5, " 0.12345D-02"},
    {"D form negative", Form::D, -0.0052, 12, 5, "-0.52000D-02"},
    {"D form carry", Form::D, 9.999996, 12, 5, " 0.10000D+02"},
    {"D form three-digit exponent", Form::D, 2.5e-150, 12, 5, " 0.25000-149"},
    {"D form zero", Form::D, 0.0, 12, 5, " 0.00000D+00"},
    // Fixed forms 14.4 and 12.2.
    {"fixed 14.4", Form::F, 1234.56789, 14, 4, "     1234.5679"},
    {"fixed 14.4 small value keeps its zero", Form::F, 0.0052, 14, 4, "        0.0052"},
    {"fixed 14.4 negative", Form::F, -3.25, 14, 4, "       -3.2500"},
    {"fixed 14.4 largest that fits", Form::F, 999999999.99994, 14, 4, "999999999.9999"},
    {"fixed 14.4 overflow by rounding", Form::F, 999999999.99995, 14, 4, "**************"},
    {"fixed 14.4 overflow at 1e9", Form::F, 1.0e9, 14, 4, "**************"},
    {"fixed 14.4 negative overflow", Form::F, -999999999.0, 14, 4, "**************"},
    {"fixed negative that rounds to zero keeps its sign", Form::F, -0.00001, 14, 4,
     "       -0.0000"},
    {"fixed negative zero", Form::F, -0.0, 14, 4, "        0.0000"},
    {"fixed 12.2", Form::F, 0.125, 12, 2, "        0.12"},
    {"fixed 12.2 rounds the binary value", Form::F, 2.675, 12, 2, "        2.67"},
    {"fixed 12.2 overflow", Form::F, 1.0e10, 12, 2, "************"},
    {"fixed 12.2 largest", Form::F, 999999999.99, 12, 2, "999999999.99"},
    {"fixed NaN", Form::F, kNaN, 14, 4, "           NaN"},
    {"fixed infinity", Form::F, -kInf, 12, 2, "        -Inf"},
    {"fixed drops the leading zero only without room", Form::F, -0.5, 6, 4, "-.5000"},
};

INSTANTIATE_TEST_SUITE_P(Table, WriterCases, ::testing::ValuesIn(kWriteCases));

TEST(IntegerWriter, RightAlignedWithAsterisksOnOverflow) {
  EXPECT_EQ(format_i(0, 5), "    0");
  EXPECT_EQ(format_i(7, 5), "    7");
  EXPECT_EQ(format_i(-42, 5), "  -42");
  EXPECT_EQ(format_i(99999, 5), "99999");
  EXPECT_EQ(format_i(100000, 5), "*****");
  EXPECT_EQ(format_i(-9999, 5), "-9999");
  // The sign takes a column: -9999 fills all five, and -10000 would need six.
  EXPECT_EQ(format_i(-10000, 5), "*****");
  EXPECT_EQ(format_i(1990, 11), "       1990");
}

// What the tables write, the free-format reader must take back as the rounded value.
TEST(WriterRoundTrip, ReaderTakesBackEveryForm) {
  const double values[] = {1234.5678, -1.0, 0.0, 1e-120, 9.99995e4, 1e99, -3.5e-250, 7.25e300};
  for (double v : values) {
    for (int form = 0; form < 2; ++form) {
      const std::string s = form == 0 ? format_e(v, 12, 4) : format_d(v, 12, 5);
      std::istringstream in(s);
      FreeReader rd(in, "table");
      // A value absent from the list, so a read that left the item untouched would fail the
      // comparison.
      double back = -1234.0;
      rd.read() >> back;
      char want[40];
      // printf puts one digit before the point, so the precision is one less than the writer's
      // digits: 1234.5678 gives 1.235e+03, the same number as 0.1235E+04. Both texts name one
      // decimal value, so the doubles must be equal without a tolerance.
      std::snprintf(want, sizeof want, "%.*e", form == 0 ? 3 : 4, v);
      EXPECT_EQ(back, std::strtod(want, nullptr)) << s;
    }
  }
}

}  // namespace
}  // namespace hake
