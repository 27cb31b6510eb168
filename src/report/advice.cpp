// Risk, catch options, strategy matrices and quadrant shares, counted run by run from the SSBIO,
// YIELD and Fapex tables, and written as CSV (numbers that read back exactly) and as
// fixed-width text for an advice sheet.
#include "report/advice.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "report/reference.hpp"
#include "report/text.hpp"
#include "support/fatal.hpp"
#include "support/number_format.hpp"

namespace hake::report {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// An undefined probability becomes NaN, which cell() prints as NA and option_rows leaves out of
// its maximum.
double share(const Probability& p) { return p.defined() ? p.value() : kNaN; }


// Fixed-width number, or NA; falls back to exponent form when it would not fit.
std::string cell(double v, std::size_t w, int digits) {
  // NaN is handled before any number formatting, so a missing value keeps its column width and the
  // columns after it stay aligned.
  if (std::isnan(v)) return right_align("NA", static_cast<int>(w));
  std::string t = format_f(v, static_cast<int>(w), digits);
  if (t.find('*') != std::string::npos) t = format_e(v, static_cast<int>(w), 3);
  return t;
}

// The change is relative to from: going from 100 to 80 gives -20. A zero base gives NaN, not an
// infinite percentage, and a missing value on either side carries through to the result.
double pct_change(double to, double from) {
  if (std::isnan(to) || std::isnan(from) || from == 0.0) return kNaN;
  return 100.0 * (to - from) / from;
}

// Heading lines shared by the text tables.
void text_head(std::ostream& out, const RunData& run, const std::string& title, int box) {
  out << title << ", box " << box << (run.partial ? " (partial run)" : "") << "\n";
  out << "Run directory: " << run.shown_dir << "\n";
  if (run.partial) {
    out << "PARTIAL RUN: the run did not finish; only its complete scenarios are shown:\n";
    for (const auto& u : run.unfinished) out << "  " << u << "\n";
  }
  for (const std::string& note : run.notes) out << "Note: " << note << "\n";
}

// Year indexes start at 1, so 0 is free to mean that there is no such year.
std::string year_or_na(const RunData& run, int j) {
  return j > 0 ? std::to_string(run.calendar(j)) : "NA";
}

}  // namespace

// Rows come out grouped by scenario and in year order within each. risk_txt relies on the grouping
// for its headings, and rebuild_year on the year order.
std::vector<RiskRow> risk_rows(const RunData& run, const BoxData& box, const Levels& levels) {
  std::vector<RiskRow> rows;
  const ClassTable& ssb = box.classes[kSsbio];
  for (int s = 1; s <= box.scenarios(); ++s)
    for (int y = run.first_projection(); y <= box.years(); ++y) {
      RiskRow r;
      r.scenario = s;
      r.year = y;
      for (int k = 1; k <= box.boots(); ++k) {
        // Years are indexed from 1 but table columns from 0, hence y - 1 here and in the quantile
        // call below.
        const double v = ssb.value(s, k, y - 1);
        // A missing SSB leaves the run out of the count of runs used as well as out of the hits.
        // With 1000 runs of which 10 are missing, the share is taken over 990.
        if (std::isnan(v)) continue;
        // When a level was not given, its counters stay at zero for the whole row, so no run is
        // compared with a missing level.
        if (levels.has_blim()) {
          ++r.below_blim.used;
          if (v < levels.blim) ++r.below_blim.hits;
        }
        if (levels.has_bpa()) {
          ++r.below_bpa.used;
          if (v < levels.bpa) ++r.below_bpa.hits;
        }
      }
      r.ssb = column_quantiles(ssb, s, y - 1, run.ci);
      rows.push_back(r);
    }
  return rows;
}

// Walks back from the last year and stops at the first one that fails, so an earlier recovery that
// was later lost does not count. If years 3 and 5 to 8 pass but 4 fails, the answer is 5; if the
// last year fails, it is 0.
int rebuild_year(const std::vector<RiskRow>& rows) {
  int from = 0;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const Probability& p = it->below_bpa;
    // P(SSB >= Bpa) >= 0.95, in whole runs so that 19 of 20 is exactly enough.
    if (!p.defined() || 100 * (p.used - p.hits) < 95 * p.used) break;
    from = it->year;
  }
  return from;
}

