// Every F row is written as absolute F limits (the same in every run), so that one factor means
// one scenario whatever a bootstrap run's own current F is; catch limits that never bind keep
// the F limits in force.
#include "options/plan.hpp"

#include <algorithm>
#include <cmath>

#include "support/fatal.hpp"

namespace hake::options {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i - 1); }

// The intermediate years, the same in every scenario.
std::vector<search::LimitChange> intermediate_years(const Plan& plan) {
  std::vector<search::LimitChange> v;
  const int last = plan.first_varied() - 1;
  if (last < 1) return v;
  const search::RunFolder& run = *plan.run;
  if (plan.intermediate == Intermediate::StatusQuo) {
    for (int b = 1; b <= run.n_box; ++b)
      for (int g = 1; g <= run.gears[at(b)]; ++g) v.push_back({b, g, 1, last, search::kNoCatchLimit, kCurrentF});
  } else if (plan.intermediate == Intermediate::Tac) {
    v.push_back({plan.box, plan.fleet, 1, last, plan.intermediate_tac, plan.f_max});
  }
  return v;
}

}  // namespace

double Plan::factor_cap() const {
  double top = 0.0;
  for (const auto& fleets : current_f)
    for (const double f : fleets) top = std::max(top, f);
  return top > 0.0 ? f_max / top : 0.0;
}

search::TrialScenario factor_scenario(const Plan& plan, double factor, const std::string& title) {
  search::TrialScenario s{title, intermediate_years(plan)};
  for (int b = 1; b <= plan.run->n_box; ++b)
    for (int g = 1; g <= plan.run->gears[at(b)]; ++g)
      // F = 0 needs no current F (it is tried before the current F is known).
      s.changes.push_back({b, g, plan.first_varied(), 0, search::kNoCatchLimit,
                           factor == 0.0 ? 0.0 : factor * plan.current_f[at(b)].at(at(g))});
  return s;
}

search::TrialScenario status_quo_scenario(const Plan& plan, const std::string& title) {
  search::TrialScenario s{title, intermediate_years(plan)};
  for (int b = 1; b <= plan.run->n_box; ++b)
    for (int g = 1; g <= plan.run->gears[at(b)]; ++g)
      s.changes.push_back({b, g, plan.first_varied(), 0, search::kNoCatchLimit, kCurrentF});
  return s;
}

search::TrialScenario catch_scenario(const Plan& plan, double catch_limit, const std::string& title) {
  search::TrialScenario s{title, intermediate_years(plan)};
  s.changes.push_back({plan.box, plan.fleet, plan.first_varied(), 0, catch_limit, plan.f_max});
  return s;
}

bool held_at_cap(double limit, double landings, const AtCap& cap, bool one_fleet) {
  if (std::isnan(cap.landings) || std::isnan(landings)) return false;
  // The same F gives the same tables; a binding limit's solve may move the last digit.
  const bool at_cap = std::fabs(landings - cap.landings) <= 2.0 * half_unit(cap.landings);
  const double wanted = 1000.0 * limit;
  return at_cap && !(one_fleet && landings >= wanted - half_unit(wanted));
}

std::array<std::vector<double>, 2> read_current_f(const report::RunData& data, const search::RunFolder& run,
                                                 int scenario) {
  std::array<std::vector<double>, 2> f;
  for (int b = 1; b <= run.n_box; ++b) {
    const report::ClassTable& t = data.boxes.at(at(b)).classes[report::kFcurr];
    for (int g = 1; g <= run.gears[at(b)]; ++g) f[at(b)].push_back(t.value(scenario, 0, g - 1));
  }
  return f;
}

double run0(const report::RunData& data, const Plan& plan, int cls, int scenario, int year) {
  const report::BoxData& box = data.boxes.at(at(plan.box));
  if (cls >= report::kFbarT && !box.has_advice)
    throw Fatal({"ERROR: the program wrote no Fbar tables (FBART-" + std::to_string(plan.box) +
                 ".OUT): it does not take --fbar"},
                2);
  return box.classes[static_cast<std::size_t>(cls)].value(scenario, 0, year - 1);
}

Point read_point(const report::RunData& data, const Plan& plan, int scenario, double factor, bool exact) {
  Point p;
  p.factor = factor;
  p.exact = exact;
  p.fbar = run0(data, plan, report::kFbarT, scenario, plan.advice);
  p.ssb = run0(data, plan, report::kSsbio, scenario, plan.advice);
  p.ssb_next = run0(data, plan, report::kSsbio, scenario, plan.advice + 1);
  return p;
}

}  // namespace hake::options
