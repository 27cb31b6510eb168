// The figures parsed as XML by a small checker of our own: well-formed, the expected number of
// series, and tick and legend labels that do not run into each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "report/figures.hpp"
#include "report/run_data.hpp"
#include "report/svg.hpp"
#include "report_fixture.hpp"

namespace hake::report {
namespace {

using testing::Scratch;
using testing::Synthetic;

// Reads the generated SVG figures back as XML and checks what they contain, and checks the tick
// values and labels of an axis. synthetic_run writes a made-up run to a scratch directory and
// loads it, the figure functions turn it into SVG text, and parse_xml flattens that into a list of
// elements in document order. The tests then find series by class with count_class or a plain
// loop. The tree itself is not kept: an element carries only its own text and the class of its
// group, which is enough to tell a cloud's circles from other circles.
struct Element {
  std::string name;
  std::map<std::string, std::string> attrs;
  std::string text;
  std::string group_class;  // class of the nearest enclosing <g> that has one
};

// Parses a whole document, failing the test on anything that is not well-formed XML: one root,
// balanced tags, quoted attributes without duplicates, only the five predefined entities or
// numeric references, no stray '<' or '&'.
std::vector<Element> parse_xml(const std::string& s) {
  std::vector<Element> out;
  // The stack of elements still waiting for a closing tag, innermost last. Indices stay valid when
  // out grows, where pointers into it might not.
  std::vector<std::size_t> open;  // indices into out
  std::size_t p = 0;
  int roots = 0;
  // An ASSERT inside this lambda leaves only the lambda. The function itself returns a value, so
  // its own fatal cases use ADD_FAILURE and return what was read so far.
  auto check_entities = [&](const std::string& t) {
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i] == '<') ADD_FAILURE() << "stray '<' in " << t;
      if (t[i] != '&') continue;
      const std::size_t semi = t.find(';', i);
      ASSERT_NE(semi, std::string::npos) << "unterminated entity in " << t;
      const std::string e = t.substr(i + 1, semi - i - 1);
      const bool ok = e == "amp" || e == "lt" || e == "gt" || e == "quot" || e == "apos" ||
                      (e.size() > 1 && e[0] == '#');
      EXPECT_TRUE(ok) << "entity &" << e << ";";
    }
  };
  // The declaration is stepped over first, because the loop would take it for an opening tag.
  if (s.rfind("<?xml", 0) == 0) p = s.find("?>") + 2;
  while (p < s.size()) {
    const std::size_t lt = s.find('<', p);
    const std::string text = s.substr(p, lt == std::string::npos ? std::string::npos : lt - p);
    check_entities(text);
    // The stack is empty both before the root opens and after it closes, so this covers text on
    // either side; blanks and line breaks are allowed there.
    if (open.empty() && text.find_first_not_of(" \n\r\t") != std::string::npos)
      ADD_FAILURE() << "text outside the root: " << text;
    if (!open.empty()) out[open.back()].text += text;
    if (lt == std::string::npos) break;
    if (s.compare(lt, 4, "<!--") == 0) {
      p = s.find("-->", lt) + 3;
      continue;
    }
    // The tag ends at the first '>', so an attribute value has to carry that character as an
    // entity.
    const std::size_t gt = s.find('>', lt);
    if (gt == std::string::npos) {
      ADD_FAILURE() << "unclosed tag";
      break;
    }
    std::string tag = s.substr(lt + 1, gt - lt - 1);
    p = gt + 1;
    if (tag[0] == '/') {
      if (open.empty() || out[open.back()].name != tag.substr(1)) {
        ADD_FAILURE() << "closing </" << tag.substr(1) << "> does not match";
        return out;
      }
      open.pop_back();
      continue;
    }
    // The slash is removed so that it is not read as an attribute name. Such an element is never
    // pushed on the stack, as no closing tag will follow to pop it.
    const bool empty = tag.back() == '/';
    if (empty) tag.pop_back();
    Element e;
    std::size_t i = 0;
    while (i < tag.size() && !isspace(static_cast<unsigned char>(tag[i]))) e.name += tag[i++];
    EXPECT_FALSE(e.name.empty());
    for (;;) {
      while (i < tag.size() && isspace(static_cast<unsigned char>(tag[i]))) ++i;
      if (i >= tag.size()) break;
      std::string key;
      while (i < tag.size() && tag[i] != '=' && !isspace(static_cast<unsigned char>(tag[i]))) key += tag[i++];
      if (i >= tag.size() || tag[i] != '=' || i + 1 >= tag.size() || tag[i + 1] != '"') {
        ADD_FAILURE() << "attribute " << key << " without a quoted value in <" << tag << ">";
        return out;
      }
      const std::size_t end = tag.find('"', i + 2);
      if (end == std::string::npos) {
        ADD_FAILURE() << "unterminated attribute in <" << tag << ">";
        return out;
      }
      // At this point i is on the '='. For x="12" at the start of a tag, i is 1 and end is 5, so
      // the value is the two characters from 3, and reading goes on at 6.
      const std::string value = tag.substr(i + 2, end - i - 2);
      check_entities(value);
      EXPECT_EQ(e.attrs.count(key), 0u) << "duplicate attribute " << key;
      e.attrs[key] = value;
      i = end + 1;
    }
    // Searched from the innermost open element outwards, so a nested group with a class wins over
    // the one around it, and a group without a class is passed over.
    for (auto it = open.rbegin(); it != open.rend(); ++it)
      if (out[*it].name == "g" && out[*it].attrs.count("class")) {
        e.group_class = out[*it].attrs.at("class");
        break;
      }
    // An element that starts while nothing is open is a root; a second one at the top level makes
    // the count 2 and fails the check at the end.
    if (open.empty()) ++roots;
    out.push_back(e);
    if (!empty) open.push_back(out.size() - 1);
  }
  EXPECT_TRUE(open.empty()) << "unclosed <" << (open.empty() ? "" : out[open.back()].name) << ">";
  EXPECT_EQ(roots, 1);
  return out;
}