int advice_index(const RunData& run, const Settings& settings) {
  const int first = run.first_projection();
  // An advice year of 0 means none was chosen. The default is then the second projection year, or
  // the last year of the run when the projection has just one.
  if (settings.advice_year == 0) return std::min(first + 1, run.years);
  // Turns a calendar year into an index from 1: with a first year of 2010, 2012 becomes 3. Years
  // before the projection are refused just like those beyond the end of the run.
  const int j = settings.advice_year - run.first_year + 1;
  if (j < first || j > run.years)
  {
    const std::string years =
        " (" + std::to_string(run.calendar(first)) + " to " + std::to_string(run.calendar(run.years)) + ")";
    const std::string y = std::to_string(settings.advice_year);
    // The message depends on where the year came from, so that users who never typed --advice-year
    // are pointed to the options they generated.
    throw Fatal({settings.advice_year_from_options
                     ? "ERROR: the catch options in options/ are for " + y +
                           ", not a projection year of the run" + years +
                           "; give --advice-year, or run hakecast-options again"
                     : "ERROR: --advice-year " + y + " is not a projection year of the run" + years});
  }
  return j;
}

// Builds one row per scenario from the medians at the advice year and its neighbours, and from the
// risk rows already counted by risk_rows. The risk argument may hold all scenarios; each pass
// picks out its own.
std::vector<OptionRow> option_rows(const RunData& run, const BoxData& box, const Settings& settings,
                                   const std::vector<RiskRow>& risk, int advice) {
  std::vector<OptionRow> rows;
  const auto median = [&](int cls, int s, int j) {
    // The neighbouring years can fall outside the run. With the advice year at the last year,
    // ssb_next is NaN, and pct_change passes that on to the SSB change.
    if (j < 1 || j > box.years()) return kNaN;
    return column_quantiles(box.classes[static_cast<std::size_t>(cls)], s, j - 1, run.ci).median;
  };
  for (int s = 1; s <= box.scenarios(); ++s) {
    OptionRow o;
    o.scenario = s;
    o.advice = advice;
    o.catch_a = median(kYield, s, advice);
    o.f_a = median(kFapex, s, advice);
    o.ssb_a = median(kSsbio, s, advice);
    o.ssb_next = median(kSsbio, s, advice + 1);
    o.ssb_change_pct = pct_change(o.ssb_next, o.ssb_a);
    // Catch limits are in thousands of the yield unit.
    o.catch_before = std::isnan(settings.tac) ? median(kYield, s, advice - 1) : settings.tac * 1000.0;
    o.tac_change_pct = pct_change(o.catch_a, o.catch_before);
    // These two doubles have no default in OptionRow, so they are set before the search.
    // p_blim_next keeps NaN when the risk rows hold no year after the advice year.
    o.p_blim_next = kNaN;
    o.max_p = kNaN;
    std::vector<RiskRow> mine;
    for (const RiskRow& r : risk) {
      if (r.scenario != s) continue;
      mine.push_back(r);
      if (r.year == advice + 1) o.p_blim_next = share(r.below_blim);
      const double p = share(r.below_blim);
      // The NaN test on max_p lets the first defined share in, since a comparison with NaN is
      // false. The strict comparison then keeps the earliest year on a tie: shares of 0.02, 0.04
      // and 0.04 give the second year.
      if (!std::isnan(p) && (std::isnan(o.max_p) || p > o.max_p)) {
        o.max_p = p;
        o.max_p_year = r.year;
      }
    }
    // rebuild_year must see a single scenario, because with several in one list its backward walk
    // would run on from one scenario into the one before.
    o.rebuild = rebuild_year(mine);
    const bool advice_tables = box.has_advice;
    // Without the advice tables the medians become NaN and those classes are not read at all.
    const auto advice_median = [&](int cls) { return advice_tables ? median(cls, s, advice) : kNaN; };
    o.fbar = advice_median(kFbarT);
    o.fbar_landed = advice_median(kFbarL);
    // This is the median of the per-run sums, which need not equal the median landings plus the
    // median discards. Landings of 1, 2, 3 with discards of 3, 0, 0 give sums of 4, 2, 3 and a
    // median of 3, while the separate medians add up to 2.
    o.catch_total = advice_median(kCatchT);
    o.landings = o.catch_a;
    o.discards = advice_median(kDiscw);
    rows.push_back(o);
  }
  return rows;
}

