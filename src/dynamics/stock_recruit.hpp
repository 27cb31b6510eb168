// Spawner-recruit relations: recruits predicted from the spawning stock, the equilibrium
// recruitment a spawning-stock-per-recruit value supports, and the steepness form.
#pragma once

#include "state/context.hpp"

namespace hake {

// Recruits R of box b in year index y from the spawning stock of their spawning year
// (y - age(1,·)). Types: 1 Beverton-Holt, 2 Ricker, 3-5 two-line (hinge at beta), anything else
// (6 included) constant alpha. In a sex-specific run (sr_box > 0) one relation is driven by
// sex sr_box's stock (or both when sr_box > 2) and R is sex b's share. Leaves in box(5) the box
// whose parameters were used.
void recruits(RunContext& ctx, double& R, int b, int y);

// Equilibrium recruitment (divided by 1000) of box b given the spawning stock per recruit of
// box 1 (phi1) and box 2 (phi2), in per-recruit weight units. Box 1's type decides the formula.
double equilibrium_rec(RunContext& ctx, int b, double phi1, double phi2);

// The natural parameters of a relation, and its steepness form: r0 the unfished recruitment,
// h the steepness. phi0 is the unfished spawning stock per recruit already divided by 1000
// (the spawning stock per recruit of a per-recruit pass at F = 0, over 1000).
struct SrParameters {
  double alpha = 0.0;
  double beta = 0.0;
};
struct SteepnessParameters {
  double r0 = 0.0;
  double h = 0.0;
};

// (R0, h) -> (alpha, beta): alpha = 4 h R0 / (5 h - 1), beta = (alpha - R0) phi0.
SrParameters beverton_holt_from_steepness(double r0, double h, double phi0);
// (R0, h) -> (alpha, beta): alpha = (5 h)^1.25 / phi0, beta = ln(alpha phi0) / (phi0 R0).
SrParameters ricker_from_steepness(double r0, double h, double phi0);
// (alpha, beta) -> (R0, h): h = alpha phi0 / (4 beta + alpha phi0), R0 = (alpha phi0 - beta) / phi0.
SteepnessParameters beverton_holt_to_steepness(double alpha, double beta, double phi0);
// (alpha, beta) -> (R0, h): h = 0.2 (alpha phi0)^0.8, R0 = ln(alpha phi0) / (phi0 beta), with
// 0.2 and 0.8 taken in single precision.
SteepnessParameters ricker_to_steepness(double alpha, double beta, double phi0);

}  // namespace hake
