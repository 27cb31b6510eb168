// Draws the fan charts and the Kobe plot as SVG text; layout is computed from estimated text
// widths so that labels and legends never overlap.
#include "report/figures.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "report/svg.hpp"
#include "report/text.hpp"
#include "summary/summarize.hpp"

namespace hake::report {

// Turns a box's stored runs into standalone SVG figures: one fan chart per scenario for a chosen
// class, and one phase plot that holds all scenarios. Both reduce the bootstrap runs of each year
// to order statistics after dropping NaN, then fix the axes, then measure the subtitle and legend,
// and only then create the canvas, because its height depends on that text. Drawing follows from
// back to front, since later SVG elements cover earlier ones. NaN stands for "no value" all the
// way from the statistics to the path coordinates.
const std::vector<int> kFanClasses = {kSsbio, kYield, kRecrt, kFapex};

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Dark, distinct colours that stay visible on the green, yellow and red Kobe quadrants.
const char* const kPalette[] = {"#1f4e9c", "#b2182b", "#6a3d9a", "#8c510a",
                                "#01665e", "#c51b7d", "#333333", "#e08214"};
// Scenarios count from 1 and the eight colours repeat, so scenario 9 looks like scenario 1.
std::string colour(int scenario) { return kPalette[(scenario - 1) % 8]; }

struct ClassText {
  const char* title;
  const char* axis;
};
// A class without its own wording falls back to its code as the title, so cls must be a valid
// index into kClassCodes.
ClassText class_text(int cls) {
  switch (cls) {
    case kSsbio: return {"Spawning stock biomass", "SSB (numbers \u00d7 weight / 1000)"};
    case kYield: return {"Yield", "Yield (numbers \u00d7 weight)"};
    case kRecrt: return {"Recruits", "Recruits (numbers at the first age)"};
    case kFapex: return {"Apical fishing mortality", "Apical F (per year)"};
    default: return {kClassCodes[static_cast<std::size_t>(cls)], "value as stored"};
  }
}

// Median of sorted values, as the summary tables take it.
double median_of(const std::vector<double>& s, const Positions& p) {
  // The position p.median counts from 1 and must have been computed for this very number of
  // values; s must not be empty. An odd count takes that value itself. An even count averages it
  // with the next one: with four values and position 2, the second and third. The test M >= m
  // prevents a read past the end.
  const std::size_t m = s.size();
  const std::size_t M = static_cast<std::size_t>(p.median);
  if (m % 2 == 1 || M >= m) return s[M - 1];
  return (s[M - 1] + s[M]) / 2.0;
}

// NaN has to go before sorting because it compares false with everything and would break the
// order. Infinite values are kept. Lists of zero or one value need no sort.
std::vector<double> finite_sorted(std::vector<double> v) {
  v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return std::isnan(x); }), v.end());
  if (v.size() >= 2) heapsort(static_cast<int>(v.size()), v.data());
  return v;
}

// An empty list, or one holding nothing but NaN, gives NaN, so a year without data becomes a gap
// and not a zero.
double plain_median(const std::vector<double>& values, double ci) {
  const std::vector<double> s = finite_sorted(values);
  if (s.empty()) return kNaN;
  return median_of(s, positions(ci, static_cast<int>(s.size())));
}

// Year ticks: whole years, a round step, at most max_ticks of them.
Ticks year_ticks(int first, int last, int max_ticks) {
  static const int steps[] = {1, 2, 5, 10, 20, 25, 50, 100, 200, 500, 1000};
  Ticks t;
  int step = 1000;
  for (int s : steps) {
    // Counts the multiples of s between first and last without listing them. For 1983 to 2030 with
    // at most 12 ticks, step 1 gives 48, step 2 gives 24 and step 5 gives 406 - 397 + 1 = 10, so
    // step 5 wins and the ticks run from 1985 to 2030.
    const int count = last / s - (first + s - 1) / s + 1;
    if (count <= max_ticks) {
      step = s;
      break;
    }
  }
  t.step = step;
  for (int y = ((first + step - 1) / step) * step; y <= last; y += step) t.values.push_back(y);
  // Keeps at least one label when no multiple of the step falls inside the range.
  if (t.values.empty()) t.values.push_back(first);
  return t;
}

