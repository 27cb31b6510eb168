// Aggregates of one year for every box: spawning stock, mean total and fishable biomass, yields.
#pragma once

#include "state/context.hpp"

namespace hake {

// ssb(b,y) (weight/1000, never below the single-precision 1e-6) and ssn(b,y), counting mature
// fish of age 1 and older alive at the spawning month of weight slot 0.
void getssb(RunContext& ctx, int y);

// biomass(b,y) and fbiomass(b,y): mean total and fishable biomass over year y, weight/1000.
void getbiomass(RunContext& ctx, int y);

// yld(b,g,y) of every fleet from its retained partial F, and sum_yld(b,y), set to 0 below 0.1.
void getyield(RunContext& ctx, int y);

// Fish of age a present in area b during year y: the stayers of b and the movers from the other
// box (o = 3 - b; in a one-box run box 2 holds zeros).
inline double present(const Statistics& st, int b, int a, int y) {
  const int o = 3 - b;
  return st.n(o, a, y) * st.t(o, a) + (1.0 - st.t(b, a)) * st.n(b, a, y);
}

inline double total_mortality(const Statistics& st, int b, int a, int y) {
  return st.m(b, a) + st.f(b, a, y);
}

// Smallest spawning stock kept, and the total yield below which nothing is reported
// (single-precision 1e-6 and 0.1).
constexpr double kSsbFloor = 9.999999974752427e-07;
constexpr double kYieldFloor = 0.10000000149011612;

}  // namespace hake
