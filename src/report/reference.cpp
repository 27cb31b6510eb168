// Fbar ages, decision basis and unit checks of the given reference points. A level in tonnes
// where the tables are in thousand t gives a plausible-looking but useless table, so the report
// and the tools that take reference points compare each level with run 0's assessment years.
#include "report/reference.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "report/text.hpp"
#include "support/fatal.hpp"

namespace hake::report {

namespace {

// A number for a message: six significant digits, and large ones whole, without an exponent.
std::string plain(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, std::fabs(v) >= 1e5 && std::fabs(v) < 1e15 ? "%.0f" : "%.6g", v);
  return buf;
}

std::string ages(int a1, int a2) { return std::to_string(a1) + "-" + std::to_string(a2); }

// Run 0's values of scenario 1 in the assessment years (numbers only).
std::vector<double> assessment_values(const RunData& run, const ClassTable& t) {
  std::vector<double> out;
  for (int j = 0; j < run.last_assessment && j < t.width; ++j) {
    const double v = t.value(1, 0, j);
    if (std::isfinite(v)) out.push_back(v);
  }
  return out;
}

std::string box_tag(const RunData& run, int box) {
  return run.boxes.size() > 1 ? " of box " + std::to_string(box) : "";
}

}  // namespace

void apply_reference_points(RunData& run, const Settings& s) {
  const bool given = s.fbar_first > 0 || s.fbar_last > 0;
  const bool logged = run.console_fbar_first > 0 || run.console_fbar_last > 0;
  // --fbar ages that are not the run's are refused as a command line that does not fit it
  // (status 2), as the tools that run the program refuse them.
  if (!run.has_advice()) {
    if (given)
      throw Fatal({"ERROR: --fbar " + ages(s.fbar_first, s.fbar_last) + ": the run has no Fbar "
                   "tables (FBART-1.OUT); run the program with --fbar " +
                   ages(s.fbar_first, s.fbar_last) + " to have them"},
                  2);
  } else if (given && logged &&
             (s.fbar_first != run.console_fbar_first || s.fbar_last != run.console_fbar_last)) {
    throw Fatal({"ERROR: --fbar " + ages(s.fbar_first, s.fbar_last) + " contradicts the console "
                 "log, whose run wrote Fbar over ages " +
                 ages(run.console_fbar_first, run.console_fbar_last)},
                2);
  } else if (given) {
    // The control file gives the ages of every box; without it they cannot be checked here.
    if (!run.control_path.empty()) {
      std::array<int, 2> first{}, last{};
      for (const BoxData& box : run.boxes) {
        first[static_cast<std::size_t>(box.box - 1)] = box.first_age;
        last[static_cast<std::size_t>(box.box - 1)] = box.plus_age;
      }
      check_fbar_ages(s.fbar_first, s.fbar_last, static_cast<int>(run.boxes.size()), first, last);
    } else if (!logged) {
      run.notes.push_back("The Fbar ages " + ages(s.fbar_first, s.fbar_last) + " of --fbar were not checked "
                          "against the run's ages: give --control FILE (or --console LOG) to have them checked.");
    }
    run.fbar_first = s.fbar_first;
    run.fbar_last = s.fbar_last;
  } else if (logged) {
    run.fbar_first = run.console_fbar_first;
    run.fbar_last = run.console_fbar_last;
  } else {
    throw Fatal({"ERROR: the run has Fbar tables (FBART-1.OUT) but their ages are not known: "
                 "give --fbar A1-A2 as the run was given it, or --console with its console log"});
  }
  for (BoxData& box : run.boxes) {
    const Levels& lv = s.levels[static_cast<std::size_t>(box.box - 1)];
    box.basis = {};
    if (lv.given_basis()) box.basis = {true, lv.fmsy, lv.btrigger};
  }
}

std::string f_name(const RunData& run) {
  return run.has_advice() ? "Fbar(" + ages(run.fbar_first, run.fbar_last) + ")" : "apical F";
}

std::string basis_text(const RunData& run, const BoxData& box, const Settings& s) {
  if (!box.basis.given) return "own benchmarks: SSB/SSB_MSY and apical F/F_MSY of each run";
  const Levels& lv = s.levels[static_cast<std::size_t>(box.box - 1)];
  return "given reference points: SSB/MSY Btrigger (" + csv_number(lv.btrigger) +
         (lv.btrigger_derived ? " = Bpa" : "") + ") and " + f_name(run) + "/FMSY (" +
         csv_number(lv.fmsy) + ")";
}