// Classifies each run by two judgements in the given year, SSB first and F second, and counts the
// runs per quadrant. The counts in a row add up to its runs.
std::vector<Quadrants> quadrant_rows(const RunData& run, const BoxData& box, int year) {
  (void)run;
  std::vector<Quadrants> rows;
  for (int s = 1; s <= box.scenarios(); ++s) {
    Quadrants q;
    q.scenario = s;
    q.year = year;
    for (int k = 1; k <= box.boots(); ++k) {
      const Judged b = judge(box, s, k, year - 1, kCriterionList[0]);
      const Judged f = judge(box, s, k, year - 1, kCriterionList[1]);
      // A run needs both judgements to be placed in a quadrant, so one that lacks either is left
      // out of the total too.
      if (!b.valid || !f.valid) continue;
      ++q.runs;
      // The index order is green, orange, yellow, red, which the CSV header and the text headings
      // and legend repeat. A run that meets the SSB criterion but not the F criterion gets index
      // 1, orange.
      ++q.count[static_cast<std::size_t>(b.met ? (f.met ? 0 : 1) : (f.met ? 2 : 3))];
    }
    rows.push_back(q);
  }
  return rows;
}

std::string risk_csv(const RunData& run, const BoxData& box, const Settings& s,
                     const std::vector<RiskRow>& rows) {
  (void)box;
  std::ostringstream out;
  // The column names are tied to the output order below by position alone, so a new column has to
  // be added in both places. The runs column is the count behind the SSB quantiles.
  out << "scenario,label,year,runs,p_ssb_below_blim,p_ssb_below_bpa,ssb_median,ssb_lower,ssb_upper\n";
  for (const RiskRow& r : rows)
    out << r.scenario << ',' << csv_field(scenario_label(s, r.scenario)) << ','
        << run.calendar(r.year) << ',' << r.ssb.runs << ',' << csv_number(share(r.below_blim)) << ','
        << csv_number(share(r.below_bpa)) << ',' << csv_number(r.ssb.median) << ','
        << csv_number(r.ssb.lower) << ',' << csv_number(r.ssb.upper) << '\n';
  return out.str();
}

std::string risk_txt(const RunData& run, const BoxData& box, const Settings& s,
                     const std::vector<RiskRow>& rows) {
  // Boxes are numbered from 1 but the levels are stored from 0.
  const Levels& lv = s.levels[static_cast<std::size_t>(box.box - 1)];
  std::ostringstream out;
  text_head(out, run, "Risk table", box.box);
  out << "P(SSB < Blim), P(SSB < Bpa): share of the usable bootstrap runs with SSB strictly below\n"
      << "the level (run 0 not counted). Blim = " << csv_number(lv.blim) << ", Bpa = "
      << csv_number(lv.bpa) << " " << s.units.ssb << " (NA: not given).\n"
      << "SSB (" << s.units.ssb << "): median and bounds over the same runs at the " << fixed(run.ci, 3)
      << "% level,\nthe positions of the .STA summaries.\n"
      << "The precautionary criterion is the largest yearly P(SSB < Blim), at most 0.05.\n";
  // No row has scenario 0, so the first row also triggers a heading. A new heading is printed
  // whenever the scenario changes, which is why the rows must arrive grouped.
  int scenario = 0;
  for (const RiskRow& r : rows) {
    if (r.scenario != scenario) {
      scenario = r.scenario;
      out << "\nScenario " << scenario << ": " << scenario_label(s, scenario) << "\n"
          << right_align("Year", 6) << right_align("Runs", 6) << right_align("P<Blim", 9) << right_align("P<Bpa", 9)
          << right_align("SSB low", 12) << right_align("SSB median", 12) << right_align("SSB high", 12) << "\n";
    }
    // The widths 6, 6, 9, 9, 12, 12, 12 repeat those of the heading, and changing one side alone
    // would shift the columns.
    out << right_align(std::to_string(run.calendar(r.year)), 6) << format_i(r.ssb.runs, 6)
        << cell(share(r.below_blim), 9, 3) << cell(share(r.below_bpa), 9, 3)
        << cell(r.ssb.lower, 12, 3) << cell(r.ssb.median, 12, 3) << cell(r.ssb.upper, 12, 3) << "\n";
  }
  return out.str();
}