// Value ticks from lo to at least hi, the axis ending on a tick.
Ticks value_ticks(double lo, double hi) {
  // An empty range, such as data that are all zero, is widened to one unit so that the axis has a
  // length. The negated test also catches a NaN limit.
  if (!(hi > lo)) hi = lo + 1.0;
  Ticks t = nice_ticks(lo, hi, 6);
  // The tolerance stops a last tick that rounding left a hair below hi from causing one more step.
  // Callers use the first and last tick as the axis limits, so the ticks must enclose the data.
  if (t.values.empty() || t.values.back() < hi * (1.0 - 1e-12))
    t.values.push_back((t.values.empty() ? lo : t.values.back()) + t.step);
  if (t.values.front() > lo) t.values.insert(t.values.begin(), t.values.front() - t.step);
  return t;
}

// Legend laid out in rows within `width`; returns the number of rows it needs.
struct LegendItem {
  std::string kind;  // "band", "line", "dash", "box:<fill>", "dot:<fill>"
  std::string colour;
  std::string label;
};

// Predicts the rows that draw_legend will fill, so the figure height can be set before anything is
// drawn. The item width and the wrapping test must stay the same in both functions, or the legend
// could run off the canvas.
int legend_rows(const std::vector<LegendItem>& items, double width) {
  int rows = 1;
  double x = 0;
  for (const auto& it : items) {
    // The label starts 34 units in, after a swatch of 26 and a gap of 8, and 20 more separate it
    // from the next item.
    const double w = 34 + text_width(it.label, 12) + 20;
    // The test x > 0 lets an item wider than the whole legend stay on a row of its own without
    // leaving an empty row before it.
    if (x > 0 && x + w > width) {
      ++rows;
      x = 0;
    }
    x += w;
  }
  return rows;
}

// Here y is the middle line of the swatch, not its top. The kind is compared as a whole word, and
// one that matches no branch draws nothing while its label still appears.
void draw_swatch(Svg& svg, const LegendItem& it, double x, double y) {
  if (it.kind == "band") {
    svg.rect(x, y - 6, 26, 12, "fill=\"" + it.colour + "\" fill-opacity=\"0.25\" stroke=\"none\"");
  } else if (it.kind == "line") {
    svg.line(x, y, x + 26, y, "stroke=\"" + it.colour + "\" stroke-width=\"2.5\"");
  } else if (it.kind == "dash") {
    svg.line(x, y, x + 26, y,
             "stroke=\"" + it.colour + "\" stroke-width=\"1.8\" stroke-dasharray=\"6 4\"");
  } else if (it.kind == "box") {
    svg.rect(x, y - 6, 26, 12, "fill=\"" + it.colour + "\" stroke=\"#999999\" stroke-width=\"0.5\"");
  } else if (it.kind == "dot") {
    svg.circle(x + 13, y, 3.5, "fill=\"" + it.colour + "\" fill-opacity=\"0.6\"");
  } else if (it.kind == "track") {
    svg.line(x, y, x + 26, y, "stroke=\"" + it.colour + "\" stroke-width=\"2\"");
    svg.rect(x - 3, y - 3, 6, 6, "fill=\"" + it.colour + "\"");
    svg.circle(x + 26, y, 4.5, "fill=\"" + it.colour + "\" stroke=\"#ffffff\" stroke-width=\"1\"");
  }
}

void draw_legend(Svg& svg, const std::vector<LegendItem>& items, double x0, double y0, double width) {
  svg.open_group("class=\"legend\"");
  double x = 0, y = y0;
  for (const auto& it : items) {
    const double w = 34 + text_width(it.label, 12) + 20;
    if (x > 0 && x + w > width) {
      x = 0;
      y += 20;
    }
    draw_swatch(svg, it, x0 + x, y);
    svg.text(x0 + x + 34, y + 4, it.label, "fill=\"#222222\"");
    x += w;
  }
  svg.close_group();
}