namespace {

// The largest F reference point that can be meant as a rate per year.
constexpr double kMostF = 5.0;

void check_ssb_level(const GivenLevel& lv, const std::vector<double>& ssb,
                     const Units& units, const std::string& span, std::vector<UnitFinding>& out) {
  if (ssb.empty()) return;
  const auto range = std::minmax_element(ssb.begin(), ssb.end());
  const double lo = *range.first, hi = *range.second, v = lv.value;
  const std::string head = lv.name + " " + plain(v);
  if (v > 10.0 * hi) {
    // A level in t for tables in thousand t is the usual slip: a thousandth of it fits.
    const std::string fix = v / 1000.0 <= 10.0 * hi
                                ? "If " + plain(v) + " is in " + units.yield + ", give " +
                                      plain(v / 1000.0) + " " + units.ssb + " instead."
                                : "Give it in " + units.ssb + ".";
    out.push_back({true,
                   head + " is more than 10 times every SSB of run 0 in " + span + " (largest " +
                       plain(hi) + " " + units.ssb + "): SSB levels are in the unit of the SSBIO "
                       "tables, " + units.ssb + " with numbers in " + units.numbers +
                       " and weights in " + units.weights + " (--units " + units.numbers + "," +
                       units.weights + ").",
                   fix});
  } else if (v > hi) {
    out.push_back({false, head + " is above every SSB of run 0 in " + span + " (largest " +
                              plain(hi) + " " + units.ssb +
                              "): is it in another unit than the SSBIO tables?", ""});
  } else if (v < lo / 1000.0) {
    out.push_back({false, head + " is below a thousandth of every SSB of run 0 in " + span +
                              " (smallest " + plain(lo) + " " + units.ssb +
                              "): is it in another unit than the SSBIO tables?", ""});
  }
}

}  // namespace

std::vector<UnitFinding> check_units(const RunData& run, const std::vector<GivenLevel>& levels,
                                     const Units& units) {
  std::vector<UnitFinding> out;
  const bool history = run.last_assessment > 0;
  const int last = run.calendar(run.last_assessment);
  const std::string span = std::to_string(run.first_year) + "-" + std::to_string(last);
  for (const GivenLevel& lv : levels) {
    if (std::isnan(lv.value)) continue;
    const BoxData* box = nullptr;
    for (const BoxData& b : run.boxes)
      if (b.box == lv.box) box = &b;
    if (box == nullptr) continue;
    const std::string head = lv.name + " " + plain(lv.value);
    switch (lv.kind) {
      case GivenLevel::Kind::Ssb:
        if (history)
          check_ssb_level(lv, assessment_values(run, box->classes[kSsbio]), units, span, out);
        break;
      case GivenLevel::Kind::F:
      case GivenLevel::Kind::Fmsy: {
        const std::string table = box->has_advice ? "FBART" : "Fapex";
        if (lv.value > kMostF) {
          // 21 for an F of 0.21 is a percentage.
          out.push_back({true,
                         head + " is above " + plain(kMostF) + " per year: F reference points "
                         "are rates per year, as " + f_name(run) + " in the " + table + " tables.",
                         lv.value / 100.0 <= kMostF ? "If " + plain(lv.value) +
                                                          " is a percentage, give " +
                                                          plain(lv.value / 100.0) + " instead."
                                                    : "Give it as a rate per year."});
          break;
        }
        if (lv.kind != GivenLevel::Kind::Fmsy || !history) break;
        const std::vector<double> f = assessment_values(
            run, box->classes[static_cast<std::size_t>(box->has_advice ? kFbarT : kFapex)]);
        if (!f.empty() && lv.value > *std::max_element(f.begin(), f.end()))
          out.push_back({false, head + " is above every " + f_name(run) + " of run 0 in " + span +
                                    " (largest " + plain(*std::max_element(f.begin(), f.end())) +
                                    "): is it an apical F given for Fbar, or a rate of another kind?",
                         ""});
        break;
      }
      case GivenLevel::Kind::Catch: {
        const ClassTable& y = box->classes[kYield];
        if (!history || run.last_assessment > y.width) break;
        const double last_yield = y.value(1, 0, run.last_assessment - 1);
        const double c = lv.value * 1000.0;  // catch limits are in thousands of the yield unit
        // A catch of 0 is a catch, not a slip of unit.
        if (c > 0.0 && last_yield > 0.0 && (c > 10.0 * last_yield || c < last_yield / 10.0))
          out.push_back({false, head + " (" + plain(c) + " " + units.yield + ") is " +
                                    (c > last_yield ? "more than 10 times" : "less than a tenth of") +
                                    " the yield of run 0 in " + std::to_string(last) + " (" +
                                    plain(last_yield) + " " + units.yield + "); " + lv.name +
                                    " is in thousands of the yield unit",
                         ""});
        break;
      }
    }
  }
  return out;
}

std::vector<std::string> unit_warnings(const RunData& run, const Settings& s) {
  using Kind = GivenLevel::Kind;
  std::vector<GivenLevel> levels;
  for (const BoxData& box : run.boxes) {
    const Levels& lv = s.levels[static_cast<std::size_t>(box.box - 1)];
    const std::string tag = box_tag(run, box.box);
    levels.push_back({Kind::Ssb, "Blim" + tag, lv.blim, box.box});
    levels.push_back({Kind::Ssb, "Bpa" + tag, lv.bpa, box.box});
    // Taken from Bpa, it is Bpa's finding.
    if (!lv.btrigger_derived) levels.push_back({Kind::Ssb, "MSY Btrigger" + tag, lv.btrigger, box.box});
    levels.push_back({Kind::Fmsy, "FMSY" + tag, lv.fmsy, box.box});
    levels.push_back({Kind::F, "Fpa" + tag, lv.fpa, box.box});
    levels.push_back({Kind::F, "Flim" + tag, lv.flim, box.box});
  }
  levels.push_back({Kind::Catch, "--tac", s.tac, run.boxes.front().box});
  std::vector<std::string> out;
  for (const UnitFinding& f : check_units(run, levels, s.units)) out.push_back(f.line());
  return out;
}

}  // namespace hake::report
