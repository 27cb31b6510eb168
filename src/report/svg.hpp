// A small SVG writer with the pieces every figure needs: shapes, text, axes with round ticks.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace hake::report {

// Round tick values covering [lo, hi]: steps of 1, 2, 2.5 or 5 times a power of ten.
struct Ticks {
  double step = 1.0;
  std::vector<double> values;
  int decimals = 0;  // digits after the point that the labels need
};
Ticks nice_ticks(double lo, double hi, int max_ticks);
// Tick label; values of ten thousand and more use a k, M or G suffix chosen from `largest`.
std::string tick_label(double v, const Ticks& t, double largest);

// Estimated width in pixels of a text in the figures' sans-serif font.
double text_width(const std::string& s, double size);

// Linear map from data to pixels.
struct Scale {
  double lo = 0, hi = 1, px0 = 0, px1 = 1;
  double operator()(double v) const { return px0 + (v - lo) / (hi - lo) * (px1 - px0); }
};

class Svg {
 public:
  Svg(double width, double height, const std::string& title);
  Svg& raw(const std::string& text);
  Svg& rect(double x, double y, double w, double h, const std::string& attrs);
  Svg& line(double x1, double y1, double x2, double y2, const std::string& attrs);
  // A path through the points; points with a NaN coordinate break the line.
  Svg& path(const std::vector<double>& xs, const std::vector<double>& ys, const std::string& attrs);
  Svg& circle(double cx, double cy, double r, const std::string& attrs);
  Svg& text(double x, double y, const std::string& s, const std::string& attrs);
  Svg& open_group(const std::string& attrs);
  Svg& close_group();
  std::string finish();

 private:
  std::ostringstream out_;
};

// Pixel coordinate as written into the file (two decimals at most).
std::string px(double v);

}  // namespace hake::report