// Joins the parts with "; " into as few lines as fit `width`; a part never splits.
std::vector<std::string> wrap_parts(const std::vector<std::string>& parts, double width, double size) {
  std::vector<std::string> lines;
  for (const std::string& p : parts) {
    // Filling is greedy: a part joins the current line if the joined text still fits by its
    // estimated width. A part that is too wide alone gets its own line and is not cut.
    if (!lines.empty() && text_width(lines.back() + "; " + p, size) <= width)
      lines.back() += "; " + p;
    else
      lines.push_back(p);
  }
  // Each line reads as a sentence of its own, so "run 0 dashed" becomes "Run 0 dashed" when it
  // starts a line and stays as it is after a semicolon. Only the letters a to z are changed.
  for (std::string& l : lines)
    if (!l.empty() && l[0] >= 'a' && l[0] <= 'z') l[0] = static_cast<char>(l[0] - 'a' + 'A');
  return lines;
}

// The value is already in percent and is not multiplied by 100; 94.96 rounds to 95.
std::string percent(double v) { return fixed(std::round(v * 10.0) / 10.0, 1) + "%"; }

}  // namespace

// Each year is reduced on its own, so a NaN in one year removes that run from that year alone, and
// the positions are computed again for the number of values left.
FanStats fan_stats(const ClassTable& table, int scenario, double ci) {
  FanStats f;
  // The table also holds run 0, which is not part of the spread.
  f.runs = table.runs - 1;
  const std::size_t years = static_cast<std::size_t>(table.width);
  f.lower.assign(years, kNaN);
  f.median.assign(years, kNaN);
  f.upper.assign(years, kNaN);
  f.run0.assign(years, kNaN);
  std::vector<double> v;
  for (std::size_t j = 0; j < years; ++j) {
    f.run0[j] = table.value(scenario, 0, static_cast<int>(j));
    v.clear();
    for (int r = 1; r <= f.runs; ++r) v.push_back(table.value(scenario, r, static_cast<int>(j)));
    const std::vector<double> s = finite_sorted(v);
    // A year without a single number keeps the NaN set above for its limits and median, while run
    // 0 is already stored.
    if (s.empty()) continue;
    const Positions p = positions(ci, static_cast<int>(s.size()));
    // Positions count from 1, hence the subtraction.
    f.lower[j] = s[static_cast<std::size_t>(p.lower - 1)];
    f.upper[j] = s[static_cast<std::size_t>(p.upper - 1)];
    f.median[j] = median_of(s, p);
    // One widened year is enough to mark the whole series, and the chart then calls its band a
    // range.
    f.widened = f.widened || p.widened;
  }
  f.level = ci;
  return f;
}

