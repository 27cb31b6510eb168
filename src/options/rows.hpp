// The rows of a catch-options table: which bases there are, what each needs from the user, and
// which the user gets. A row is one management basis held from the advice year to the end.
#pragma once

#include <limits>
#include <string>
#include <vector>

namespace hake::options {

constexpr double kNotGiven = std::numeric_limits<double>::quiet_NaN();

// Reference points and catches the user gives: F in Fbar units, SSB in the SSBIO tables' unit,
// catches in the scenario file's unit (thousands of the yield unit). NaN = not given.
struct Given {
  double fmsy = kNotGiven, fmsy_lower = kNotGiven, fmsy_upper = kNotGiven, fpa = kNotGiven,
         flim = kNotGiven, blim = kNotGiven, bpa = kNotGiven, btrigger = kNotGiven, tac = kNotGiven,
         advice = kNotGiven;
  double pstar = kNotGiven;  // a probability: P(Fbar > FMSY) at most this in the advice year
};

enum class RowKind {
  FTarget,      // every fleet's current F scaled so that Fbar in the advice year is the target
  MsyApproach,  // the same with target FMSY x min(1, SSB(advice year)/MSY Btrigger)
  SsbTarget,    // the same with SSB of the year after the advice year at the target
  StatusQuo,    // every fleet at each run's own current F
  Catch,        // a catch limit (landings) for one fleet, its F capped
  PStar,        // the largest such catch with P(Fbar > FMSY) at most P* in the advice year
};

struct Row {
  std::string key;    // as in options.csv
  std::string basis;  // as on the advice sheet
  RowKind kind = RowKind::FTarget;
  double value = 0.0;  // Fbar target, SSB target or catch; FMSY for the MSY approach; P* for PStar
};

// A standard row: its key, kind, basis text and the given values it needs (the first is its
// value, when it has one).
struct StandardRow {
  const char* key;
  RowKind kind;
  const char* basis;
  std::vector<double Given::*> needs;
};
const std::vector<StandardRow>& standard_rows();

// The option that gives a value of Given ("--fmsy" ...).
std::string option_name(double Given::*member);

struct RowList {
  std::vector<Row> rows;
  std::vector<std::string> left_out;  // "key (needs --x)" for standard rows without their inputs
};

// The rows of the table: `selected` keys (empty: every standard row whose inputs are given), in
// the standard order, then one row per --f value and one per --catch value. Throws Fatal
// (status 2) for an unknown key or a selected row whose inputs are missing.
RowList make_rows(const Given& given, const std::vector<std::string>& selected, const std::vector<double>& f_values,
                  const std::vector<double>& catches);

// Shortest text of a number that reads back the same.
std::string number_text(double v);

}  // namespace hake::options
