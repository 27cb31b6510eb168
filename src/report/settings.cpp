// Parsing of the report's own settings; every message names the option and the value.
#include "report/settings.hpp"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/fatal.hpp"

namespace hake::report {

namespace {

// Checks what the user gives the report as text (units, numbers, an age range, a labels file) and
// turns it into values, or throws a Fatal that quotes the offending input. Parsing is strict: a
// text must fit as a whole, so trailing characters are refused and not ignored. An age range
// passes two stages, first its form in parse_age_range and then, once the ages of the boxes are
// known, its limits in check_fbar_ages. Labels are matched to scenarios by line position, with a
// numbered name as the fallback.
[[noreturn]] void fail(const std::string& text) { throw Fatal({"ERROR: " + text}); }

// Name of a mass of 10^k kg.
std::string mass_name(int k) {
  // The units accepted by parse_units add up to multiples of 3 from -3 to 12, so they all find a
  // named case here.
  switch (k) {
    case -3: return "g";
    case 0: return "kg";
    case 3: return "t";
    case 6: return "thousand t";
    case 9: return "million t";
    case 12: return "billion t";
    default: return "10^" + std::to_string(k) + " kg";
  }
}

}  // namespace

// Scenarios count from 1 and labels from 0. A scenario beyond the list gets its number as a name,
// so a short or empty list of labels is allowed.
std::string scenario_label(const Settings& s, int scenario) {
  if (scenario >= 1 && static_cast<std::size_t>(scenario) <= s.labels.size())
    return s.labels[static_cast<std::size_t>(scenario - 1)];
  return "scenario " + std::to_string(scenario);
}

Units parse_units(const std::string& text) {
  const std::size_t comma = text.find(',');
  // Exactly one comma is required; a second one would otherwise end up in the unit of weights.
  if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos)
    fail("--units " + text + ": expected the unit of numbers and of weights, e.g. thousands,kg");
  Units u;
  u.numbers = text.substr(0, comma);
  u.weights = text.substr(comma + 1);
  int n = 0, w = 0;  // powers of ten: numbers in ones, weights in kg
  if (u.numbers == "ones") n = 0;
  else if (u.numbers == "thousands") n = 3;
  else if (u.numbers == "millions") n = 6;
  else fail("--units " + text + ": the unit of numbers must be ones, thousands or millions");
  if (u.weights == "g") w = -3;
  else if (u.weights == "kg") w = 0;
  else if (u.weights == "t") w = 3;
  else fail("--units " + text + ": the unit of weights must be g, kg or t");
  // Yields are numbers x weight; spawning stock and biomass are numbers x weight / 1000.
  u.yield = mass_name(n + w);
  // For thousands,kg the powers are n = 3 and w = 0: yield is in 10^3 kg, "t", and these two in
  // 10^6 kg, "thousand t".
  u.ssb = u.biomass = mass_name(n + w + 3);
  u.recruits = u.numbers;
  u.per_recruit = u.weights + " per recruit";
  return u;
}

// Plain decimal notation: digits with an optional sign, point and exponent (no hexadecimal,
// no "inf" or "nan", which strtod would also take).
bool decimal(const std::string& t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  bool digits = false;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, digits = true;
  if (i < t.size() && t[i] == '.') ++i;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, digits = true;
  // Digits on either side of the point are enough: "5." and ".5" pass, "." does not.
  if (!digits) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    // An exponent needs something after its mark and sign, so "1e" and "1e+" are refused.
    if (i >= t.size()) return false;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
  }
  return i == t.size();
}

double positive_number(const std::string& option, const std::string& text) {
  if (!decimal(text)) fail(option + " " + text + ": expected a positive number");
  // strtod sets errno on a range error but does not clear it on success, so a value left by an
  // earlier call would refuse a good number.
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v) ||
      !(v > 0.0))
    fail(option + " " + text + ": expected a positive number");
  return v;
}

// Zero and negative numbers pass. The limits of 100000 either way are inclusive and keep the cast
// from long to int exact.
int whole_number(const std::string& option, const std::string& text) {
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || v < -100000 ||
      v > 100000)
    fail(option + " " + text + ": expected a whole number");
  return static_cast<int>(v);
}

std::array<int, 2> parse_age_range(const std::string& option, const std::string& text) {
  // The search starts at the second character, so a leading minus sign is not taken for the
  // separator: "-2" has no separator and is refused, and "-2-6" fails because "-2" is not all
  // digits.
  const std::size_t dash = text.find('-', 1);
  const auto age = [&](const std::string& t) {
    // At most four digits are allowed, so stoi cannot overflow.
    if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos || t.size() > 4)
      fail(option + " " + text + ": expected two ages, as in 2-6");
    return std::stoi(t);
  };
  if (dash == std::string::npos) fail(option + " " + text + ": expected two ages, as in 2-6");
  const int a1 = age(text.substr(0, dash)), a2 = age(text.substr(dash + 1));
  if (a1 > a2) fail(option + " " + text + ": the first age is above the last");
  return {a1, a2};
}

// The range must lie within the ages of each box, ends included. With boxes of ages 1-10 and 0-8,
// the range 2-9 passes the first and fails the second. `boxes` may be at most 2, the size of the
// arrays.
void check_fbar_ages(int first, int last, int boxes, const std::array<int, 2>& first_age,
                     const std::array<int, 2>& last_age) {
  for (int b = 1; b <= boxes; ++b) {
    const std::size_t bi = static_cast<std::size_t>(b - 1);
    if (first < first_age[bi] || last > last_age[bi])
      throw Fatal({"ERROR: --fbar " + std::to_string(first) + "-" + std::to_string(last) +
                       ": the ages are not all ages of box " + std::to_string(b) + ", which has ages " +
                       std::to_string(first_age[bi]) + " to " + std::to_string(last_age[bi])},
                  2);
  }
}

std::vector<std::string> read_labels(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // On some platforms a directory opens without an error, so the stream test alone would not catch
  // it.
  if (std::filesystem::is_directory(path)) fail("the labels file " + path + " is a directory");
  if (!in) fail("cannot open the labels file " + path);
  std::vector<std::string> labels;
  for (std::string line; std::getline(in, line);) {
    // The file is read in binary, so the carriage return of a CRLF line end is still there and is
    // dropped here with trailing blanks and tabs.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.pop_back();
    labels.push_back(line);
  }
  while (!labels.empty() && labels.back().empty()) labels.pop_back();
  // Blank lines at the end are gone by now. One in the middle is an error, because dropping it
  // would move each later name to the scenario before its own.
  for (std::size_t i = 0; i < labels.size(); ++i)
    if (labels[i].empty())
      fail(path + ":" + std::to_string(i + 1) + ": error: empty scenario name");
  return labels;
}

}  // namespace hake::report
