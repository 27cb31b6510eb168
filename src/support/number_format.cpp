// Fixed-format writers: the decimal digits come from snprintf, which rounds the exact binary
// value correctly (ties to even), so every compiler and optimisation level writes the same text.
#include "support/number_format.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace hake {

std::string right_align(const std::string& s, int width) {
  if (static_cast<int>(s.size()) >= width) return s;
  return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

std::string left_align(const std::string& s, int width) {
  if (static_cast<int>(s.size()) >= width) return s;
  return s + std::string(static_cast<std::size_t>(width) - s.size(), ' ');
}

namespace {

std::string stars(int width) { return std::string(static_cast<std::size_t>(width > 0 ? width : 0), '*'); }

// NaN and infinities have no digits; they are written as words, right-aligned, so that the
// free-format reader takes them back.
bool special(double v, int width, std::string& out) {
  if (std::isnan(v)) {
    out = right_align("NaN", width);
  } else if (std::isinf(v)) {
    out = right_align(v < 0 ? "-Inf" : "Inf", width);
  } else {
    return false;
  }
  if (static_cast<int>(out.size()) > width) out = stars(width);
  return true;
}

// 0.dddd form with `letter` before a two-digit exponent; a three-digit exponent drops the letter.
std::string exponent_form(double v, int width, int digits, char letter) {
  std::string out;
  if (special(v, width, out)) return out;
  if (digits < 1) digits = 1;
  const double a = std::fabs(v);
  std::string mant;
  int exp10 = 0;
  if (a == 0.0) {
    mant.assign(static_cast<std::size_t>(digits), '0');
  } else {
    // d.ddd...e+X holds the value rounded to `digits` significant digits; a carry such as
    // 9.99995e4 -> "1.000e+05" is already folded into the exponent by snprintf.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, a);
    const std::string s(buf);
    const std::size_t e = s.find('e');
    mant += s[0];
    for (std::size_t i = 2; i < e; ++i) mant += s[i];
    exp10 = std::atoi(s.c_str() + e + 1) + 1;  // 0.dddd scales by one more power of ten
  }
  // Negative zero is not negative: it is written as zero.
  std::string r = v < 0 ? "-0." : "0.";
  r += mant;
  const int ea = exp10 < 0 ? -exp10 : exp10;
  char ebuf[16];
  if (ea <= 99)
    std::snprintf(ebuf, sizeof ebuf, "%c%c%02d", letter, exp10 < 0 ? '-' : '+', ea);
  else
    std::snprintf(ebuf, sizeof ebuf, "%c%03d", exp10 < 0 ? '-' : '+', ea);
  r += ebuf;
  if (static_cast<int>(r.size()) > width) return stars(width);
  return right_align(r, width);
}

}  // namespace

std::string format_e(double v, int width, int digits) { return exponent_form(v, width, digits, 'E'); }

std::string format_d(double v, int width, int digits) { return exponent_form(v, width, digits, 'D'); }

std::string format_f(double v, int width, int digits) {
  std::string out;
  if (special(v, width, out)) return out;
  if (digits < 0) digits = 0;
  const bool neg = v < 0;  // a negative value that rounds to zero keeps its sign; -0.0 does not
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", digits, std::fabs(v));
  std::string r = std::string(neg ? "-" : "") + buf;
  // The leading zero of a value below one is dropped only when the field has no room for it.
  if (static_cast<int>(r.size()) > width) {
    const std::size_t z = neg ? 1 : 0;
    if (r.size() > z + 1 && r[z] == '0' && r[z + 1] == '.') r.erase(z, 1);
  }
  if (static_cast<int>(r.size()) > width) return stars(width);
  return right_align(r, width);
}

std::string format_i(long long v, int width) {
  const std::string r = std::to_string(v);
  if (static_cast<int>(r.size()) > width) return stars(width);
  return right_align(r, width);
}

}  // namespace hake
