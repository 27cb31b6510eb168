// The biological reference points of one run: Fmax, F0.1, the 90% and 75% rules, the F at 20%,
// 30% and 40% spawning potential, F at MSY, with their per-recruit and equilibrium values.
#pragma once

#include <array>

#include "state/context.hpp"

namespace hake {

// One reference point of every box ([0] box 1): F multiplier, yield and spawning stock per
// recruit, spawning-potential ratio, and the equilibrium yield and spawning stock there. The
// benchmark record keeps the members that PointFields names for the point.
struct ReferencePoint {
  std::array<double, 2> f{};
  std::array<double, 2> ypr{};
  std::array<double, 2> sspr{};
  std::array<double, 2> spr{};
  std::array<double, 2> yield{};
  std::array<double, 2> ssb{};
};

// Where a point's members go in the benchmark record (0: not recorded).
struct PointFields {
  int f, yield, ypr, sspr, spr, ssb;
};

// Fills benchmarks(r, b, 1..38) for every box of usable run r (1 = the deterministic run, the
// only one that writes progress lines). Leaves pr_type at 1.
void getyr(RunContext& ctx, int r);

}  // namespace hake
