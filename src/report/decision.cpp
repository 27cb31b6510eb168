// Counts, for each scenario and projection year, the bootstrap runs that meet each reference
// point of their own benchmark record, and writes the counts as CSV and as a fixed-width table.
#include "report/decision.hpp"

#include <cmath>
#include <limits>
#include <sstream>

#include "report/reference.hpp"
#include "report/text.hpp"
#include "support/number_format.hpp"

namespace hake::report {

// Tallies bootstrap runs against a fixed list of reference points and renders the tallies in two
// text forms. The list below drives everything: decision_rows goes through it for each scenario
// and projection year, asks judge about a run, and adds up hits and usable runs, while both
// writers go through it again for their headings. Its order therefore matters, since entries 0 and
// 1 are combined into the joint entry at kGreen, the one entry with field 0. The writers expect
// rows that decision_rows built from the same box, because they index the counts and ratios by
// position in this list.
const std::array<Criterion, kCriteria> kCriterionList = {{
    {"ssb_ge_ssbmsy", "B>=Bmsy", "SSB at or above SSB at MSY", "ssbmsy", "B/Bmsy", Bench::kSsbMsy, false},
    {"f_le_fmsy", "F<=Fmsy", "apical F at or below F at MSY", "fmsy", "F/Fmsy", Bench::kFMsy, true},
    {"green", "Green", "both (the green quadrant)", "", "", 0, false},
    {"ssb_ge_ssbf01", "B>=B0.1", "SSB at or above SSB at F0.1", "ssbf01", "B/B0.1", Bench::kSsbF01, false},
    {"ssb_ge_ssbf20", "B>=B20", "SSB at or above SSB at F20% SPR", "ssbf20", "B/B20", Bench::kSsbF20, false},
    {"ssb_ge_ssbf30", "B>=B30", "SSB at or above SSB at F30% SPR", "ssbf30", "B/B30", Bench::kSsbF30, false},
    {"ssb_ge_ssbf40", "B>=B40", "SSB at or above SSB at F40% SPR", "ssbf40", "B/B40", Bench::kSsbF40, false},
}};

namespace {

// Marks a run 0 ratio that has no usable reference; the text table prints it as NA.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A benchmark that can serve as a reference: positive (a NaN fails the test too).
bool usable(double benchmark) { return benchmark > 0.0; }

}  // namespace

namespace {

// The reference a criterion compares with: the given point or the run's own benchmark.
double reference(const BoxData& box, int run, const Criterion& c) {
  // A given basis replaces the two MSY references alone, and then the run number plays no part:
  // run 0 and every bootstrap run share one value. The SPR and F0.1 references still come from the
  // run's own record.
  if (box.basis.given && c.field == Bench::kSsbMsy) return box.basis.btrigger;
  if (box.basis.given && c.field == Bench::kFMsy) return box.basis.fmsy;
  return box.benchmark(run, c.field);
}

// The fishing flag selects the table: the box's own F class for F criteria, SSB for the others.
// Here j is a zero-based year column, whereas scenarios count from 1 and run 0 is the
// deterministic run.
double compared(const BoxData& box, int scenario, int run, int j, const Criterion& c) {
  return box.classes[static_cast<std::size_t>(c.fishing ? box.f_class() : kSsbio)].value(scenario, run, j);
}

}  // namespace

// An unusable reference or a NaN value returns the default result, which is neither valid nor met,
// so callers must read valid before met. Equality meets the criterion in both directions: with a
// reference of 0.25, an F of 0.25 passes and 0.30 fails, while an SSB criterion passes from its
// reference upwards.
Judged judge(const BoxData& box, int scenario, int run, int j, const Criterion& c) {
  const double value = compared(box, scenario, run, j, c);
  const double ref = reference(box, run, c);
  if (!usable(ref) || std::isnan(value)) return {};
  return {true, c.fishing ? value <= ref : value >= ref};
}

// Run 0 is not examined, since the loop starts at 1. The result is in ascending order and empty
// when every run has a positive benchmark.
std::vector<int> runs_without(const BoxData& box, int field) {
  std::vector<int> out;
  // With a given basis the two MSY criteria do not read the runs' records, so a bad record
  // excludes no run from them.
  if (box.basis.given && (field == Bench::kSsbMsy || field == Bench::kFMsy)) return out;
  for (int r = 1; r <= box.boots(); ++r)
    if (!usable(box.benchmark(r, field))) out.push_back(r);
  return out;
}

// Rows come out grouped by scenario with years ascending, and decision_txt relies on that grouping
// for its headings. With no bootstrap runs the rows still exist, with undefined probabilities and
// their run 0 ratios.
std::vector<DecisionRow> decision_rows(const RunData& run, const BoxData& box) {
  std::vector<DecisionRow> rows;
  const int n = box.boots();
  for (int s = 1; s <= box.scenarios(); ++s) {
    for (int y = run.first_projection(); y <= box.years(); ++y) {
      DecisionRow row;
      row.scenario = s;
      row.year = y;
      row.runs = n;
      // Year indices start at 1 and table columns at 0.
      const int j = y - 1;
      for (int r = 1; r <= n; ++r) {
        // The two halves of the joint criterion are judged before the inner loop, so the green
        // entry can combine them.
        const Judged ssb = judge(box, s, r, j, kCriterionList[0]);
        const Judged f = judge(box, s, r, j, kCriterionList[1]);
        for (int c = 0; c < kCriteria; ++c) {
          Judged k;
          if (c == kGreen) {
            // A run counts for green only when both halves can be judged. If its SSB benchmark is
            // missing, it leaves the green denominator too, even when its F could be judged.
            k = {ssb.valid && f.valid, ssb.met && f.met};
          } else {
            k = judge(box, s, r, j, kCriterionList[static_cast<std::size_t>(c)]);
          }
          Probability& p = row.prob[static_cast<std::size_t>(c)];
          // Leaving the run out of used as well as hits keeps it from counting as a failure: with
          // 100 runs, 4 of them not judgeable and 48 meeting the point, the probability is 48/96 =
          // 0.5, not 0.48.
          if (!k.valid) continue;
          ++p.used;
          if (k.met) ++p.hits;
        }
      }
      for (int c = 0; c < kCriteria; ++c) {
        const Criterion& cr = kCriterionList[static_cast<std::size_t>(c)];
        double ratio = kNaN;
        if (c != kGreen) {
          // Run 0 is compared as a ratio and never enters the counts. A NaN table value passes
          // through the division and stays NaN.
          const double ref = reference(box, 0, cr);
          const double value = compared(box, s, 0, j, cr);
          if (usable(ref)) ratio = value / ref;
        }
        row.run0[static_cast<std::size_t>(c)] = ratio;
      }
      rows.push_back(row);
    }
  }
  return rows;
}

// Each line has 24 columns: 4 leading ones, a probability and a count for each of 7 criteria, and
// 6 run 0 ratios. The header skips the joint entry by its field 0 and the data skips it by kGreen,
// so both tests must pick the same entry or the ratios shift under wrong headings.
std::string decision_csv(const RunData& run, const BoxData& box, const std::vector<DecisionRow>& rows) {
  std::ostringstream out;
  out << "box,scenario,year,runs";
  for (const Criterion& c : kCriterionList) out << ",p_" << c.key << ",used_" << c.key;
  for (const Criterion& c : kCriterionList) {
    if (c.field == 0) continue;
    out << ",run0_" << (c.fishing ? "f_over_" : "ssb_over_") << c.ref;
  }
  out << '\n';
  for (const DecisionRow& r : rows) {
    out << box.box << ',' << r.scenario << ',' << run.calendar(r.year) << ',' << r.runs;
    for (const Probability& p : r.prob)
      out << ',' << (p.defined() ? csv_number(p.value()) : "NA") << ',' << p.used;
    for (int c = 0; c < kCriteria; ++c)
      if (c != kGreen) out << ',' << csv_number(r.run0[static_cast<std::size_t>(c)]);
    out << '\n';
  }
  return out.str();
}

namespace {

// Runs 4 and 9 give "runs 4, 9", and a single run gives "run 4". The caller passes a list that is
// not empty.
std::string run_list(const std::vector<int>& runs) {
  std::string s = runs.size() == 1 ? "run " : "runs ";
  for (std::size_t i = 0; i < runs.size(); ++i) s += (i ? ", " : "") + std::to_string(runs[i]);
  return s;
}

}  // namespace

std::string decision_txt(const RunData& run, const BoxData& box, const std::vector<DecisionRow>& rows,
                         const Settings& settings) {
  constexpr std::size_t W = 9;
  std::ostringstream out;
  out << "Decision table, box " << box.box << (run.partial ? " (partial run)" : "") << "\n";
  out << "Run directory: " << run.shown_dir << "\n\n";
  out << "Probabilities over the " << box.boots() << " usable bootstrap runs of each scenario;\n";
  if (box.basis.given) {
    // Boxes are numbered from 1 and the levels from 0, so a given basis needs a settings entry for
    // this box.
    const Levels& lv = settings.levels[static_cast<std::size_t>(box.box - 1)];
    out << "Decision basis: given reference points. Bmsy = MSY Btrigger " << csv_number(lv.btrigger)
        << (lv.btrigger_derived ? " (= Bpa)" : "") << " " << settings.units.ssb << ", Fmsy = FMSY "
        << csv_number(lv.fmsy) << " as " << f_name(run) << ", F = " << f_name(run) << ";\n"
        << "B0.1, B20, B30, B40: each run against its own benchmarks (its record in " << box.bench_file
        << ").\nRun 0, the deterministic run, is not counted: its ratios stand on the right.\n";
  } else {
    out << "each run is judged against its own benchmarks (its record in " << box.bench_file << ").\n"
        << "Run 0, the deterministic run, is not counted: its ratios to its own benchmarks stand on the right.\n"
        << "B = spawning stock biomass (SSB), F = apical F; Bmsy, Fmsy = SSB and F at MSY;\n";
  }
  out << "B0.1, B20, B30, B40 = SSB at F0.1 and at F 20%, 30%, 40% SPR; Green = B>=Bmsy and F<=Fmsy.\n"
      << "NA = no bootstrap run to count.\n";
  for (const std::string& note : run.notes) out << "Note: " << note << "\n";

  int scenario = 0;
  for (const DecisionRow& r : rows) {
    // Scenario numbers start at 1, so the initial 0 makes the first row print a heading.
    if (r.scenario != scenario) {
      scenario = r.scenario;
      out << "\nScenario " << scenario << ": " << scenario_label(settings, scenario) << "\n";
      out << right_align("Year", 6) << right_align("Runs", 6);
      for (const Criterion& c : kCriterionList) out << right_align(c.short_label, W);
      out << "  | run 0:";
      for (const Criterion& c : kCriterionList) {
        if (c.field == 0) continue;
        out << right_align(c.ratio_label, W);
      }
      out << "\n";
    }
    out << right_align(std::to_string(run.calendar(r.year)), 6) << format_i(r.runs, 6);
    for (const Probability& p : r.prob) out << (p.defined() ? format_f(p.value(), W, 3) : right_align("NA", W));
    // Ten characters, as wide as the "run 0:" separator in the heading, so the ratios line up
    // under their labels.
    out << "  |       ";
    for (int c = 0; c < kCriteria; ++c) {
      if (c == kGreen) continue;
      const double v = r.run0[static_cast<std::size_t>(c)];
      std::string t = std::isnan(v) ? right_align("NA", W) : format_f(v, W, 3);
      // An asterisk in the formatted text means the number did not fit its width; exponent form
      // replaces it.
      if (t.find('*') != std::string::npos) t = format_e(v, W, 2);  // too large for the column
      out << t;
    }
    out << "\n";
  }

  // Runs left out are named, so that a probability over fewer runs is never a surprise.
  std::ostringstream left_out;
  for (const Criterion& c : kCriterionList) {
    if (c.field == 0) continue;
    const std::vector<int> runs = runs_without(box, c.field);
    if (!runs.empty())
      left_out << "  " << c.text << ": benchmark field " << c.field << " not positive in "
               << run_list(runs) << "\n";
    if (!usable(reference(box, 0, c)))
      left_out << "  " << c.text << ": benchmark field " << c.field
               << " not positive in run 0 (its ratio is NA)\n";
  }
  // Fewer runs used than the benchmarks explain means table values that are not numbers.
  bool nan_values = false;
  for (int c = 0; c < kCriteria; ++c) {
    const Criterion& cr = kCriterionList[static_cast<std::size_t>(c)];
    if (c == kGreen) continue;
    // With 100 runs and 3 lacking the benchmark, 97 should be used in every row. A row that used
    // 96 lost one more run to a NaN table value, which sets the flag for the closing note.
    const int expected = box.boots() - static_cast<int>(runs_without(box, cr.field).size());
    for (const DecisionRow& r : rows)
      if (r.prob[static_cast<std::size_t>(c)].used < expected) nan_values = true;
  }
  if (!left_out.str().empty() || nan_values) {
    out << "\nRuns left out of a probability (it is taken over the other runs; the CSV gives the "
           "count used):\n"
        << left_out.str();
    if (nan_values) out << "  and runs whose table value is not a number, in some years\n";
  }
  return out.str();
}

}  // namespace hake::report
