// Fixed-format writers: the decimal digits come from std::to_chars with a precision, which rounds
// the exact binary value correctly (ties to even) as printf does, so every compiler and
// optimisation level writes the same text.
#include "support/number_format.hpp"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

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
    // 9.99995e4 -> "1.000e+05" is already folded into the exponent by to_chars.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, digits - 1);
    if (res.ec != std::errc()) return stars(width);  // more digits than any field holds
    const std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
    const std::size_t e = s.find('e');
    mant += s[0];
    for (std::size_t i = 2; i < e; ++i) mant += s[i];
    int x10 = 0;
    std::from_chars(s.data() + e + 2, s.data() + s.size(), x10);
    exp10 = (s[e + 1] == '-' ? -x10 : x10) + 1;  // 0.dddd scales by one more power of ten
  }
  // Negative zero is not negative: it is written as zero.
  std::string r = v < 0 ? "-0." : "0.";
  r += mant;
  const int ea = exp10 < 0 ? -exp10 : exp10;
  if (ea <= 99) r += letter;
  r += exp10 < 0 ? '-' : '+';
  if (ea > 99) r += static_cast<char>('0' + ea / 100 % 10);
  r += static_cast<char>('0' + ea / 10 % 10);
  r += static_cast<char>('0' + ea % 10);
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
  char buf[700];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed, digits);
  if (res.ec != std::errc()) return stars(width);  // more digits than any field holds
  std::string r = std::string(neg ? "-" : "") + std::string(buf, static_cast<std::size_t>(res.ptr - buf));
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
