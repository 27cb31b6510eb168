// The report's figures: fan charts of the projected quantities and the Kobe phase plot.
#pragma once

#include <string>
#include <vector>

#include "report/run_data.hpp"

namespace hake::report {

struct Figure {
  std::string file;     // name inside the output folder
  std::string caption;  // for the index page
  std::string svg;
};

// Median and band of one scenario of a year table, over the bootstrap runs, at the run's
// confidence level (the same positions as the summary tables); run 0 beside them.
struct FanStats {
  std::vector<double> lower, median, upper, run0;  // by year index - 1; NaN where none
  int runs = 0;                                     // bootstrap runs
  double level = 0;                                 // band level asked for, percent
  bool widened = false;  // too few runs for that level: the band is their whole range
};
FanStats fan_stats(const ClassTable& table, int scenario, double ci);

// The classes drawn as fan charts, in page order.
extern const std::vector<int> kFanClasses;

// One fan chart per scenario of a class; the y axis is shared by the scenarios of the class.
std::vector<Figure> fan_charts(const RunData& run, const BoxData& box, int cls);
Figure kobe_plot(const RunData& run, const BoxData& box);

}  // namespace hake::report
