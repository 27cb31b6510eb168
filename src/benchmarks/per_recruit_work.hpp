// Per-age rates of the per-recruit computation, laid out once so that the benchmark searches
// repeat only the arithmetic that depends on F (sized once per run).
#pragma once

#include <array>
#include <vector>

#include "state/equilibrium.hpp"

namespace hake {

// What one box contributes at one age of the per-recruit life table.
struct PerRecruitAge {
  bool active = false;  // the box takes part at this age
  bool close = false;   // the plus group is closed (geometric series) at this age
  int ap = 0;           // age whose rates apply (the plus age beyond it)
  double sel = 0.0;     // aggregate selectivity
  double m = 0.0;       // natural mortality
  double dmod = 0.0;    // aggregate discard modifier
  double t_own = 0.0;   // transfer coefficient of the box
  double t_other = 0.0; // transfer coefficient of the other box at the same age
  double mat = 0.0;     // maturity
  // Weight of slot 0 (spawning) and 1 (catch): a fixed value, or, for a closed plus group on a
  // growth curve, the curve age without the mean-age term that depends on Z.
  std::array<double, 2> w{};
  std::array<bool, 2> w_on_z{};
  std::array<double, 2> t_base{};
};

struct PerRecruitWork {
  static constexpr int kAges = 101;  // ages 0..100

  PerRecruitWork() : rows(2 * kAges) {}

  int first_age = 0;
  int last_age = -1;
  std::array<double, 2> p7_spawn{};  // month of spawning of each box
  std::vector<PerRecruitAge> rows;   // rows[(b-1)*kAges + a - first_age]

  PerRecruitAge& row(int b, int a) { return rows[static_cast<std::size_t>((b - 1) * kAges + a - first_age)]; }
  const PerRecruitAge& row(int b, int a) const {
    return rows[static_cast<std::size_t>((b - 1) * kAges + a - first_age)];
  }
};

}  // namespace hake
