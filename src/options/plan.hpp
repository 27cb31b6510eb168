// The trial scenarios of the catch options and what run 0 of a trial tells: every row shares the
// intermediate years and differs only from the advice year on.
#pragma once

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "options/solve.hpp"
#include "report/run_data.hpp"
#include "search/trial_run.hpp"

namespace hake::options {

// The -999 code: each run's own current F.
constexpr double kCurrentF = -999.0;

enum class Intermediate { Scenario1, StatusQuo, Tac };

struct Plan {
  const search::RunFolder* run = nullptr;
  int box = 1, fleet = 1;  // the fleet of catch rows and of --intermediate tac; the box judged
  int advice = 0;          // year index of the advice year
  double f_max = 2.0;
  Intermediate intermediate = Intermediate::Scenario1;
  double intermediate_tac = 0.0;
  // Run 0's current F of every fleet, [box-1][fleet-1], from the first program run.
  std::array<std::vector<double>, 2> current_f;
  int first_varied() const { return advice - run->last_assessment; }  // projection year of the advice year
  // The largest factor: no fleet's F above f_max.
  double factor_cap() const;
};

// Scenarios of the three kinds of row, each with the intermediate years first.
search::TrialScenario factor_scenario(const Plan& plan, double factor, const std::string& title);
search::TrialScenario status_quo_scenario(const Plan& plan, const std::string& title);
search::TrialScenario catch_scenario(const Plan& plan, double catch_limit, const std::string& title);

// The catch rows' fleet at its F cap with no catch limit: run 0's landings of the box and its
// Fbar in the advice year, the most the fleet can take there. NaN: not tried.
struct AtCap {
  double landings = std::numeric_limits<double>::quiet_NaN();
  double fbar = std::numeric_limits<double>::quiet_NaN();
};

// Whether a catch row of limit `limit` (thousands of the yield unit), with run 0's landings
// `landings` in the advice year, is held at the F cap short of its limit: its landings are
// those at the cap to the tables' precision and, in a box of one fleet, below the limit.
bool held_at_cap(double limit, double landings, const AtCap& cap, bool one_fleet);

// Run 0's current F of every fleet, from the Fcurr tables of scenario `scenario`.
std::array<std::vector<double>, 2> read_current_f(const report::RunData& data, const search::RunFolder& run,
                                                 int scenario);

// Run 0's Fbar and SSB of the advice year and SSB of the year after, in scenario `scenario`.
Point read_point(const report::RunData& data, const Plan& plan, int scenario, double factor, bool exact);

// Run 0's value of table `cls` of the plan's box in year index `year`.
double run0(const report::RunData& data, const Plan& plan, int cls, int scenario, int year);

}  // namespace hake::options