std::string options_csv(const RunData& run, const Settings& s, const std::vector<OptionRow>& rows) {
  std::ostringstream out;
  out << "scenario,label,advice_year,catch,catch_unit,f,ssb_next,ssb_change_pct,tac_change_pct,"
         "p_ssb_below_blim_next,max_p_ssb_below_blim,max_p_year,rebuild_year";
  // The extra columns depend on the run as a whole, while option_rows fills them according to the
  // box. One flag controls both the header and the rows, so the number of fields agrees between
  // them.
  const bool advice_tables = run.has_advice();
  if (advice_tables) out << ",fbar,fbar_landed,catch_total,landings,discards";
  out << '\n';
  for (const OptionRow& o : rows) {
    out << o.scenario << ',' << csv_field(scenario_label(s, o.scenario)) << ','
        << run.calendar(o.advice) << ',' << csv_number(o.catch_a) << ',' << csv_field(s.units.yield)
        << ',' << csv_number(o.f_a) << ',' << csv_number(o.ssb_next) << ','
        << csv_number(o.ssb_change_pct) << ',' << csv_number(o.tac_change_pct) << ','
        << csv_number(o.p_blim_next) << ',' << csv_number(o.max_p) << ','
        << year_or_na(run, o.max_p_year) << ',' << year_or_na(run, o.rebuild);
    if (advice_tables)
      out << ',' << csv_number(o.fbar) << ',' << csv_number(o.fbar_landed) << ','
          << csv_number(o.catch_total) << ',' << csv_number(o.landings) << ',' << csv_number(o.discards);
    out << '\n';
  }
  return out.str();
}