// The whole class attribute must equal cls: an element with two classes in it would not be
// counted. The element's name does not matter.
int count_class(const std::vector<Element>& els, const std::string& cls) {
  return static_cast<int>(std::count_if(els.begin(), els.end(), [&](const Element& e) {
    return e.attrs.count("class") && e.attrs.at("class") == cls;
  }));
}

// Only the directory is given to load_run. With split the last assessment year is then set by hand
// from the synthetic settings; otherwise the value from loading stays.
RunData synthetic_run(const Scratch& dir, const Synthetic& p, bool split) {
  testing::write_synthetic(dir, p);
  LoadOptions opt;
  opt.dir = dir.dir().string();
  RunData run = load_run(opt);
  if (split) run.last_assessment = p.last_assessment;
  return run;
}

TEST(Figures, FanChartsHaveTheirSeries) {
  struct Case {
    int boots;
    bool split;
    int bands, medians;
  };
  // One run has a median but no spread; no runs, run 0 alone.
  for (const Case c : {Case{20, true, 1, 1}, Case{1, true, 0, 1}, Case{0, false, 0, 0}}) {
    SCOPED_TRACE("boots " + std::to_string(c.boots));
    Scratch dir;
    Synthetic p;
    p.boots = c.boots;
    p.scenarios = 3;
    const RunData run = synthetic_run(dir, p, c.split);
    for (int cls : kFanClasses) {
      const auto figs = fan_charts(run, run.boxes[0], cls);
      ASSERT_EQ(figs.size(), 3u);  // one per scenario
      for (const Figure& f : figs) {
        const auto els = parse_xml(f.svg);
        EXPECT_EQ(count_class(els, "band"), c.bands) << f.file;
        EXPECT_EQ(count_class(els, "median"), c.medians) << f.file;
        // Run 0 is drawn in all three cases, with or without bootstrap runs beside it.
        EXPECT_EQ(count_class(els, "run0"), 1) << f.file;
        EXPECT_EQ(count_class(els, "assessment"), c.split ? 1 : 0) << f.file;
        EXPECT_EQ(count_class(els, "projection"), c.split ? 1 : 0) << f.file;
      }
    }
  }
}

TEST(Figures, KobePlotHasATrajectoryAndACloudPerScenario) {
  Scratch dir;
  Synthetic p;
  p.scenarios = 4;
  p.boots = 12;
  p.bad_msy_runs = {3, 5};  // not placeable: left out of the cloud and said so
  const RunData run = synthetic_run(dir, p, true);
  const Figure fig = kobe_plot(run, run.boxes[0]);
  const auto els = parse_xml(fig.svg);
  EXPECT_EQ(count_class(els, "trajectory"), 4);
  EXPECT_EQ(count_class(els, "cloud"), 4);
  EXPECT_EQ(count_class(els, "quadrant"), 4);
  // The circles are recognised by the class of their enclosing group, not by one of their own.
  int points = 0;
  for (const Element& e : els)
    if (e.name == "circle" && e.group_class == "cloud") ++points;
  // Taken from the number after the last "; " of the note about points beyond the axes; stays 0 if
  // the figure has no such note.
  int beyond = 0;
  for (const Element& e : els)
    if (e.name == "text" && e.text.find("beyond the axes") != std::string::npos)
      beyond = std::stoi(e.text.substr(e.text.rfind("; ") + 2));
  // Of 12 runs, 3 and 5 cannot be placed, which leaves 10 for each of 4 scenarios. Clipped points
  // must be among the 40 circles, since beyond is not added to them.
  EXPECT_EQ(points, 4 * 10);  // every placeable run, drawn or clipped
  EXPECT_GE(beyond, 0);
  bool said = false;
  for (const Element& e : els) said = said || e.text.find("2 runs without positive benchmarks") != std::string::npos;
  EXPECT_TRUE(said);
}

