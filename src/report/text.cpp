// Number and escaping helpers built on std::to_chars, so output is the same with every compiler.
#include "report/text.hpp"

#include <charconv>
#include <cmath>

#include "support/number_format.hpp"

namespace hake::report {

// Turns numbers and strings into text for CSV, SVG and HTML. csv_number keeps full precision,
// fixed drops trailing zeros and html_fixed keeps them, while html_num picks the digits by size
// and hands ordinary values to html_fixed.
std::string csv_number(double v) {
  if (std::isnan(v)) return "NA";
  if (std::isinf(v)) return v > 0 ? "Inf" : "-Inf";
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string fixed(double v, int digits) {
  // A coordinate must be a number, so NaN and infinities become 0 here, not NA.
  if (!std::isfinite(v)) return "0";
  if (v == 0.0) v = 0.0;  // no "-0.00"
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, digits);
  std::string s(buf, r.ptr);
  // Zeros are trimmed only behind a point, else 100 would shrink to 1; 12.50 becomes 12.5 and 3.00
  // becomes 3.
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // A small negative value still gets here: -0.001 with two digits is "-0.00", trimmed to "-0".
  if (s == "-0") s = "0";
  return s;
}

std::string csv_field(const std::string& s) {
  if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) {
    // Quotes inside a quoted field are doubled.
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string xml_escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string html_fixed(double v, int digits) {
  if (std::isnan(v)) return "NA";
  // format_f is asked for a width of 24, so leading blanks are cut off.
  const std::string t = format_f(v == 0.0 ? 0.0 : v, 24, digits);
  return t.substr(t.find_first_not_of(' '));
}

std::string html_num(double v) {
  if (std::isnan(v)) return "NA";
  const double a = std::fabs(v);
  if (a != 0.0 && (a < 1e-3 || a >= 1e9)) {
    std::string t = format_e(v, 12, 4);
    return t.substr(t.find_first_not_of(' '));
  }
  return html_fixed(v, a >= 1000 ? 0 : a >= 100 ? 1 : a >= 1 ? 3 : 4);
}

}  // namespace hake::report
