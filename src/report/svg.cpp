// SVG text generation and tick choice, kept free of locale and compiler differences.
#include "report/svg.hpp"

#include <cmath>

#include "report/text.hpp"

namespace hake::report {

// Builds SVG text in one string stream and picks the ticks and labels an axis needs. nice_ticks
// settles the step and the digits its labels require; tick_label takes both from the Ticks it is
// handed. The Svg constructor writes the header, opens the root element and paints a white
// background, each shape call appends one element and returns the object for chaining, and finish
// closes the root. Later elements are painted over earlier ones, so call order matters. Titles and
// text content are escaped, while attribute strings and raw text go in as given.
std::string px(double v) { return fixed(v, 2); }

Ticks nice_ticks(double lo, double hi, int max_ticks) {
  Ticks t;
  // An empty or reversed range becomes one unit wide, since the logarithm below needs a positive
  // raw step.
  if (!(hi > lo)) hi = lo + 1.0;
  if (max_ticks < 2) max_ticks = 2;
  // At most max_ticks ticks leave max_ticks - 1 gaps. For 0 to 70 with 6 ticks raw is 14 and mag
  // is 10; 1 x 10 is too small, so the step is 20 and the ticks are 0, 20, 40 and 60.
  const double raw = (hi - lo) / (max_ticks - 1);
  const double mag = std::pow(10.0, std::floor(std::log10(raw)));
  static const double mult[] = {1.0, 2.0, 2.5, 5.0, 10.0};
  double step = 10.0 * mag;
  for (double m : mult) {
    // The small tolerance keeps a raw step that is round but for rounding error from moving up to
    // the next multiple.
    if (m * mag >= raw * (1.0 - 1e-9)) {
      step = m * mag;
      break;
    }
  }
  t.step = step;
  // Ticks are whole multiples of the step inside the range; the slack keeps an end that misses its
  // multiple only by rounding. Multiplying k by the step avoids adding up errors.
  const double first = std::ceil(lo / step - 1e-9);
  const double last = std::floor(hi / step + 1e-9);
  for (double k = first; k <= last; k += 1.0) t.values.push_back(k * step);
  // Digits after the point: enough for the step (2.5 needs one more than 2).
  int d = 0;
  for (; d < 10; ++d) {
    const double scaled = step * std::pow(10.0, d);
    if (std::fabs(scaled - std::round(scaled)) < 1e-6 * scaled) break;
  }
  t.decimals = d;
  return t;
}

std::string tick_label(double v, const Ticks& t, double largest) {
  static const struct {
    double factor;
    const char* suffix;
  } units[] = {{1e9, "G"}, {1e6, "M"}, {1e3, "k"}};
  if (std::fabs(largest) >= 1e4) {
    for (const auto& u : units) {
      // The unit follows `largest`, not v, so one axis never mixes suffixes. With a step of 2500
      // and a largest value of 10000 the scaled step 2.5 needs one digit, giving 7.5k and 10k.
      if (std::fabs(largest) >= u.factor || u.factor == 1e3) {
        const double step = t.step / u.factor;
        int d = 0;
        for (; d < 6; ++d) {
          const double scaled = step * std::pow(10.0, d);
          if (std::fabs(scaled - std::round(scaled)) < 1e-6 * scaled) break;
        }
        return v == 0.0 ? std::string("0") : fixed(v / u.factor, d) + u.suffix;
      }
    }
  }
  return fixed(v, t.decimals);
}

double text_width(const std::string& s, double size) {
  // Average advance of DejaVu Sans / Arial glyphs, a little generous so labels never touch.
  double w = 0;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c & 0xC0) == 0x80) continue;  // continuation byte of a UTF-8 character
    w += (c == ' ' || c == '.' || c == ',' || c == '1' || c == 'i' || c == 'l') ? 0.36 : 0.64;
  }
  return w * size;
}

Svg::Svg(double width, double height, const std::string& title) {
  out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << px(width) << "\" height=\""
       << px(height) << "\" viewBox=\"0 0 " << px(width) << ' ' << px(height)
       << "\" font-family=\"DejaVu Sans, Verdana, Arial, Helvetica, sans-serif\" font-size=\"12\">\n"
       << "<title>" << xml_escape(title) << "</title>\n"
       << "<rect x=\"0\" y=\"0\" width=\"" << px(width) << "\" height=\"" << px(height)
       << "\" fill=\"#ffffff\"/>\n";
}

Svg& Svg::raw(const std::string& text) {
  out_ << text << '\n';
  return *this;
}

Svg& Svg::rect(double x, double y, double w, double h, const std::string& attrs) {
  out_ << "<rect x=\"" << px(x) << "\" y=\"" << px(y) << "\" width=\"" << px(w) << "\" height=\""
       << px(h) << "\" " << attrs << "/>\n";
  return *this;
}

Svg& Svg::line(double x1, double y1, double x2, double y2, const std::string& attrs) {
  out_ << "<line x1=\"" << px(x1) << "\" y1=\"" << px(y1) << "\" x2=\"" << px(x2) << "\" y2=\""
       << px(y2) << "\" " << attrs << "/>\n";
  return *this;
}

Svg& Svg::path(const std::vector<double>& xs, const std::vector<double>& ys,
               const std::string& attrs) {
  std::string d;
  bool pen = false;
  for (std::size_t i = 0; i < xs.size() && i < ys.size(); ++i) {
    // A NaN lifts the pen, so the next usable point starts with M: (1,2), NaN, (3,4), (5,6) gives
    // "M1 2 M3 4 L5 6".
    if (std::isnan(xs[i]) || std::isnan(ys[i])) {
      pen = false;
      continue;
    }
    d += (d.empty() ? "" : " ") + std::string(pen ? "L" : "M") + px(xs[i]) + ' ' + px(ys[i]);
    pen = true;
  }
  // With no usable point a lone move keeps the path data valid and draws nothing.
  if (d.empty()) d = "M0 0";
  out_ << "<path d=\"" << d << "\" " << attrs << "/>\n";
  return *this;
}

Svg& Svg::circle(double cx, double cy, double r, const std::string& attrs) {
  out_ << "<circle cx=\"" << px(cx) << "\" cy=\"" << px(cy) << "\" r=\"" << px(r) << "\" " << attrs
       << "/>\n";
  return *this;
}

Svg& Svg::text(double x, double y, const std::string& s, const std::string& attrs) {
  out_ << "<text x=\"" << px(x) << "\" y=\"" << px(y) << "\"" << (attrs.empty() ? "" : " ") << attrs
       << ">" << xml_escape(s) << "</text>\n";
  return *this;
}

Svg& Svg::open_group(const std::string& attrs) {
  out_ << "<g " << attrs << ">\n";
  return *this;
}

Svg& Svg::close_group() {
  out_ << "</g>\n";
  return *this;
}

// Call it once and last, because each call appends another closing tag.
std::string Svg::finish() {
  out_ << "</svg>\n";
  return out_.str();
}

}  // namespace hake::report