std::vector<Figure> fan_charts(const RunData& run, const BoxData& box, int cls) {
  const ClassTable& table = box.classes[static_cast<std::size_t>(cls)];
  const ClassText words = class_text(cls);
  std::vector<FanStats> stats;
  // All scenarios are measured before any is drawn, so their charts share one y axis and can be
  // compared side by side. Starting both limits at 0 keeps zero on the axis, and negative values
  // extend it downwards.
  double ymin = 0.0, ymax = 0.0;
  for (int s = 1; s <= box.scenarios(); ++s) {
    stats.push_back(fan_stats(table, s, run.ci));
    for (const auto* series : {&stats.back().lower, &stats.back().upper, &stats.back().median,
                               &stats.back().run0})
      for (double v : *series)
        if (std::isfinite(v)) {
          ymin = std::min(ymin, v);
          ymax = std::max(ymax, v);
        }
  }
  const Ticks yt = value_ticks(ymin, ymax);
  const double largest = std::max(std::fabs(yt.values.front()), std::fabs(yt.values.back()));

  const double W = 760, ml = 84, mr = 24, ph = 300;
  const double pw = W - ml - mr;
  const int first = run.calendar(1), last = run.calendar(run.years);
  // A single year would make a scale of zero length; half a year on each side puts it in the
  // middle of the plot.
  Scale x{first == last ? first - 0.5 : static_cast<double>(first),
          first == last ? last + 0.5 : static_cast<double>(last), ml, ml + pw};
  // The plot is 760 - 84 - 24 = 652 wide, and at 52 per label that allows 12 year ticks.
  const Ticks xt = year_ticks(first, last, static_cast<int>(pw / 52));

  std::vector<Figure> figures;
  for (int s = 1; s <= box.scenarios(); ++s) {
    const FanStats& f = stats[static_cast<std::size_t>(s - 1)];
    const std::string col = colour(s);
    std::vector<LegendItem> legend;
    const std::string runs_text =
        std::to_string(f.runs) + " bootstrap run" + (f.runs == 1 ? "" : "s");
    // The flag governs the legend, the subtitle and the shape drawn, so the three agree. With no
    // bootstrap runs at all, the median is left out as well.
    const bool band = f.runs > 1;  // one run has no spread to show
    if (f.runs > 0) legend.push_back({"line", col, "Median of " + runs_text});
    if (band) legend.push_back({"band", col, f.widened ? "Range of the runs" : percent(f.level) + " band"});
    legend.push_back({"dash", "#222222", "Run 0 (deterministic)"});
    if (run.last_assessment > 0) {
      legend.push_back({"box", "#e6e6e6", "Assessment years"});
      legend.push_back({"box", "#eaf2fb", "Projection years"});
    }
    std::vector<std::string> parts;
    if (f.runs == 0) {
      parts = {"No bootstrap runs: run 0 only"};
    } else if (!band) {
      parts = {"The single bootstrap run", "run 0 dashed"};
    } else if (f.widened) {
      // The wording follows from the widened flag: too few runs for the requested level leave
      // their range, and the text must not call that a percentage band.
      parts = {"Median and range of the " + runs_text + " (too few runs for the " +
                   percent(f.level) + " band" + (run.ci_from_control ? "" : ", the default level") + ")",
               "run 0 dashed"};
    } else {
      parts = {"Median and " + percent(f.level) + " band" +
                   (run.ci_from_control ? "" : " (the default level)") + " over the " + runs_text,
               "run 0 dashed"};
    }
    const std::vector<std::string> sub = wrap_parts(parts, W - ml - 12, 11);
    // Room for the title and 14 per subtitle line. One line gives a top margin of 56, two give 70,
    // and the plot moves down as a whole.
    const double mt = 42.0 + 14.0 * static_cast<double>(sub.size());
    // The lower value is paired with the larger pixel coordinate because y grows downwards in SVG.
    const Scale y{yt.values.front(), yt.values.back(), mt + ph, mt};
    const int rows = legend_rows(legend, pw);
    // Must agree with the legend's start below the plot and its 20 per row. One subtitle line and
    // one legend row give 56 + 300 + 64 + 20 + 8 = 448.
    const double H = mt + ph + 64 + rows * 20 + 8;

    const std::string title = "Box " + std::to_string(box.box) + ", scenario " + std::to_string(s) +
                              ": " + words.title;
    Svg svg(W, H, title);
    svg.text(ml, 22, title, "font-size=\"15\" font-weight=\"bold\" fill=\"#111111\"");
    for (std::size_t i = 0; i < sub.size(); ++i)
      svg.text(ml, 40 + 14.0 * static_cast<double>(i), sub[i], "font-size=\"11\" fill=\"#555555\"");

    // Years before and after the end of the assessment, shaded apart.
    if (run.last_assessment > 0) {
      // The boundary lies halfway between the last assessment year and the next. Clamping it to
      // the plot keeps both rectangles from getting a negative width; when the assessment ends in
      // the final year, the projection part has width zero.
      const double edge = std::min(x.px1, std::max(x.px0, x(run.calendar(run.last_assessment) + 0.5)));
      svg.rect(x.px0, mt, edge - x.px0, ph, "class=\"assessment\" fill=\"#e6e6e6\"");
      svg.rect(edge, mt, x.px1 - edge, ph, "class=\"projection\" fill=\"#eaf2fb\"");
    }
    // Grid and y axis.
    for (double v : yt.values) {
      svg.line(ml, y(v), ml + pw, y(v), "stroke=\"#d0d0d0\" stroke-width=\"0.7\"");
      svg.text(ml - 8, y(v) + 4, tick_label(v, yt, largest), "text-anchor=\"end\" fill=\"#333333\"");
    }
    for (double v : xt.values) {
      svg.line(x(v), mt + ph, x(v), mt + ph + 5, "stroke=\"#333333\"");
      svg.text(x(v), mt + ph + 19, fixed(v, 0), "text-anchor=\"middle\" fill=\"#333333\"");
    }
    // Raw markup is used for the rotation, so the axis text has to be escaped here.
    svg.raw("<text transform=\"translate(18 " + px(mt + ph / 2) +
            ") rotate(-90)\" text-anchor=\"middle\" fill=\"#222222\">" + xml_escape(words.axis) +
            "</text>");
    svg.text(ml + pw / 2, mt + ph + 40, run.first_year_known ? "Year" : "Year index",
             "text-anchor=\"middle\" fill=\"#222222\"");

    // All five lists keep one entry per year, with NaN where there is no value, so an index means
    // the same year in each.
    std::vector<double> xs, lo, md, hi, r0;
    for (int j = 1; j <= run.years; ++j) {
      xs.push_back(x(run.calendar(j)));
      const std::size_t k = static_cast<std::size_t>(j - 1);
      lo.push_back(std::isnan(f.lower[k]) ? kNaN : y(f.lower[k]));
      md.push_back(std::isnan(f.median[k]) ? kNaN : y(f.median[k]));
      hi.push_back(std::isnan(f.upper[k]) ? kNaN : y(f.upper[k]));
      r0.push_back(std::isnan(f.run0[k]) ? kNaN : y(f.run0[k]));
    }
    if (band) {
      // The band: upper limits forward, lower limits back.
      std::vector<double> bx, by;
      for (std::size_t k = 0; k < xs.size(); ++k)
        if (!std::isnan(hi[k])) {
          bx.push_back(xs[k]);
          by.push_back(hi[k]);
        }
      // Walking back along the lower limits makes one outline: for three years it runs upper 1, 2,
      // 3, then lower 3, 2, 1. Going forward again would make the shape cross itself. The loop
      // tests k before lowering it, so the unsigned index does not wrap inside the body.
      for (std::size_t k = xs.size(); k-- > 0;)
        if (!std::isnan(lo[k])) {
          bx.push_back(xs[k]);
          by.push_back(lo[k]);
        }
      svg.path(bx, by, "class=\"band\" fill=\"" + col + "\" fill-opacity=\"0.25\" stroke=\"none\"");
    }
    if (f.runs > 0) {
      svg.path(xs, md, "class=\"median\" fill=\"none\" stroke=\"" + col +
                           "\" stroke-width=\"2.5\" stroke-linejoin=\"round\"");
    }
    // Run 0 is drawn after the band and the median, so its dashes stay visible where they meet.
    svg.path(xs, r0, "class=\"run0\" fill=\"none\" stroke=\"#222222\" stroke-width=\"1.8\" "
                     "stroke-dasharray=\"6 4\"");
    // Frame on top of the data.
    svg.rect(ml, mt, pw, ph, "fill=\"none\" stroke=\"#333333\" stroke-width=\"1\"");
    draw_legend(svg, legend, ml, mt + ph + 62, pw);

    Figure fig;
    // Box, class code and scenario together make the name, so charts of different classes or
    // scenarios do not overwrite each other.
    fig.file = "fan-" + std::to_string(box.box) + "-" + kClassCodes[static_cast<std::size_t>(cls)] +
               "-s" + std::to_string(s) + ".svg";
    fig.caption = title;
    fig.svg = svg.finish();
    figures.push_back(std::move(fig));
  }
  return figures;
}