std::string options_txt(const RunData& run, const BoxData& box, const Settings& s,
                        const std::vector<OptionRow>& rows) {
  const Levels& lv = s.levels[static_cast<std::size_t>(box.box - 1)];
  std::ostringstream out;
  text_head(out, run, "Catch options", box.box);
  // An empty table ends after the heading lines, because the code below takes the advice year from
  // the first row.
  if (rows.empty()) return out.str();
  // option_rows gives all its rows the same advice index, so the first one can speak for the whole
  // table.
  const int a = rows.front().advice;
  const std::string A = std::to_string(run.calendar(a)), A1 = std::to_string(run.calendar(a + 1));
  out << "Advice year " << A << "; medians over the " << box.boots()
      << " usable bootstrap runs (run 0 not counted).\n"
      << "Catch: yield in " << A << " (" << s.units.yield << "); F apical: the largest F at age in " << A
      << "; SSB: in " << A1 << " (" << s.units.ssb << ").\n"
      << "% SSB change: SSB " << A1 << " against SSB " << A << ". % TAC change: catch " << A
      << " against "
      << (std::isnan(s.tac) ? "the median catch of " + std::to_string(run.calendar(a - 1))
                            : "--tac " + csv_number(s.tac) + " (x1000 = " +
                                  csv_number(s.tac * 1000.0) + " " + s.units.yield + ")")
      << ".\n"
      << "P(SSB<Blim): in " << A1 << "; max P: the largest yearly P(SSB < Blim) of the projection "
      << "and its year.\nBpa 95% from: first year from which P(SSB >= Bpa) stays at or above 0.95.\n"
      << "Blim = " << csv_number(lv.blim) << ", Bpa = " << csv_number(lv.bpa) << " " << s.units.ssb
      << " (NA: not given).\n";
  if (box.has_advice)
    out << f_name(run) << ": mean total F over the ages, " << f_name(run) << " landed: mean landed F; "
        << "Catch total = landings + discards, in " << A << " (" << s.units.yield << ").\n";
  out << "\n";
  // The label column is at least as wide as its heading "Basis", grows to the longest label and
  // stops at 30. Longest labels of 3, 12 and 41 characters give widths of 5, 12 and 30.
  int lw = 5;
  for (const OptionRow& o : rows)
    lw = std::max(lw, static_cast<int>(scenario_label(s, o.scenario).size()));
  lw = std::min(lw, 30);
  out << left_align("Basis", lw) << right_align("Catch " + A, 14) << right_align("F apical " + A, 15)
      << right_align("SSB " + A1, 14) << right_align("%SSB chg", 10) << right_align("%TAC chg", 10)
      << right_align("P<Blim " + A1, 14) << right_align("max P<Blim", 12) << right_align("in", 6)
      << right_align("Bpa 95% from", 14);
  if (box.has_advice)
    out << right_align("Fbar " + A, 11) << right_align("Fbar land.", 11) << right_align("Catch total", 14)
        << right_align("Landings", 14) << right_align("Discards", 14);
  out << "\n";
  for (const OptionRow& o : rows) {
    std::string label = scenario_label(s, o.scenario);
    // A rebuild index of 0 can mean either that no Bpa was given or that the goal was not met. The
    // level is therefore checked first, giving NA for the former and "not reached" for the latter.
    out << left_align(label, lw) << cell(o.catch_a, 14, 1) << cell(o.f_a, 15, 3) << cell(o.ssb_next, 14, 1)
        << cell(o.ssb_change_pct, 10, 1) << cell(o.tac_change_pct, 10, 1)
        << cell(o.p_blim_next, 14, 3) << cell(o.max_p, 12, 3) << right_align(year_or_na(run, o.max_p_year), 6)
        << right_align(!lv.has_bpa() ? "NA" : o.rebuild > 0 ? std::to_string(run.calendar(o.rebuild))
                                                      : "not reached",
                 14);
    // Uses the same condition as the heading above, so the added cells have their titles.
    if (box.has_advice)
      out << cell(o.fbar, 11, 3) << cell(o.fbar_landed, 11, 3) << cell(o.catch_total, 14, 1)
          << cell(o.landings, 14, 1) << cell(o.discards, 14, 1);
    out << "\n";
  }
  return out.str();
}

// Holds up to two blocks in one file, told apart by the first column. Each has one line per
// scenario and one value per projection year.
std::string matrix_csv(const RunData& run, const BoxData& box, const Settings& s,
                       const std::vector<DecisionRow>& decision, const std::vector<RiskRow>& risk) {
  std::ostringstream out;
  out << "table,scenario,label";
  for (int y = run.first_projection(); y <= box.years(); ++y) out << ',' << run.calendar(y);
  out << '\n';
  // Without a Blim the second block is left out altogether, not written as a row of missing
  // values.
  const bool blim = s.levels[static_cast<std::size_t>(box.box - 1)].has_blim();
  for (int sc = 1; sc <= box.scenarios(); ++sc) {
    out << "p_green," << sc << ',' << csv_field(scenario_label(s, sc));
    // Values are placed by their order in decision, without looking at their year. The rows of a
    // scenario must therefore be in year order with none missing, or the values would fall under
    // the wrong calendar year.
    for (const DecisionRow& d : decision)
      if (d.scenario == sc) out << ',' << csv_number(share(d.prob[kGreen]));
    out << '\n';
  }
  if (blim)
    for (int sc = 1; sc <= box.scenarios(); ++sc) {
      out << "p_ssb_below_blim," << sc << ',' << csv_field(scenario_label(s, sc));
      for (const RiskRow& r : risk)
        if (r.scenario == sc) out << ',' << csv_number(share(r.below_blim));
      out << '\n';
    }
  return out.str();
}

