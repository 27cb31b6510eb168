// Fixed-format number writers shared by the tables, the summaries and the parameter table.
// Rounding is correct rounding of the exact binary value; NaN is written right-aligned.
#pragma once

#include <string>

namespace hake {

// Exponent form 0.dddd with E, right-aligned in `width` (e.g. format_e(1234.5678, 12, 4) is
// "  0.1235E+04"). Exponents beyond +-99 are written as sign and three digits without the letter.
std::string format_e(double v, int width, int digits);
// The same with the letter D.
std::string format_d(double v, int width, int digits);
// Fixed form with `digits` after the point; asterisks over the whole width on overflow.
std::string format_f(double v, int width, int digits);
// `s` preceded by blanks up to `width` characters (unchanged when it is as wide already).
std::string right_align(const std::string& s, int width);
// `s` padded with blanks on the right to `width` characters (never cut).
std::string left_align(const std::string& s, int width);

// Integer right-aligned in `width`; asterisks on overflow.
std::string format_i(long long v, int width);

}  // namespace hake