Figure kobe_plot(const RunData& run, const BoxData& box) {
  const int n = box.boots();
  // The tracks begin in the last assessment year itself, or in the first year when none is set.
  const int start = run.last_assessment > 0 ? run.last_assessment : 1;
  const int end = run.years;
  const ClassTable& ssb = box.classes[kSsbio];
  const ClassTable& fap = box.classes[kFapex];

  // A run can be placed when both of its MSY benchmarks are positive.
  auto placeable = [&](int r) { return box.benchmark(r, 6) > 0.0 && box.benchmark(r, 1) > 0.0; };
  std::vector<int> runs;
  for (int r = 1; r <= n; ++r)
    if (placeable(r)) runs.push_back(r);
  // Run 0 stands in only when there are no bootstrap runs at all. If runs exist but none can be
  // placed, the medians are NaN and no track appears.
  const bool use_run0 = n == 0;
  // Benchmarks do not depend on the scenario, so one list of placeable runs and one count serve
  // every track.
  const int left_out = n - static_cast<int>(runs.size());

  struct Track {
    std::vector<double> bx, fy;     // median trajectory
    std::vector<double> cbx, cfy;   // final-year cloud
  };
  std::vector<Track> tracks;
  // The axes reach at least 2, so the crossing point at (1, 1) lies inside the plot and all four
  // quadrants show even when every ratio is small.
  double xmax = 2.0, ymax = 2.0;
  std::vector<double> all_x, all_y;
  for (int s = 1; s <= box.scenarios(); ++s) {
    Track t;
    for (int y = start; y <= end; ++y) {
      std::vector<double> bs, fs;
      if (use_run0) {
        if (placeable(0)) {
          bs.push_back(ssb.value(s, 0, y - 1) / box.benchmark(0, 6));
          fs.push_back(fap.value(s, 0, y - 1) / box.benchmark(0, 1));
        }
      } else {
        for (int r : runs) {
          // Each run is divided by its own benchmarks before any median is taken: field 6 for SSB
          // and field 1 for F. Both lists are filled together, so equal indices belong to the same
          // run.
          bs.push_back(ssb.value(s, r, y - 1) / box.benchmark(r, 6));
          fs.push_back(fap.value(s, r, y - 1) / box.benchmark(r, 1));
        }
      }
      // The two medians are taken separately, so a track point need not coincide with any single
      // run.
      t.bx.push_back(plain_median(bs, run.ci));
      t.fy.push_back(plain_median(fs, run.ci));
      if (y == end && !use_run0) {
        t.cbx = bs;
        t.cfy = fs;
      }
    }
    for (double v : t.bx)
      if (std::isfinite(v)) xmax = std::max(xmax, v * 1.05);
    for (double v : t.fy)
      if (std::isfinite(v)) ymax = std::max(ymax, v * 1.05);
    all_x.insert(all_x.end(), t.cbx.begin(), t.cbx.end());
    all_y.insert(all_y.end(), t.cfy.begin(), t.cfy.end());
    tracks.push_back(std::move(t));
  }
  // The cloud widens the axes up to its 95th percentile; rarer outliers are counted, not drawn.
  auto upper95 = [](std::vector<double> v) {
    v = finite_sorted(v);
    if (v.empty()) return 0.0;
    // Takes the value at 95% of the sorted list, rounded up: with 50 values, 47.5 becomes the
    // 48th. Up to 19 values this is the largest one. An empty list gives 0 and leaves the axis
    // limit alone.
    return v[static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(v.size()))) - 1];
  };
  xmax = std::max(xmax, upper95(all_x) * 1.05);
  ymax = std::max(ymax, upper95(all_y) * 1.05);
  const Ticks xt = value_ticks(0.0, xmax);
  const Ticks yt = value_ticks(0.0, ymax);

  std::vector<LegendItem> legend;
  for (int s = 1; s <= box.scenarios(); ++s)
    legend.push_back({"track", colour(s), "Scenario " + std::to_string(s)});
  if (!use_run0) legend.push_back({"dot", "#555555", "Runs in " + std::to_string(run.calendar(end))});
  legend.push_back({"box", "#b5dfa6", "SSB \u2265 SSBmsy, F \u2264 Fmsy"});
  legend.push_back({"box", "#fbe7a1", "One of the two"});
  legend.push_back({"box", "#f4a6a6", "SSB < SSBmsy, F > Fmsy"});

  const double side = 420, ml = 72, legend_w = 230;
  const double W = ml + side + 24 + legend_w;
  // Points are compared with the last tick, where the axis really ends, and not with xmax. A point
  // beyond both axes counts once, and NaN passes none of the tests, so it is not counted.
  int outside = 0;
  for (std::size_t i = 0; i < all_x.size(); ++i)
    if (all_x[i] > xt.values.back() || all_y[i] > yt.values.back() || all_x[i] < 0 || all_y[i] < 0)
      ++outside;
  std::vector<std::string> parts;
  parts.push_back((use_run0 ? std::string("Run 0 (no bootstrap runs)")
                            : "Median of " + std::to_string(runs.size()) + " bootstrap runs") +
                  ", " + std::to_string(run.calendar(start)) + " to " + std::to_string(run.calendar(end)));
  if (!use_run0) parts.push_back("points: each run in " + std::to_string(run.calendar(end)));
  parts.push_back("each run against its own SSB and F at MSY");
  if (left_out > 0)
    parts.push_back(std::to_string(left_out) + " run" + (left_out == 1 ? "" : "s") +
                    " without positive benchmarks left out");
  if (outside > 0)
    parts.push_back(std::to_string(outside) + " point" + (outside == 1 ? "" : "s") + " beyond the axes");
  const std::vector<std::string> sub = wrap_parts(parts, W - ml - 12, 11);
  // Two subtitle lines fit in the minimum of 64, and a third raises the margin to 78.
  const double mt = std::max(64.0, 36.0 + 14.0 * static_cast<double>(sub.size()));
  // The taller of the plot and the legend decides. The plot needs 476 below the top margin and the
  // legend 38 plus 20 per entry, so the legend takes over from 22 entries.
  const double H = std::max(mt + side + 56, mt + 30 + 20.0 * static_cast<double>(legend.size()) + 8);
  Scale x{0.0, xt.values.back(), ml, ml + side};
  Scale y{0.0, yt.values.back(), mt + side, mt};

  const std::string title = "Box " + std::to_string(box.box) + ": Kobe phase plot";
  Svg svg(W, H, title);
  svg.text(ml, 22, title, "font-size=\"15\" font-weight=\"bold\" fill=\"#111111\"");
  for (std::size_t i = 0; i < sub.size(); ++i)
    svg.text(ml, 40 + 14.0 * static_cast<double>(i), sub[i], "font-size=\"11\" fill=\"#555555\"");

  // Quadrants.
  const double x1 = x(1.0), y1 = y(1.0);
  svg.rect(ml, mt, x1 - ml, y1 - mt, "class=\"quadrant\" fill=\"#f4a6a6\"");
  svg.rect(x1, mt, ml + side - x1, y1 - mt, "class=\"quadrant\" fill=\"#fbe7a1\"");
  svg.rect(ml, y1, x1 - ml, mt + side - y1, "class=\"quadrant\" fill=\"#fbe7a1\"");
  svg.rect(x1, y1, ml + side - x1, mt + side - y1, "class=\"quadrant\" fill=\"#b5dfa6\"");
  svg.line(x1, mt, x1, mt + side, "stroke=\"#555555\" stroke-width=\"1\"");
  svg.line(ml, y1, ml + side, y1, "stroke=\"#555555\" stroke-width=\"1\"");
  for (double v : xt.values) {
    svg.line(x(v), mt + side, x(v), mt + side + 5, "stroke=\"#333333\"");
    svg.text(x(v), mt + side + 19, tick_label(v, xt, 1.0), "text-anchor=\"middle\" fill=\"#333333\"");
  }
  for (double v : yt.values) {
    svg.line(ml - 5, y(v), ml, y(v), "stroke=\"#333333\"");
    svg.text(ml - 8, y(v) + 4, tick_label(v, yt, 1.0), "text-anchor=\"end\" fill=\"#333333\"");
  }
  svg.text(ml + side / 2, mt + side + 40, "SSB / SSB at MSY", "text-anchor=\"middle\" fill=\"#222222\"");
  svg.raw("<text transform=\"translate(20 " + px(mt + side / 2) +
          ") rotate(-90)\" text-anchor=\"middle\" fill=\"#222222\">Apical F / F at MSY</text>");

  // Clips the clouds and tracks to the square, so points counted as beyond the axes do not spill
  // over the labels or legend.
  svg.raw("<clipPath id=\"plot-area\"><rect x=\"" + px(ml) + "\" y=\"" + px(mt) + "\" width=\"" +
          px(side) + "\" height=\"" + px(side) + "\"/></clipPath>");
  svg.open_group("clip-path=\"url(#plot-area)\"");
  for (int s = 1; s <= box.scenarios(); ++s) {
    const Track& t = tracks[static_cast<std::size_t>(s - 1)];
    const std::string col = colour(s);
    // Colour and outline are set once on the group, so the circles carry no attributes of their
    // own. More than 400 points over all scenarios, for example 3 scenarios of 200 runs, are drawn
    // fainter so that dense areas can still be read.
    svg.open_group("class=\"cloud\" fill=\"" + col + "\" fill-opacity=\"" +
                   (all_x.size() > 400 ? "0.3" : "0.5") + "\" stroke=\"#ffffff\" stroke-width=\"0.5\"");
    for (std::size_t i = 0; i < t.cbx.size(); ++i)
      if (std::isfinite(t.cbx[i]) && std::isfinite(t.cfy[i])) svg.circle(x(t.cbx[i]), y(t.cfy[i]), 2.4, "");
    svg.close_group();
  }
  // A second pass puts every trajectory above every cloud; in a single loop, the cloud of scenario
  // 2 would cover the track of scenario 1.
  for (int s = 1; s <= box.scenarios(); ++s) {
    const Track& t = tracks[static_cast<std::size_t>(s - 1)];
    const std::string col = colour(s);
    std::vector<double> xs, ys;
    for (std::size_t i = 0; i < t.bx.size(); ++i) {
      // A year needs both medians to have a place, so if either is missing, both coordinates
      // become NaN.
      const bool ok = std::isfinite(t.bx[i]) && std::isfinite(t.fy[i]);
      xs.push_back(ok ? x(t.bx[i]) : kNaN);
      ys.push_back(ok ? y(t.fy[i]) : kNaN);
    }
    svg.path(xs, ys, "class=\"trajectory\" fill=\"none\" stroke=\"" + col +
                         "\" stroke-width=\"2\" stroke-linejoin=\"round\"");
    // Start as a square, years as small dots, the final year as a large dot.
    std::size_t first_ok = xs.size(), last_ok = xs.size();
    for (std::size_t i = 0; i < xs.size(); ++i)
      if (!std::isnan(xs[i])) {
        if (first_ok == xs.size()) first_ok = i;
        last_ok = i;
        svg.circle(xs[i], ys[i], 2.2, "fill=\"" + col + "\"");
      }
    // The symbols mark the first and last years that could be placed, and nothing is drawn when
    // there are none. With a single such year the large dot lies on top of the square.
    if (first_ok < xs.size()) {
      svg.rect(xs[first_ok] - 4, ys[first_ok] - 4, 8, 8,
               "fill=\"" + col + "\" stroke=\"#ffffff\" stroke-width=\"1\"");
      svg.circle(xs[last_ok], ys[last_ok], 5, "fill=\"" + col + "\" stroke=\"#ffffff\" stroke-width=\"1.2\"");
    }
  }
  // The clipped group closes before the frame is drawn, as otherwise the outer half of the frame's
  // stroke would be cut away.
  svg.close_group();
  svg.rect(ml, mt, side, side, "fill=\"none\" stroke=\"#333333\" stroke-width=\"1\"");

  // Legend to the right, one entry per line.
  const double lx = ml + side + 24;
  double ly = mt + 8;
  svg.open_group("class=\"legend\"");
  svg.text(lx, ly, "Square: " + std::to_string(run.calendar(start)) + ", large dot: " +
                       std::to_string(run.calendar(end)),
           "font-size=\"11\" fill=\"#555555\"");
  ly += 22;
  for (const auto& it : legend) {
    // The track symbol begins 3 units left of its position, so the shift of 4 keeps it clear of
    // the legend's left edge. The label again starts 34 after the swatch.
    draw_swatch(svg, it, lx + 4, ly);
    svg.text(lx + 38, ly + 4, it.label, "fill=\"#222222\"");
    ly += 20;
  }
  svg.close_group();

  Figure fig;
  fig.file = "kobe-" + std::to_string(box.box) + ".svg";
  fig.caption = title;
  fig.svg = svg.finish();
  return fig;
}

}  // namespace hake::report
