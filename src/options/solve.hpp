// The factor of an F-based row: every fleet's current F times one factor from the advice year
// on, found from run 0's tables. Fbar, SSB and the MSY-approach rule are monotone in the factor,
// so each row is the root of one increasing function, bracketed and narrowed by secant steps,
// several factors per program run. Knows nothing of how a trial is run.
#pragma once

#include <string>
#include <vector>

#include "options/rows.hpp"

namespace hake::options {

// Run 0's values of one trial with every fleet at factor x its current F from the advice year.
struct Point {
  double factor = 0.0;
  double fbar = 0.0;      // total Fbar in the advice year
  double ssb = 0.0;       // SSB in the advice year
  double ssb_next = 0.0;  // SSB in the year after
  bool exact = true;      // false: status quo, taken as factor 1 to guess from, never to settle on
};

// What a row aims at.
struct Goal {
  RowKind kind = RowKind::FTarget;
  double target = 0.0;    // Fbar, or SSB of the year after; FMSY for the MSY approach
  double btrigger = 0.0;  // MSY approach
};
Goal goal_of(const Row& row, double btrigger);

// The row's function at a point (increasing in the factor; 0 at the answer), and the largest
// size of it that the tables cannot tell from 0 (half a unit of their last digit).
double residual(const Goal& g, const Point& p);
double tolerance(const Goal& g, const Point& p);

// Half a unit of the last of the 4 significant digits the tables carry.
double half_unit(double v);

struct RowSearch {
  enum class State { Searching, Found, BelowZero, AboveCap };
  State state = State::Searching;
  int best = -1;  // the point found (Found), or the end point that shows it cannot be reached
  std::string note;
};

// Looks at every point so far: settles the row when a point meets it to the tables' precision,
// or when an end of [0, cap] shows no factor can; otherwise returns up to `count` factors to
// try next (inside the bracket, or towards the cap while there is none).
std::vector<double> next_factors(const Goal& g, const std::vector<Point>& points, double cap, int count,
                                 RowSearch& search);

}  // namespace hake::options
