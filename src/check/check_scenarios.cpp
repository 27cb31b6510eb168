// The scenario file's checks: its blocks read as the program reads them, then catch and F limits
// against the units and codes the program gives them.
#include "check/checker.hpp"

namespace hake::check::detail {

// Follows the program's own order through the file: the count, then for each scenario a block of
// catch limits and a block of F limits. An observer sees each record as it is read, and the two
// blocks are compared once both are in. The first read error ends the check.
void Checker::check_scenarios() {
  Cntrl& c = ctx_.cntrl;
  const std::string file = shown(c.q_file);
  try {
    open_scenario_file(ctx_);
  } catch (const Fatal& e) {
    const std::string msg = message_text(e);
    if (e.line() > 0)
      error(shown(e.file()), e.line(), msg);
    else if (contains(msg, "cannot open"))
      error(control_path_, file_group_line(0),
            "the scenario file " + file + " named here cannot be opened");
    else
      error(file, count_lines(ctx_.path(c.q_file.name)), msg);
    return;
  }
  FreeReader& rd = *ctx_.files.scenario_reader;
  // Taken before any block is read, while the reader still stands at the count; the closing
  // message refers back to this line.
  const int count_line = rd.line_number();
  const int n = c.n_scenarios;
  if (n < 1) {
    warning(file, count_line, "the number of scenarios is " + std::to_string(n) +
                                  ": nothing is projected");
    return;
  }
  // Must come before the blocks are read, as their limits are stored in the projection arrays.
  create_project_arrays(c, ctx_.stats);
  const int P = c.year(3) - c.year(2);
  const std::string years = std::to_string(calendar(c.year(2) + 1)) + "-" +
                            std::to_string(calendar(c.year(3)));
  // Line of the first record that runs over several lines without losing values. It is declared
  // outside the scenario loop because a record one value short can upset the reading of later
  // scenarios too.
  int overrun_line = 0;
  for (int s = 1; s <= n; ++s) {
    // Keyed by box and fleet, holding the record's first line. New maps for each scenario, so a
    // fleet that returns in the next one is not a duplicate.
    std::map<std::pair<int, int>, int> catch_rec, f_rec;
    // Builds the observer for one block. The block is captured by copy because the parameter is
    // gone when this lambda returns; the rest is captured by reference, so an observer must not
    // outlive the current turn of the loop.
    auto seen = [&](ScenarioBlock block) {
      return ScenarioObserver([&, block](const ScenarioRecordSeen& r) {
        const std::string rec = "box " + std::to_string(r.box) + ", fleet " +
                                std::to_string(r.fleet) + ", scenario " + std::to_string(s);
        // With 5 projection years a record has 7 items. A line of 6 takes one item from the next
        // line and drops the others there: an error. A line of 8 has one too many: a warning. A
        // record spread over two lines with nothing left over is accepted, but its line is
        // remembered as a possible cause of later trouble.
        if (r.rest_dropped && r.last_line > r.first_line) {
          error(file, r.first_line,
                "this record (" + rec + ") holds fewer than the " + std::to_string(P) +
                    " values of the projection years " + years +
                    " on its line and takes the rest from line " + std::to_string(r.last_line) +
                    ", whose remaining values are dropped: give every record box, fleet and "
                    "one value per projection year");
        } else if (r.rest_dropped) {
          warning(file, r.first_line,
                  "this record (" + rec + ") holds more than box, fleet and " +
                      std::to_string(P) + " values (projection years " + years +
                      "); the extra values are ignored");
        } else if (r.last_line > r.first_line && overrun_line == 0) {
          overrun_line = r.first_line;
        }
        auto& recs = block == ScenarioBlock::CatchLimits ? catch_rec : f_rec;
        // A duplicate may be a symptom and not a slip: after a short record the reader is out of
        // step and can take other numbers for a box and fleet. The earlier line is therefore
        // mentioned too.
        if (const auto it = recs.find({r.box, r.fleet}); it != recs.end()) {
          std::string m = "a second record for " + rec + " in this block (the first is at line " +
                          std::to_string(it->second) + "): the later one wins";
          if (overrun_line > 0 && overrun_line < r.first_line)
            m += "; the record at line " + std::to_string(overrun_line) +
                 " runs over several lines: if it is one value short it took the next line's "
                 "values, and the records after it are read out of place";
          warning(file, r.first_line, m);
        }
        // The line is entered only after the duplicate search, which would otherwise find the
        // record itself. The checks called here read the limits from the arrays, so the observer
        // has to be called after the record's values are stored.
        if (block == ScenarioBlock::CatchLimits) {
          catch_rec[{r.box, r.fleet}] = r.first_line;
          check_catch_limits(file, r, rec);
        } else {
          f_rec[{r.box, r.fleet}] = r.first_line;
          check_f_limits(file, r, rec);
        }
      });
    };
    // Named objects, since the reader is given their addresses and they must last through both
    // calls.
    const ScenarioObserver on_catch = seen(ScenarioBlock::CatchLimits);
    const ScenarioObserver on_f = seen(ScenarioBlock::FLimits);
    try {
      read_scenario_block(ctx_, s, ScenarioBlock::CatchLimits, ctx_.stats.quota, &on_catch);
      read_scenario_block(ctx_, s, ScenarioBlock::FLimits, ctx_.stats.fmax, &on_f);
    } catch (const Fatal& e) {
      std::string msg = message_text(e);
      // The file ended before the count was satisfied. Either the count is too high or a short
      // record used up values of the next, so both are offered as causes.
      if (contains(msg, " ends inside ")) {
        msg += " (the file's count is " + std::to_string(n) + "; give the number of scenarios the "
               "file holds";
        if (overrun_line > 0)
          msg += ", and check the record at line " + std::to_string(overrun_line) +
                 ", which runs over several lines: a record one value short takes the next "
                 "line's values";
        msg += ")";
        error(file, rd.line_number(), msg);
      } else {
        error(e.line() > 0 ? shown(e.file()) : file, e.line() > 0 ? e.line() : rd.line_number(),
              msg);
      }
      // After a failed read the position in the file means nothing, so neither the comparison of
      // the blocks nor the look at the rest is made.
      return;
    }
    // A limit without a record stays 0, so a fleet listed in only one block does not fish. This
    // loop finds those missing from the catch limits, the next those missing from the F limits.
    for (const auto& [key, line] : f_rec)
      if (!catch_rec.count(key))
        warning(file, line,
                "fleet " + std::to_string(key.second) + " of box " + std::to_string(key.first) +
                    " has an F limit but no catch-limit record in scenario " + std::to_string(s) +
                    ": its catch limit is 0, so it will not fish; add a catch-limit record with "
                    "a large limit (99999.) if only the F limit should act");
    for (const auto& [key, line] : catch_rec)
      if (!f_rec.count(key))
        warning(file, line,
                "fleet " + std::to_string(key.second) + " of box " + std::to_string(key.first) +
                    " has a catch limit but no F-limit record in scenario " + std::to_string(s) +
                    ": its F limit is 0, so it will not fish; add an F-limit record (a value "
                    "or a benchmark code)");
  }
  // Anything after the last block the count covers is not read.
  while (rd.skip_comments()) {
    const FreeReader::Read r = rd.read();
    if (!r.more_on_line()) continue;
    warning(file, rd.line_number(),
            "the file goes on after the " + plural(n, "scenario") +
                " of its count; what follows is not read: raise the count at line " +
                std::to_string(count_line) + " or remove the rest");
    // One warning covers everything that follows.
    break;
  }
}

// Reports the first negative year and stops. The comparison with past yields is made only for a
// record without negative limits.
void Checker::check_catch_limits(const std::string& file, const ScenarioRecordSeen& r, const std::string& rec) {
  const Cntrl& c = ctx_.cntrl;
  for (int p = 1; p <= c.year(3) - c.year(2); ++p) {
    const double v = ctx_.stats.quota(r.box, r.fleet, p);
    if (v >= 0.0) continue;
    warning(file, r.first_line,
            "catch limit " + num(v) + " in " + std::to_string(calendar(c.year(2) + p)) + " (" +
                rec + ") is negative: no catch can meet it, so the fleet will not fish");
    return;
  }
  check_catch_limit_size(file, r, rec);
}

// True only if maturity is exactly 1 at each age. check_weights() uses this to tell a zero weight
// that stands for immature fish from a mistake.
bool Checker::folded_maturity(int b) const {
  const Cntrl& c = ctx_.cntrl;
  for (int a = c.age(1, b); a <= c.age(2, b); ++a)
    if (c.maturity(b, a) != 1.0) return false;
  return true;
}

void Checker::note_no_discards(int setting_line) {
  add(control_path_, setting_line, Severity::Note,
      "for a fleet that discards nothing, give a text file of zeros: one record "
      "'box fleet year 0 0 ...' (one 0 per age) for every fleet from 1 and every assessment "
      "year; tools/csv_to_inputs.py writes it from a recipe section with 'quantity = discards' "
      "and 'constant = 0'");
}

// Returns the largest landed yield of a box in one assessment year, summed over its fleets, with
// that year's position and not its calendar year. A yield and year of 0 mean that there is nothing
// to compare with. On a tie the earlier year is kept.
std::pair<double, int> Checker::largest_yield(int b) const {
  const Cntrl& c = ctx_.cntrl;
  const Statistics& st = ctx_.stats;
  if (c.weight_type == 0 || !usable(InputFile::Catches) || !usable(InputFile::Weights) ||
      !usable(InputFile::Discards))
    return {0.0, 0};
  std::pair<double, int> best{0.0, 0};
  for (int y = 1; y <= c.year(2); ++y) {
    double yield = 0.0;
    // Numbers caught, times the share landed, times weight: 1000 fish with 0.9 landed at 0.5 each
    // add 450.
    for (int g = 1; g <= c.n_gears(b); ++g)
      for (int a = c.age(1, b); a <= c.age(2, b); ++a)
        yield += st.cp(b, g, a, y) * st.landed_fraction(b, g, a, y) * st.w(b, g, a, y);
    if (yield > best.first) best = {yield, y};
  }
  return best;
}

// Catches mistakes of unit by comparing each limit with the box's best past yield. A yield of
// 250000 becomes 250, so limits above 2500 or below 2.5 are questioned, and 250000 written in
// tonnes is caught. Only the first such year of a record is reported.
void Checker::check_catch_limit_size(const std::string& file, const ScenarioRecordSeen& r,
                            const std::string& rec) {
  const Cntrl& c = ctx_.cntrl;
  // The box number comes from the file and is used as an index below, so it is tested first.
  if (r.box < 1 || r.box > c.n_box) return;
  const auto [yield, year] = largest_yield(r.box);
  if (yield <= 0.0) return;
  const double most = yield / 1000.0;  // in the scenario file's unit
  for (int p = 1; p <= c.year(3) - c.year(2); ++p) {
    const double v = ctx_.stats.quota(r.box, r.fleet, p);
    // Zero is a plain closure and kNoCatchLimit or more means no limit; neither says anything
    // about the unit.
    if (v >= kNoCatchLimit || v <= 0.0) continue;
    const bool high = v > 10.0 * most;
    if (!high && v >= most / 100.0) continue;
    warning(file, r.first_line,
            "catch limit " + num(v) + " in " + std::to_string(calendar(c.year(2) + p)) + " (" +
                rec + ") is " + (high ? "more than 10 times" : "less than a hundredth of") +
                " the largest yield of box " + std::to_string(r.box) +
                " in the assessment years, " + num(most) + " (" +
                std::to_string(calendar(year)) +
                "): catch limits are in thousands of the yield unit (thousand tonnes with "
                "numbers in thousands and weights in kg); " +
                (high ? "a limit in tonnes never binds. Write 99999 or more for no limit"
                      : "check the unit"));
    return;
  }
}

// Checks each projection year's F limit and stops at the first fault, so a record gives at most
// one error. Values of 0 and above pass without an upper bound.
void Checker::check_f_limits(const std::string& file, const ScenarioRecordSeen& r, const std::string& rec) {
  const Cntrl& c = ctx_.cntrl;
  for (int p = 1; p <= c.year(3) - c.year(2); ++p) {
    const double v = ctx_.stats.fmax(r.box, r.fleet, p);
    const double code = benchmark_code(v);
    const bool is_code = benchmark_field(code) >= 0;
    const std::string when = " in " + std::to_string(calendar(c.year(2) + p)) + " (" + rec + ")";
    // Comes before the general test because a code that fleet 1 may use is still wrong for later
    // fleets. On fleet 2 only the code for current F passes; another benchmark code is refused
    // here.
    if (r.fleet > 1 && code < 0.0 && code != kCodeCurrentF) {
      error(file, r.first_line,
            "F limit " + num(v) + when +
                ": CANNOT APPLY AGGREGATE BENCHMARKS TO MULTIFLEET PROJECTIONS; fleets after "
                "the first take an F value or -999 (current F), and benchmark codes only on "
                "fleet 1");
      return;
    }
    // With sr_box above 0, a negative value for box 2 is let through without a finding.
    if (v < 0.0 && !is_code && !(c.sr_box > 0 && r.box == 2)) {
      error(file, r.first_line,
            "F limit " + num(v) + when +
                " is negative and not a benchmark code (" + benchmark_entries() +
                "): the fleet would be projected at a negative F");
      return;
    }
  }
}

}  // namespace hake::check::detail