TEST(Figures, KobePlotWithoutBootstrapRunsFollowsRunZero) {
  Scratch dir;
  Synthetic p;
  p.scenarios = 2;
  p.boots = 0;
  const RunData run = synthetic_run(dir, p, true);
  const auto els = parse_xml(kobe_plot(run, run.boxes[0]).svg);
  EXPECT_EQ(count_class(els, "trajectory"), 2);
  for (const Element& e : els) {
    EXPECT_FALSE(e.name == "circle" && e.group_class == "cloud");
    // A path with only a move command has the right class but shows nothing, so the data must hold
    // at least one line segment.
    if (e.name == "path" && e.attrs.count("class") && e.attrs.at("class") == "trajectory") {
      EXPECT_NE(e.attrs.at("d").find('L'), std::string::npos);  // a real line, not empty
    }
  }
}

// Labels on one row must leave room between them; checked over spans from one year to 400.
TEST(Figures, TickAndLegendLabelsDoNotOverlap) {
  for (int years : {1, 2, 7, 31, 64, 120, 400}) {
    SCOPED_TRACE("years " + std::to_string(years));
    Scratch dir;
    Synthetic p;
    p.years = years;
    // Half of the years, but at least 1: a single year would give 0, while 7 years give 3.
    p.last_assessment = std::max(1, years / 2);
    p.boots = 3;
    p.scenarios = 1;
    const RunData run = synthetic_run(dir, p, true);
    for (int cls : kFanClasses) {
      const auto els = parse_xml(fan_charts(run, run.boxes[0], cls).front().svg);
      // The key is the y attribute as written, so only texts with the same y string are compared
      // with each other.
      std::map<std::string, std::vector<std::pair<double, double>>> rows;  // y -> (left, right)
      std::vector<double> ys;
      for (const Element& e : els) {
        if (e.name != "text" || !e.attrs.count("x")) continue;
        const double x = std::stod(e.attrs.at("x"));
        const double w = text_width(e.text, 12);
        const std::string anchor = e.attrs.count("text-anchor") ? e.attrs.at("text-anchor") : "start";
        // With x 100 and a width of 40, a middle anchor spans 80 to 120, an end anchor 60 to 100
        // and a start anchor 100 to 140. Start is also what SVG assumes when the attribute is
        // absent.
        const double left = anchor == "middle" ? x - w / 2 : anchor == "end" ? x - w : x;
        rows[e.attrs.at("y")].push_back({left, left + w});
        // Only right-aligned texts go into the vertical check, so two of them on one row would
        // fail it with a distance of 0.
        if (anchor == "end") ys.push_back(std::stod(e.attrs.at("y")));
      }
      for (auto& [y, spans] : rows) {
        // Sorted by left edge, it is enough to compare neighbours: if each text starts after the
        // one before it ends, no pair can overlap.
        std::sort(spans.begin(), spans.end());
        for (std::size_t i = 1; i < spans.size(); ++i)
          EXPECT_GE(spans[i].first, spans[i - 1].second + 4) << "row y=" << y;
      }
      std::sort(ys.begin(), ys.end());
      for (std::size_t i = 1; i < ys.size(); ++i) EXPECT_GE(ys[i] - ys[i - 1], 16.0);
    }
  }
}

TEST(Ticks, RoundValuesAndReadableLabels) {
  struct Case {
    double lo, hi;
    double step;
    double first, last;
  };
  // The last tick is the largest multiple of the step within the range: up to 185000 in steps of
  // 50000 the ticks are 0, 50000, 100000 and 150000, as 200000 would lie beyond. No case has more
  // than the six ticks asked for.
  const Case cases[] = {
      {0, 185000, 50000, 0, 150000}, {0, 1.2, 0.25, 0, 1}, {0, 7, 2, 0, 6},
      {0, 0.031, 0.01, 0, 0.03},     {0, 1, 0.2, 0, 1},    {0, 2.2e9, 5e8, 0, 2e9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.hi));
    const Ticks t = nice_ticks(c.lo, c.hi, 6);
    EXPECT_DOUBLE_EQ(t.step, c.step);
    EXPECT_DOUBLE_EQ(t.values.front(), c.first);
    // The relative tolerance leaves room for rounding in multiples of steps such as 0.01, which
    // have no exact binary form.
    EXPECT_NEAR(t.values.back(), c.last, 1e-12 * c.last);
  }
  const Ticks big = nice_ticks(0, 185000, 6);
  EXPECT_EQ(tick_label(150000, big, 200000), "150k");
  const Ticks huge = nice_ticks(0, 2.2e9, 6);
  EXPECT_EQ(tick_label(1.5e9, huge, 2.5e9), "1.5G");
  const Ticks quarter = nice_ticks(0, 1.2, 6);
  // The decimals follow the value, not just the step: on an axis with steps of 0.25, a half is
  // written 0.5 and not 0.50.
  EXPECT_EQ(tick_label(0.75, quarter, 1.25), "0.75");
  EXPECT_EQ(tick_label(0.5, quarter, 1.25), "0.5");
  // Thousands are not shortened at this size: 6000 is written out, while 150000 above becomes
  // 150k.
  const Ticks mid = nice_ticks(0, 8000, 6);
  EXPECT_EQ(tick_label(6000, mid, 8000), "6000");
}

}  // namespace
}  // namespace hake::report