std::string matrix_txt(const RunData& run, const BoxData& box, const Settings& s,
                       const std::vector<DecisionRow>& decision, const std::vector<RiskRow>& risk,
                       const std::vector<Quadrants>& quadrants) {
  std::ostringstream out;
  text_head(out, run, "Strategy matrices", box.box);
  if (box.basis.given)
    out << "Shares of the " << box.boots() << " usable bootstrap runs (run 0 not counted); decision "
        << "basis: " << basis_text(run, box, s) << ";\nSSB_MSY below stands for MSY Btrigger and "
        << "F_MSY for FMSY, F for " << f_name(run) << ".\n";
  else
    out << "Shares of the " << box.boots() << " usable bootstrap runs (run 0 not counted); each run "
        << "is judged against its own SSB and F at MSY.\n";
  // The minimum of 8 is the length of the heading "Scenario". The same width serves both matrices
  // and the quadrant table.
  int lw = 8;
  for (int sc = 1; sc <= box.scenarios(); ++sc)
    lw = std::max(lw, static_cast<int>(scenario_label(s, sc).size()));
  lw = std::min(lw, 30);
  // Prints the title, the year heading and one line per scenario, and leaves the cells to
  // value_of. That callback has to write one cell of width 7 per projection year to stay under the
  // headings.
  const auto table = [&](const std::string& title, auto value_of) {
    out << "\n" << title << "\n" << left_align("Scenario", lw);
    for (int y = run.first_projection(); y <= box.years(); ++y)
      out << right_align(std::to_string(run.calendar(y)), 7);
    out << "\n";
    for (int sc = 1; sc <= box.scenarios(); ++sc) {
      out << left_align(scenario_label(s, sc), lw);
      value_of(sc);
      out << "\n";
    }
  };
  table("P(SSB >= SSB_MSY and F <= F_MSY), the green Kobe quadrant", [&](int sc) {
    for (const DecisionRow& d : decision)
      if (d.scenario == sc) out << cell(share(d.prob[kGreen]), 7, 3);
  });
  const Levels& lv = s.levels[static_cast<std::size_t>(box.box - 1)];
  if (lv.has_blim())
    table("P(SSB < Blim), Blim = " + csv_number(lv.blim) + " " + s.units.ssb, [&](int sc) {
      for (const RiskRow& r : risk)
        if (r.scenario == sc) out << cell(share(r.below_blim), 7, 3);
    });
  // The quadrant section is left out when no rows were passed. Its title takes the year from the
  // first row, as quadrant_rows gives all its rows the same year.
  if (!quadrants.empty()) {
    out << "\nKobe quadrants in " << run.calendar(quadrants.front().year)
        << " (shares of the runs with both benchmarks usable)\n"
        << left_align("Scenario", lw) << right_align("Runs", 6) << right_align("green", 8) << right_align("orange", 8)
        << right_align("yellow", 8) << right_align("red", 8) << "\n";
    for (const Quadrants& q : quadrants) {
      out << left_align(scenario_label(s, q.scenario), lw) << format_i(q.runs, 6);
      // The cast avoids integer division, which would turn 450 of 900 into 0 where 0.5 is meant. A
      // scenario with no usable run shows NA in place of a division by zero.
      for (int c : q.count)
        out << cell(q.runs > 0 ? static_cast<double>(c) / q.runs : kNaN, 8, 3);
      out << "\n";
    }
    out << "green: SSB >= SSB_MSY and F <= F_MSY; orange: SSB >= SSB_MSY and F > F_MSY;\n"
        << "yellow: SSB < SSB_MSY and F <= F_MSY; red: SSB < SSB_MSY and F > F_MSY.\n";
  }
  return out.str();
}

std::string quadrants_csv(const RunData& run, const Settings& s, const std::vector<Quadrants>& rows) {
  std::ostringstream out;
  out << "scenario,label,year,runs,green,orange,yellow,red\n";
  for (const Quadrants& q : rows) {
    out << q.scenario << ',' << csv_field(scenario_label(s, q.scenario)) << ','
        << run.calendar(q.year) << ',' << q.runs;
    // The shares follow the index order set in quadrant_rows, which is also the order of the
    // header's last four columns. As in the text table, they are fractions of the runs counted,
    // not of all bootstrap runs.
    for (int c : q.count)
      out << ',' << csv_number(q.runs > 0 ? static_cast<double>(c) / q.runs : kNaN);
    out << '\n';
  }
  return out.str();
}

}  // namespace hake::report
