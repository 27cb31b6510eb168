// What the user tells the report beyond the run itself: reference levels, scenario labels,
// units and the advice year, each checked once so that a bad value stops the tool before any
// file is written.
#pragma once

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace hake::report {

constexpr double kNoLevel = std::numeric_limits<double>::quiet_NaN();

// Spawning-stock reference levels of one box, in the unit of its SSBIO table; NaN = not given.
struct Levels {
  double blim = kNoLevel, bpa = kNoLevel, btrigger = kNoLevel;
  bool btrigger_derived = false;  // taken from bpa, not given
  // Fishing-mortality reference points, in Fbar units when the run has Fbar tables, else
  // apical F; NaN = not given.
  double fmsy = kNoLevel, fpa = kNoLevel, flim = kNoLevel;
  bool has_fmsy() const { return !std::isnan(fmsy); }
  // Each run judged by SSB/MSY Btrigger and F/FMSY instead of its own benchmarks.
  bool given_basis() const { return has_fmsy() && has_btrigger(); }
  bool has_blim() const { return !std::isnan(blim); }
  bool has_bpa() const { return !std::isnan(bpa); }
  bool has_btrigger() const { return !std::isnan(btrigger); }
};

// Units of the tables, from the units of numbers and weights in the inputs.
struct Units {
  std::string numbers = "thousands", weights = "kg";
  std::string ssb, biomass, yield, recruits, f = "per year", per_recruit;
};
// "N,W" with N one of ones, thousands, millions and W one of g, kg, t. Throws Fatal.
Units parse_units(const std::string& text);

struct Settings {
  std::array<Levels, 2> levels;     // box 1, box 2
  std::vector<std::string> labels;  // one per scenario
  bool labels_given = false;
  std::string labels_file;
  Units units = parse_units("thousands,kg");
  int advice_year = 0;  // calendar year; 0 = the second projection year
  bool advice_year_from_options = false;  // taken from the run folder's options table
  double tac = kNoLevel;  // catch before the advice year, in the scenario file's unit
  bool partial = false;   // --partial: report a run that did not finish
  int fbar_first = 0, fbar_last = 0;  // --fbar A1-A2; 0 = not given
};

// "A1-A2": two whole ages, A1 <= A2. Throws Fatal naming the option.
std::array<int, 2> parse_age_range(const std::string& option, const std::string& text);

// Throws Fatal (status 2, a command line that does not fit the run) unless the --fbar ages
// A1-A2 are ages of every one of the `boxes` boxes, whose ages run from first_age to last_age.
// Shared by every tool that takes --fbar.
void check_fbar_ages(int first, int last, int boxes, const std::array<int, 2>& first_age,
                     const std::array<int, 2>& last_age);

// Scenario label for tables: the user's name or "scenario N".
std::string scenario_label(const Settings& s, int scenario);

// A strictly positive finite number, or Fatal naming the option.
double positive_number(const std::string& option, const std::string& text);
// A whole number, or Fatal naming the option.
int whole_number(const std::string& option, const std::string& text);
// Scenario names from FILE, one a line (line ends and trailing blanks dropped). Throws Fatal.
std::vector<std::string> read_labels(const std::string& path);

}  // namespace hake::report
