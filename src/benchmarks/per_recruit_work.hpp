// Per-age rates of the per-recruit computation, laid out once so that the benchmark searches
// repeat only the arithmetic that depends on F (sized once per run).
#pragma once

#include <array>

#include "state/equilibrium.hpp"
#include "support/offset_array.hpp"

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
  double stay = 1.0;    // 1 - t_own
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

  int first_age = 0;
  int last_age = -1;
  std::array<double, 2> p7_spawn{};  // month of spawning of each box
  bool avx2 = false;  // evaluate with AVX2 and FMA (the same bits as the portable path)
  OffsetArray<PerRecruitAge, 2> rows;  // (box 1..2, age first_age..last_age)

  // Sizes the rows for the ages of a run; made again only when the ages change.
  void size_for(int first, int last) {
    first_age = first;
    last_age = last;
    if (!rows.exists() || rows.lo(1) != first || rows.hi(1) != last)
      rows.create(Extent{1, 2}, Extent{first, last});
  }

  PerRecruitAge& row(int b, int a) { return rows(b, a); }
  const PerRecruitAge& row(int b, int a) const { return rows(b, a); }
};

}  // namespace hake
