// Values come from the final program run only, so that scenarios.scn reproduces each of them.
#include "options/table.hpp"

#include <cmath>
#include <functional>
#include <sstream>

#include "report/advice.hpp"
#include "report/text.hpp"
#include "support/number_format.hpp"

namespace hake::options {

namespace {

// Turns the outcome of each option row and the final program run into the option table, then
// writes that table as CSV and as a text sheet. table_rows is the one place here that reads the
// run: it fills one TableRow per outcome, in the same order, and options_csv and options_txt only
// format what it stored. NaN stands for a missing value throughout, from reference points not
// given to the cells of the text sheet, where it prints as NA. trials_csv stands apart and writes
// the record of trials kept by the caller. Scenario and box numbers start at 1, so containers are
// indexed with one less.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Change in percent of `from`: going from 40 to 50 gives 25. A base of zero has no percentage and
// a missing side makes the result missing, so both come out as NaN instead of an infinity or a
// misleading number.
double pct_change(double to, double from) {
  if (std::isnan(to) || std::isnan(from) || from == 0.0) return kNaN;
  return 100.0 * (to - from) / from;
}

// Fixed-width cell, or NA; exponent form when it would not fit.
std::string cell(double v, int w, int digits) {
  if (std::isnan(v)) return right_align("NA", w);
  // With 3 digits the threshold is 0.0005, so -0.0004 becomes 0 before it is formatted. NaN has to
  // be dealt with first, since a comparison with NaN is false and would let it through to the
  // formatter.
  if (std::fabs(v) < 0.5 * std::pow(10.0, -digits)) v = 0.0;  // no "-0"
  std::string t = format_f(v, w, digits);
  // An asterisk is taken as the mark of a number too wide for its field; the value is then written
  // again in exponent form for the same width.
  if (t.find('*') != std::string::npos) t = format_e(v, w, 3);
  return t;
}

std::string given_text(double v) { return std::isnan(v) ? "not given" : number_text(v); }

}  // namespace

// Risks and option values are computed once for all scenarios of the run, then each outcome picks
// its own by scenario number. An outcome without a scenario still yields a row, so the result is
// as long as `outcomes`. With a null `run` no row has values, whatever its scenario number says.
std::vector<TableRow> table_rows(const std::vector<RowOutcome>& outcomes, const report::RunData* run,
                                 const Plan& plan, const Given& given) {
  std::vector<report::OptionRow> medians;
  if (run != nullptr) {
    const report::BoxData& box = run->boxes.at(static_cast<std::size_t>(plan.box - 1));
    report::Settings rs;
    // Blim has to be set before the two calls below: risk_rows gets this box's levels, and
    // option_rows gets the whole settings along with the risks just computed.
    rs.levels[static_cast<std::size_t>(plan.box - 1)].blim = given.blim;
    rs.advice_year = run->calendar(plan.advice);
    const std::vector<report::RiskRow> risk =
        report::risk_rows(*run, box, rs.levels[static_cast<std::size_t>(plan.box - 1)]);
    medians = report::option_rows(*run, box, rs, risk, plan.advice);
  }
  std::vector<TableRow> rows;
  for (const RowOutcome& o : outcomes) {
    TableRow t{};
    t.key = o.row.key;
    t.basis = o.basis;
    t.has_values = o.scenario > 0 && run != nullptr;
    // Narrower than having values: a catch row stopped at the F cap shows its numbers but counts
    // as not attained. The caller has to set at_cap beforehand.
    t.attained = t.has_values && !o.at_cap;
    // TableRow t{} leaves these doubles at 0, which would read as real results, so each is set to
    // NaN. max_p_year keeps its 0, which already means no year.
    if (!t.has_values) {
      for (double* v : {&t.catch_total, &t.landings, &t.discards, &t.fbar, &t.fbar_landed, &t.fbar_discards, &t.ssb,
                        &t.ssb_next, &t.ssb_change_pct, &t.tac_change_pct, &t.advice_change_pct,
                        &t.catch_total_median, &t.landings_median, &t.fbar_median, &t.ssb_next_median, &t.p_next,
                        &t.max_p})
        *v = kNaN;
      rows.push_back(t);
      continue;
    }
    const report::RunData& final_run = *run;
    const int s = o.scenario, a = plan.advice;
    t.catch_total = run0(final_run, plan, report::kCatchT, s, a);
    t.landings = run0(final_run, plan, report::kYield, s, a);
    t.discards = run0(final_run, plan, report::kDiscw, s, a);
    t.fbar = run0(final_run, plan, report::kFbarT, s, a);
    t.fbar_landed = run0(final_run, plan, report::kFbarL, s, a);
    t.fbar_discards = t.fbar - t.fbar_landed;
    t.ssb = run0(final_run, plan, report::kSsbio, s, a);
    t.ssb_next = run0(final_run, plan, report::kSsbio, s, a + 1);
    t.ssb_change_pct = pct_change(t.ssb_next, t.ssb);
    // Catch limits are landings, in thousands of the yield unit.
    t.tac_change_pct = pct_change(t.landings / 1000.0, given.tac);
    // Landings of 45000 against an advice of 50 become 45 against 50, a change of -10 percent.
    // Without the division the two sides would differ in unit. An advice not given is NaN and
    // makes the change NaN.
    t.advice_change_pct = pct_change(t.landings / 1000.0, given.advice);
    // Entry s - 1 is taken as scenario s, so this relies on option_rows keeping scenario order;
    // at() throws if there are too few entries.
    const report::OptionRow& m = medians.at(static_cast<std::size_t>(s - 1));
    t.catch_total_median = m.catch_total;
    t.landings_median = m.landings;
    t.fbar_median = m.fbar;
    t.ssb_next_median = m.ssb_next;
    t.p_next = m.p_blim_next;
    t.max_p = m.max_p;
    t.max_p_year = m.max_p_year > 0 ? final_run.calendar(m.max_p_year) : 0;
    rows.push_back(t);
  }
  return rows;
}

// The header and the chain of values below are kept in step by hand, twenty columns in the same
// order, so a new column has to be added to both. The advice year's SSB has no column, though the
// SSB change is worked out from it.
std::string options_csv(const std::vector<TableRow>& rows) {
  std::ostringstream out;
  out << "key,basis,attained,catch_total,landings,discards,fbar,fbar_landed,fbar_discards,ssb_next,ssb_change_pct,"
         "tac_change_pct,advice_change_pct,catch_total_median,landings_median,fbar_median,ssb_next_median,"
         "p_ssb_below_blim_next,max_p_ssb_below_blim,max_p_year\n";
  const auto n = [](double v) { return report::csv_number(v); };
  for (const TableRow& r : rows)
    out << report::csv_field(r.key) << ',' << report::csv_field(r.basis) << ',' << (r.attained ? "yes" : "no") << ','
        << n(r.catch_total) << ','
        << n(r.landings) << ',' << n(r.discards) << ',' << n(r.fbar) << ',' << n(r.fbar_landed) << ','
        << n(r.fbar_discards) << ',' << n(r.ssb_next) << ',' << n(r.ssb_change_pct) << ','
        << n(r.tac_change_pct) << ',' << n(r.advice_change_pct) << ',' << n(r.catch_total_median) << ','
        << n(r.landings_median) << ',' << n(r.fbar_median) << ',' << n(r.ssb_next_median) << ','
        << n(r.p_next) << ',' << n(r.max_p) << ',' << (r.max_p_year > 0 ? std::to_string(r.max_p_year) : "NA")
        << '\n';
  return out.str();
}

std::string options_txt(const std::vector<TableRow>& rows, const TextSettings& s) {
  const std::string A = std::to_string(s.advice_calendar), A1 = std::to_string(s.advice_calendar + 1);
  const std::string ages = std::to_string(s.fbar_first) + "-" + std::to_string(s.fbar_last);
  const std::string Y = "(" + s.units.yield + ")", B = "(" + s.units.ssb + ")";
  std::ostringstream out;
  out << "Catch options for " << A << ", box " << s.box << " (hakecast-options)\n\n";
  out << "Run:           " << s.run << "\n";
  out << "Program:       " << s.program << "\n";
  out << "Answers:       " << s.answers << "\n";
  out << "Intermediate:  " << s.intermediate << "\n";
  out << "Rows:          each holds its basis from " << A << " to the end of the projection.\n";
  out << "Basis:         run 0, the deterministic projection; medians and risks beside it over the " << s.boots
      << " bootstrap runs.\n";
  out << "Reference:     FMSY " << given_text(s.given.fmsy) << ", FMSY lower " << given_text(s.given.fmsy_lower)
      << ", FMSY upper " << given_text(s.given.fmsy_upper) << ", Fpa " << given_text(s.given.fpa) << ", Flim "
      << given_text(s.given.flim) << " (Fbar " << ages << ");\n"
      << "               Blim " << given_text(s.given.blim) << ", Bpa " << given_text(s.given.bpa)
      << ", MSY Btrigger " << given_text(s.given.btrigger) << " " << B << "; TAC "
      << given_text(s.given.tac) << ", previous advice " << given_text(s.given.advice)
      << " (thousand " << s.units.yield << ", as in the scenario file).\n\n";

  // A row held short of its catch limit shows the values reached, and says so.
  const auto basis = [](const TableRow& r) { return r.has_values && !r.attained ? r.basis + " (not attained)" : r.basis; };
  // Starts at 5, the length of the heading "Basis", and grows to the longest label with its
  // suffix. One more column is added as a gap, so a longest label of 30 gives 31; 48 is the limit
  // however long a label gets.
  int lw = 5;
  for (const TableRow& r : rows) lw = std::max(lw, static_cast<int>(basis(r).size()));
  lw = std::min(lw + 1, 48);
  // Prints one heading line. The pieces of a heading are split by bars, and the loop reads on to
  // piece number `line`, keeping the last one. "% SSB|change|" gives "% SSB", then "change", then
  // a blank, because a read that finds nothing leaves the piece empty.
  const auto head = [&](const std::vector<std::pair<std::string, int>>& cols, int line) {
    out << left_align(line == 0 ? "Basis" : "", lw);
    for (const auto& [text, w] : cols) {
      std::istringstream parts(text);
      std::string piece;
      for (int i = 0; i <= line; ++i)
        if (!std::getline(parts, piece, '|')) piece.clear();
      out << right_align(piece, w);
    }
    out << "\n";
  };
  const std::string fb = "ages " + ages;
  // Each number is a column width and has to equal the width passed to cell() for that column in
  // the row printer below (13, 14, 16 and so on), or headings and values drift apart.
  const std::vector<std::pair<std::string, int>> cols{
      {"Total catch|" + A + "|" + Y, 13},      {"Wanted catch|" + A + "|" + Y, 14},
      {"Unwanted catch|" + A + "|" + Y, 16},   {"Fbar total|" + A + "|" + fb, 12},
      {"Fbar wanted|" + A + "|" + fb, 13},     {"Fbar unwanted|" + A + "|" + fb, 15},
      {"SSB|" + A1 + "|" + B, 14},             {"% SSB|change|", 8},
      {"% TAC|change|", 8},                    {"% advice|change|", 10},
      {"P(SSB<Blim)|" + A1 + "|", 13}};
  // One table: its header, then per row the basis and its cells (or "not attainable").
  const auto table = [&](const std::vector<std::pair<std::string, int>>& columns,
                         const std::function<void(const TableRow&)>& cells) {
    for (int line = 0; line < 3; ++line) head(columns, line);
    for (const TableRow& r : rows) {
      out << left_align(basis(r), lw);
      if (r.has_values)
        cells(r);
      else
        out << "  not attainable\n";
    }
  };
  table(cols, [&](const TableRow& r) {
    out << cell(r.catch_total, 13, 0) << cell(r.landings, 14, 0) << cell(r.discards, 16, 0) << cell(r.fbar, 12, 3)
        << cell(r.fbar_landed, 13, 3) << cell(r.fbar_discards, 15, 3) << cell(r.ssb_next, 14, 1)
        << cell(r.ssb_change_pct, 8, 0) << cell(r.tac_change_pct, 8, 0) << cell(r.advice_change_pct, 10, 0)
        << cell(r.p_next, 13, 3) << "\n";
  });
  out << "\nMedians over the " << s.boots << " bootstrap runs\n";
  const std::vector<std::pair<std::string, int>> mcols{
      {"Total catch|" + A + "|" + Y, 13}, {"Wanted catch|" + A + "|" + Y, 14}, {"Fbar total|" + A + "|" + fb, 12},
      {"SSB|" + A1 + "|" + B, 14},        {"Largest yearly|P(SSB<Blim)|", 16}, {"|in|", 6}};
  table(mcols, [&](const TableRow& r) {
    // With no run below Blim in any year no year binds.
    out << cell(r.catch_total_median, 13, 0) << cell(r.landings_median, 14, 0) << cell(r.fbar_median, 12, 3)
        << cell(r.ssb_next_median, 14, 1) << cell(r.max_p, 16, 3)
        << right_align(r.max_p_year > 0 && r.max_p > 0 ? std::to_string(r.max_p_year) : "-", 6) << "\n";
  });
  out << "\nNotes\n";
  out << "- Catches in " << A << " from the CATCH, YIELD and DISCW tables: wanted catch is landings (the yield),\n"
      << "  unwanted catch discards"
      << (s.discard_weights.empty() ? "; " : " (weighed with the discard weights of " + s.discard_weights + ");\n  ")
      << "Fbar wanted is the landed Fbar (FBARL), unwanted the rest of Fbar.\n"
      << "  The tables carry 4 significant digits, and so do the values here.\n"
      << "- F rows scale every fleet's current F of run 0 by one factor, written as the same absolute F\n"
      << "  limits in every run; SSB rows find that factor so that run 0's SSB in " << A1 << " is the target.\n"
      << "- The F = F status quo row keeps each bootstrap run's own current F (the -999 code).\n"
      << "- % SSB change: SSB " << A1 << " against SSB " << A << "; % TAC and % advice change: wanted catch (landings)\n"
      << "  against --tac and --advice. P(SSB<Blim): share of the bootstrap runs with SSB " << A1
      << " below Blim.\n";
  for (const std::string& n : s.notes) out << "- " << n << "\n";
  if (!s.left_out.empty()) {
    out << "- Rows left out, their reference points not given:";
    // Comparing addresses finds the last entry even if two texts are equal, and works because l is
    // a reference into left_out.
    for (const std::string& l : s.left_out) out << " " << l << (&l == &s.left_out.back() ? "." : ";");
    out << "\n";
  }
  out << "\n" << s.program_runs << " program runs, " << report::fixed(s.seconds, 1) << " s; "
      << (s.scenarios ? "scenarios.scn holds every row's scenario, trials.csv every trial.\n"
                      : "no row has a scenario to run, so there is no scenarios.scn; trials.csv holds every trial.\n");
  return out.str();
}

// The factor is printed only where `what` is exactly "factor". The status quo carries a nominal 1
// and catch trials a filler 0 in point.factor, and neither is a factor that was written to a
// scenario, so they show NA.
std::string trials_csv(const std::vector<TrialRecord>& trials) {
  std::ostringstream out;
  out << "program_run,scenario,trial,rows,factor,fbar,ssb,ssb_next\n";
  const auto n = [](double v) { return report::csv_number(v); };
  for (const TrialRecord& t : trials)
    out << t.program_run << ',' << t.scenario << ',' << report::csv_field(t.what) << ',' << report::csv_field(t.rows)
        << ',' << (t.what == "factor" ? n(t.point.factor) : std::string("NA")) << ',' << n(t.point.fbar) << ','
        << n(t.point.ssb) << ',' << n(t.point.ssb_next) << '\n';
  return out.str();
}

}  // namespace hake::options
