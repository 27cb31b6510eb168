// The equilibrium spawning stock and yield that the benchmark evaluations hand on from one to
// the next (and from run to run): plain data, so that the run context can carry it.
#pragma once

#include <array>

namespace hake {

// Equilibrium spawning stock and yield of each box ([0] box 1) under its spawner-recruit
// relation. An evaluation replaces a box's values only where it can compute them (equilibrium
// objective, non-negative sums, and for the spawning stock a Beverton-Holt or Ricker relation);
// elsewhere the values of the evaluation before stand, so each evaluation is handed those.
struct Equilibrium {
  std::array<double, 2> ssb{};
  std::array<double, 2> yield{};
};

}  // namespace hake
