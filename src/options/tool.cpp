// Options are checked against the run folder before the first program run. The first program
// run gives every fleet's current F and the status-quo and F = 0 trials; then every F-based row
// is searched at once, several factors per row and program run; a last program run of every
// row's scenario, in table order, gives every value of the table.
#include "options/tool.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>

#include "options/table.hpp"
#include "report/output_set.hpp"
#include "report/settings.hpp"
#include "report/text.hpp"
#include "search/command.hpp"
#include "support/fatal.hpp"

namespace fs = std::filesystem;

namespace hake::options {

namespace {

// Carries out the whole command: it checks the options, drives the program through its runs and
// turns the last one into the option table and its files. One Plan describes fleet, years and
// limits for the scenarios, and one Driver makes the program runs and keeps their record. The F
// rows share a single list of points, so a trial made for one row can also help the others. What
// is learned about a row collects in its RowOutcome, from search state to scenario number or
// reason for failure, and goes to table_rows at the end. bad() ends the job from any depth by
// throwing Fatal.
[[noreturn]] void bad(const std::string& text) { throw Fatal({"ERROR: " + text}, 2); }

// Counts the first run, the search rounds, the catch trials of the P* row and the final run
// together. The thirtieth run is still made; asking for a thirty-first stops the tool.
constexpr int kMaxProgramRuns = 30;

// Everything a search round needs to run the program and keep a record of it.
struct Driver {
  // Both references are only borrowed, so the runner and the stream have to outlive the Driver.
  search::TrialRunner& runner;
  std::ostream& out;
  // run() adds nothing here: its callers know what each scenario was and append the records once
  // they have read the results. The order of appending is the order of trials.csv.
  std::vector<TrialRecord> trials;
  int program_runs = 0;

  // Makes one program run of all the given scenarios; scenario n of the returned tables is entry n
  // - 1 of the vector. The counter goes up before anything else, since its new value numbers the
  // scenario file's heading, the runner's work and the progress line, and callers read it
  // afterwards to label their trials.
  report::RunData run(const search::RunFolder& folder, const std::vector<search::TrialScenario>& scenarios,
                      const std::string& what) {
    ++program_runs;
    if (program_runs > kMaxProgramRuns)
      bad("the rows did not settle in " + std::to_string(kMaxProgramRuns) + " program runs");
    const auto start = std::chrono::steady_clock::now();
    report::RunData data = runner.run_program(
        search::scenario_file_text(folder, scenarios,
                                   {"trial scenarios of hakecast-options, program run " + std::to_string(program_runs)}),
        static_cast<int>(scenarios.size()), program_runs);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    out << "program run " << program_runs << ": " << scenarios.size() << " scenario"
        << (scenarios.size() == 1 ? "" : "s") << " in " << report::fixed(took.count(), 2) << " s (" << what << ")"
        << std::endl;
    return data;
  }
};

// The intermediate years lie between the last assessment year and the advice year. With the last
// assessment at index 20, advice at 23 gives the range 21 to 22 in calendar years, advice at 22
// gives a single year, and advice at 21 makes `last` 20, below `first`, so there are none.
std::string intermediate_words(const Options& o, const search::RunFolder& run, const Plan& plan) {
  const int first = run.last_assessment + 1, last = plan.advice - 1;
  if (last < first) return "none (the advice year is the first projection year)";
  const std::string years = first == last ? std::to_string(run.calendar(first))
                                          : std::to_string(run.calendar(first)) + "-" + std::to_string(run.calendar(last));
  switch (o.intermediate) {
    case Intermediate::StatusQuo:
      return years + " at status-quo F (every fleet at its current F, no catch limit)";
    case Intermediate::Tac:
      return years + " with a catch limit of " + number_text(o.intermediate_tac) + " (thousand, as in the scenario file) for box " +
             std::to_string(o.box) + ", fleet " + std::to_string(o.fleet) + ", its F at most " + number_text(o.f_max) +
             "; every other limit as in scenario 1 of " + run.scenario_name;
    default:
      return years + " as scenario 1 of " + run.scenario_name + " sets them";
  }
}

// The P* row: the search's own bracketing over catch limits of the catch rows' fleet, each trial
// judged on the Fbar of the advice year over the bootstrap runs. Sets the row's catch, or says
// why there is none.
void find_pstar(RowOutcome& o, const Plan& plan, const Given& given, Driver& drive, const search::RunFolder& run) {
  search::Criterion crit;
  crit.kind = search::Criterion::Kind::PStar;
  crit.level = given.fmsy;
  crit.prob = given.pstar;
  crit.first = crit.last = plan.advice;
  search::SearchSettings ss;
  ss.vary = search::Vary::Catch;
  ss.precision = 0.001;  // the table shows whole tonnes of catches of thousands of tonnes
  // run_search hands over a batch of catch limits, and each call costs one program run out of the
  // shared limit. The results go back in the order of `values`, one for each, so that a verdict
  // meets its own catch.
  const auto trials = [&](const std::vector<double>& values, int) {
    std::vector<search::TrialScenario> scenarios;
    // kCapOnly is the search's mark for "no limit, only the F cap" and not an amount of catch, so
    // it is swapped for kNoCatchLimit before the scenario is built.
    for (const double v : values)
      scenarios.push_back(catch_scenario(plan, v == search::kCapOnly ? search::kNoCatchLimit : v,
                                         "pstar trial: catch " + search::value_text(v)));
    const report::RunData data = drive.run(run, scenarios, "row pstar searched");
    const report::BoxData& box = data.boxes.at(static_cast<std::size_t>(plan.box - 1));
    if (!box.has_advice) run0(data, plan, report::kFbarT, 1, plan.advice);  // says why there is no Fbar
    // run_tool has already checked the number of bootstrap runs in the control file, but what
    // counts here is how many usable ones came out; a share of none has no meaning.
    if (box.boots() < 1)
      bad("row pstar: program run " + std::to_string(drive.program_runs) +
          " has no usable bootstrap run, and P(Fbar > FMSY) is counted over them");
    std::vector<search::TrialResult> results;
    // Scenarios count from 1 and `values` from 0, hence the s - 1. column_quantiles is given
    // advice - 1 where fbar_counts takes advice itself, so the two year arguments are not
    // interchangeable.
    for (int s = 1; s <= static_cast<int>(values.size()); ++s) {
      search::TrialResult r;
      r.judged = search::judge(crit, search::fbar_counts(box.classes[report::kFbarT], s, plan.advice, plan.advice,
                                                         crit.level));
      // Catch limits are in thousands of the yield unit.
      r.yield = report::column_quantiles(box.classes[report::kYield], s, plan.advice - 1, data.ci).median / 1000.0;
      const std::string what = "pstar catch " + search::value_text(values[static_cast<std::size_t>(s - 1)]) +
                               ": P(Fbar > FMSY) " + report::fixed(r.judged.value, 4) +
                               (r.judged.pass ? " passes" : " fails");
      drive.out << "  " << what << std::endl;
      // The 0.0 only fills the factor of a catch trial, which has none. These points go to the
      // record and not into the list that the F rows are searched on.
      drive.trials.push_back({drive.program_runs, s, what, "pstar", read_point(data, plan, s, 0.0, true)});
      results.push_back(r);
    }
    return results;
  };
  std::ostringstream quiet;  // the driver says what each program run did
  const search::SearchResult res =
      search::run_search(ss, crit, trials, quiet, [&](int j) { return std::to_string(run.calendar(j)); });
  const std::string Y = std::to_string(run.calendar(plan.advice));
  const auto share = [](const search::Trial& t) {
    return report::fixed(100.0 * t.result.judged.value, 1) + "% of " + std::to_string(t.result.judged.runs) + " runs";
  };
  o.basis = "P*: P(Fbar " + Y + " > FMSY) <= " + report::fixed(100.0 * given.pstar, 1) + "%";
  switch (res.outcome) {
    case search::Outcome::Found:
      // The catch found replaces the row's value, and run_tool builds the final scenario from it.
      // `why` has to be empty here, because a filled one makes run_tool leave the row out.
      o.row.value = res.found.value;
      o.why.clear();
      o.note = "catch " + search::value_text(res.found.value) + " gives P(Fbar " + Y + " > FMSY) = " +
               share(res.found) + "; " + search::value_text(res.next.value) + " gives " + share(res.next);
      break;
    case search::Outcome::NotAttainable:
      // In the two outcomes without a solution res.found holds the trial at the end of the range,
      // a catch of 0 here and no catch limit in the next case, and its share goes into the reason.
      o.why = "not attainable: even a catch of 0 leaves P(Fbar " + Y + " > FMSY) at " + share(res.found) +
              " (the other fleets' F)";
      break;
    case search::Outcome::NeverBinds:
      o.why = "not found: with no catch limit, the fleet at its F cap (--f-max " + number_text(plan.f_max) +
              ") leaves P(Fbar " + Y + " > FMSY) at " + share(res.found) + "; a larger --f-max searches further";
      break;
  }
}

// The points as the unit check takes them, named by their options.
std::vector<report::GivenLevel> given_levels(const Given& g, int box) {
  using Kind = report::GivenLevel::Kind;
  return {{Kind::Ssb, "--blim", g.blim, box},         {Kind::Ssb, "--bpa", g.bpa, box},
          {Kind::Ssb, "--btrigger", g.btrigger, box}, {Kind::Fmsy, "--fmsy", g.fmsy, box},
          {Kind::F, "--fmsy-lower", g.fmsy_lower, box}, {Kind::F, "--fmsy-upper", g.fmsy_upper, box},
          {Kind::F, "--fpa", g.fpa, box},             {Kind::F, "--flim", g.flim, box},
          {Kind::Catch, "--tac", g.tac, box},         {Kind::Catch, "--advice", g.advice, box}};
}

// The kinds solved by scaling the fleets' current F with one factor. Status quo and catch rows can
// be written as scenarios without a search, and find_pstar searches the P* row over catches. The
// search rounds, the final scenarios and the check on the final run all go by this test, so a new
// kind has to land on the right side of it.
bool factor_row(RowKind k) { return k == RowKind::FTarget || k == RowKind::MsyApproach || k == RowKind::SsbTarget; }

}  // namespace

int run_tool(const std::vector<std::string>& args, const std::string& own_dir, std::ostream& out,
             std::ostream& err) {
  return search::run_guarded("hakecast-options", out, err, [&] {
    bool help = false, version = false;
    const Options opt = parse_options(args, help, version);
    if (help) {
      usage(out);
      return 0;
    }
    if (version) {
      out << "hakecast-options 1.0 (drives new-hakecast 3.00 or hakecast 2.01)\n";
      return 0;
    }
    const search::RunFolder run = search::read_run_folder(opt.control);
    const RowList list = make_rows(opt.given, opt.rows, opt.f_values, opt.catches);
    const report::Units units = report::parse_units(opt.units);

    // Options against the run.
    search::check_fleet(run, opt.box, opt.fleet);
    search::check_fbar_ages(run, opt.fbar_first, opt.fbar_last);
    const int first_proj = run.last_assessment + 1;
    const int advice = run.index(opt.advice_year);
    // The year after is needed because ssb_next is read at advice + 1. With projection years at
    // index 41 to 45, 44 is the last advice year accepted and 45 is refused.
    if (advice < first_proj || advice + 1 > run.years)
      bad("--advice-year " + std::to_string(opt.advice_year) + ": the advice year and the year after must be projection years (" +
          std::to_string(run.calendar(first_proj)) + "-" + std::to_string(run.calendar(run.years)) + "), so at most " +
          std::to_string(run.calendar(run.years - 1)));

    // Settled from the control file alone, so a P* row that cannot be judged stops the tool before
    // any time is spent on program runs.
    for (const Row& r : list.rows)
      if (r.kind == RowKind::PStar && run.boots < 1)
        bad("row pstar: the run has no bootstrap runs (0 in the control file), and P(Fbar > FMSY) is "
            "counted over them");

    const std::string program = search::program_path(opt.program, own_dir, "hakecast-options");
    std::string answers_source;
    const std::vector<std::string> answers = search::read_answers(opt.answers, run.dir, answers_source);
    const std::string out_dir = search::output_folder(opt.out, run, "options");
    search::ProgramStart ps{{"--fbar", std::to_string(opt.fbar_first) + "-" + std::to_string(opt.fbar_last)},
                            "hakecast-options", {}};
    // Takes ps to add to it, so it has to come before program_line makes the text shown to the
    // user and before the runner is built from the same ps.
    search::pass_advice_args(run, opt.advice, ps);
    const std::string program_text = search::program_line(program, ps);

    Plan plan;
    // The plan keeps only a pointer, so `run` has to live as long as the plan does. current_f is
    // still unset after this block and is filled in from the first program run.
    plan.run = &run;
    plan.box = opt.box;
    plan.fleet = opt.fleet;
    plan.advice = advice;
    plan.f_max = opt.f_max;
    plan.intermediate = opt.intermediate;
    plan.intermediate_tac = opt.intermediate_tac;
    const std::string answers_text = answers_source.empty() ? "the control-file name alone" : answers_source;
    out << "hakecast-options: " << opt.control << " with " << program_text << "\n";
    out << "answers: " << answers_text << "\n";
    out << "advice year " << opt.advice_year << "; intermediate years: " << intermediate_words(opt, run, plan) << "\n";
    out << "rows:";
    for (const Row& r : list.rows) out << " " << r.key;
    out << "\n";
    for (const std::string& l : list.left_out) out << "left out: " << l << "\n";
    out.flush();

    // Before the program is first started (its version is asked below), so that a stop from
    // then on is caught and ends the tool as it should.
    const search::StopSignals stop_signals;
    search::RunnerSettings rs;
    rs.program = program;
    rs.answers = answers;
    rs.keep = opt.keep_work;
    rs.release_201 = search::is_release_201(program);
    // The reference points are checked on run 0's history before any row is sought.
    std::vector<std::string> unit_warnings;
    // The callback holds locals by reference and is called later through the runner, so
    // unit_warnings has to outlive it. Warnings do not stop the tool: they go to err at once and
    // are repeated in the notes under the table.
    rs.first_run = [&](const report::RunData& data) {
      unit_warnings = search::unit_check(data, given_levels(opt.given, opt.box), units);
      for (const std::string& w : unit_warnings) err << "hakecast-options: warning: " << w << "\n";
      err.flush();
    };
    search::TrialRunner runner(run, rs, ps);
    if (opt.keep_work) out << "scratch folder: " << runner.scratch() << "\n";
    Driver drive{runner, out, {}, 0};
    const auto start = std::chrono::steady_clock::now();

    // First program run: status quo (which gives every fleet's current F) and F = 0; with catch
    // rows, the catch rows' fleet at its F cap with no catch limit too: the most it can take.
    std::vector<Point> points;
    bool catch_rows = false;
    for (const Row& r : list.rows) catch_rows = catch_rows || r.kind == RowKind::Catch;
    AtCap fleet_cap;
    // Read from the first run and replaced by the final run's count if there is one, so the text
    // has a number even when no row could be run.
    int boots = 0;
    {
      // The order fixes the scenario numbers read below: 1 is the status quo, 2 is F = 0 and 3,
      // present only with catch rows, is the F cap.
      std::vector<search::TrialScenario> first{status_quo_scenario(plan, "status quo"),
                                               factor_scenario(plan, 0.0, "F = 0")};
      if (catch_rows)
        first.push_back(catch_scenario(plan, search::kNoCatchLimit, "the catch rows' fleet at its F cap"));
      const report::RunData data = drive.run(
          run, first, catch_rows ? "status quo, F = 0 and the F cap" : "status quo and F = 0");
      boots = data.boxes.at(static_cast<std::size_t>(opt.box - 1)).boots();
      // Has to precede factor_cap() and the scenarios of the search rounds, which build on the
      // fleets' current F.
      plan.current_f = read_current_f(data, run, 1);
      if (catch_rows) {
        fleet_cap.landings = run0(data, plan, report::kYield, 3, plan.advice);
        fleet_cap.fbar = run0(data, plan, report::kFbarT, 3, plan.advice);
        drive.trials.push_back({1, 3, "F cap", "", read_point(data, plan, 3, 0.0, true)});
      }
      // Taken as factor 1 to guess from; the written F limits of factor 1 are the table's
      // rounded current F, so it is never settled on.
      points.push_back(read_point(data, plan, 1, 1.0, false));
      // F = 0 has to stay at index 1: the reasons given for unattainable SSB rows read points[1]
      // directly. Later points are only appended.
      points.push_back(read_point(data, plan, 2, 0.0, true));
      drive.trials.push_back({1, 1, "status quo", "", points[0]});
      drive.trials.push_back({1, 2, "factor", "", points[1]});
    }
    const double cap = plan.factor_cap();
    bool searched = false;
    for (const Row& r : list.rows) searched = searched || factor_row(r.kind);
    // Written as a negation so that a NaN cap is refused along with 0. Tables without F or SSB
    // rows carry on, as nothing in them is scaled by a factor.
    if (searched && !(cap > 0.0))
      bad("every fleet's current F is 0 in run 0: the F rows scale it and cannot be found");

    std::vector<RowOutcome> outcomes;
    // The values follow the member order of RowOutcome. Scenario starts at 0, meaning no place in
    // the final run, and stays so unless a number is given below.
    for (const Row& r : list.rows) outcomes.push_back({r, {}, 0.0, 0, r.basis, "", 0.0, true, "", false});
    // Each round asks the unfinished rows for factors, runs these together in one program run and
    // adds the results to `points`, on which the next round judges every F-based row again. It
    // ends when no row is still searching, or by the limit in Driver::run.
    for (;;) {
      // Rows asking for exactly the same factor share a scenario: if two rows want 0.8, it is run
      // once and recorded with both keys. The map's sorted order also ties the loops below
      // together, so that scenario number s meets the factor it was run with.
      std::map<double, std::string> next;  // factor -> the rows that asked for it
      int open = 0;
      for (RowOutcome& o : outcomes) {
        if (!factor_row(o.row.kind)) continue;
        const std::vector<double> f =
            next_factors(goal_of(o.row, opt.given.btrigger), points, cap, opt.per_run, o.search);
        if (o.search.state != RowSearch::State::Searching) continue;
        // An open row that asks for nothing would add no point, and the rounds could go on without
        // progress.
        if (f.empty()) bad("no factor left to try for row " + o.row.key + " (see trials.csv with --keep-work)");
        ++open;
        for (const double x : f) next[x] += (next[x].empty() ? "" : ";") + o.row.key;
      }
      if (open == 0) break;
      std::vector<search::TrialScenario> scenarios;
      for (const auto& [factor, rows] : next)
        scenarios.push_back(factor_scenario(plan, factor, "factor " + number_text(factor) + " (" + rows + ")"));
      const report::RunData data = drive.run(run, scenarios, std::to_string(open) + " row" + (open == 1 ? "" : "s") + " searched");
      int s = 0;
      for (const auto& [factor, rows] : next) {
        ++s;
        points.push_back(read_point(data, plan, s, factor, true));
        drive.trials.push_back({drive.program_runs, s, "factor", rows, points.back()});
      }
    }

    // Has to come before the final scenarios are built, since they need either the catch found
    // here or the reason why there is none.
    for (RowOutcome& o : outcomes)
      if (o.row.kind == RowKind::PStar) find_pstar(o, plan, opt.given, drive, run);

    // The final program run: every row's scenario in table order.
    const std::string A = std::to_string(opt.advice_year), A1 = std::to_string(opt.advice_year + 1);
    std::vector<search::TrialScenario> final_scenarios;
    for (RowOutcome& o : outcomes) {
      const Row& r = o.row;
      // Cuts the first six characters of the basis and puts the year's wording in their place.
      // substr throws if the basis is shorter, so this depends on how make_rows words the SSB
      // rows.
      if (r.kind == RowKind::SsbTarget) o.basis = "SSB " + A1 + " = " + r.basis.substr(6);
      if (r.kind == RowKind::StatusQuo) o.basis = "F " + A + " = F status quo";
      if (factor_row(r.kind)) {
        // search.best is an index into `points`, which holds good because points are never removed
        // or reordered.
        const Point& p = points.at(static_cast<std::size_t>(o.search.best));
        // The label follows the point found. With an SSB of 40 in the advice year and an MSY
        // Btrigger of 50 it names the reduced form, here 0.8 of FMSY; at or above the trigger it
        // names FMSY itself.
        if (r.kind == RowKind::MsyApproach)
          o.basis = p.ssb < opt.given.btrigger ? "MSY approach: FMSY x SSB " + A + "/MSY Btrigger"
                                               : "MSY approach: FMSY";
        if (o.search.state == RowSearch::State::BelowZero || o.search.state == RowSearch::State::AboveCap) {
          const Point& zero = points[1];
          // Stays null, and the reason then shows "?", unless some exact trial was made at the
          // cap. The match is on equal doubles, so it needs the cap to have been tried as the
          // unrounded value handed to next_factors.
          const Point* at_cap = nullptr;
          for (const Point& q : points)
            if (q.exact && q.factor == cap) at_cap = &q;
          const std::string target = number_text(r.value);
          if (r.kind != RowKind::SsbTarget)
            o.why = "not attainable: it needs an F above --f-max " + number_text(opt.f_max) +
                    " (the largest Fbar allowed is " +
                    (at_cap != nullptr ? report::csv_number(at_cap->fbar) : "?") + ")";
          else if (o.search.state == RowSearch::State::BelowZero)
            o.why = "not attainable: even F = 0 leaves SSB " + A1 + " at " + report::csv_number(zero.ssb_next) +
                    ", below " + target;
          else
            o.why = "not attainable: even the largest F allowed (--f-max " + number_text(opt.f_max) + ", Fbar " +
                    (at_cap != nullptr ? report::csv_number(at_cap->fbar) : "?") + ") leaves SSB " + A1 + " at " +
                    (at_cap != nullptr ? report::csv_number(at_cap->ssb_next) : "?") + ", above " + target +
                    " (F = 0: " + report::csv_number(zero.ssb_next) + "); a larger --f-max searches further";
          // Leaving here keeps the scenario at 0, by which table_rows knows to fill the row with
          // missing values.
          continue;
        }
        o.factor = p.factor;
        final_scenarios.push_back(factor_scenario(plan, p.factor, r.key + ": " + o.basis + " (factor " + number_text(p.factor) + ")"));
      } else if (r.kind == RowKind::PStar && !o.why.empty()) {
        continue;
      } else if (r.kind == RowKind::StatusQuo) {
        final_scenarios.push_back(status_quo_scenario(plan, r.key + ": " + o.basis));
      } else {
        // Serves catch rows and a P* row that was solved. r refers to o.row, so it sees the catch
        // that find_pstar stored there.
        final_scenarios.push_back(catch_scenario(plan, r.value, r.key + ": " + o.basis));
      }
      // The size after adding is the number of the scenario just added. Rows left out take no
      // number: if the second of three rows is unattainable, the third becomes scenario 2.
      o.scenario = static_cast<int>(final_scenarios.size());
    }
    // With no row to run, the table still goes out: every row and why it is not attainable.
    report::RunData final_run;
    if (!final_scenarios.empty()) {
      final_run = drive.run(run, final_scenarios, "every row, in table order");
      boots = final_run.boxes.at(static_cast<std::size_t>(opt.box - 1)).boots();
    }
    std::vector<std::string> notes;
    for (const std::string& w : unit_warnings) notes.push_back("warning: " + w);
    for (RowOutcome& o : outcomes) {
      // at_cap has to be settled before table_rows, which derives `attained` from it. Only catch
      // rows are tested, and fleet_cap was filled from the first run for just that case.
      if (o.scenario == 0 || o.row.kind != RowKind::Catch) continue;
      const double landings = run0(final_run, plan, report::kYield, o.scenario, plan.advice);
      o.at_cap = held_at_cap(o.row.value, landings, fleet_cap, run.gears[static_cast<std::size_t>(opt.box - 1)] == 1);
      if (o.at_cap)
        notes.push_back(o.row.key + " not attained: box " + std::to_string(opt.box) + ", fleet " +
                        std::to_string(opt.fleet) + " cannot take landings of " + number_text(o.row.value) +
                        " thousand " + units.yield + " in " + std::to_string(opt.advice_year) +
                        " within its F cap (--f-max " + number_text(opt.f_max) +
                        ");\n  the values shown are those at the cap (landings " + report::csv_number(landings) + " " +
                        units.yield + ", Fbar " + report::csv_number(fleet_cap.fbar) + ")");
    }
    for (RowOutcome& o : outcomes) {
      if (o.scenario == 0 || !factor_row(o.row.kind)) continue;
      const Goal g = goal_of(o.row, opt.given.btrigger);
      const Point p = read_point(final_run, plan, o.scenario, o.factor, true);
      // Recorded under the row key instead of "factor", so trials.csv shows NA for the factor
      // although the point holds it.
      drive.trials.push_back({drive.program_runs, o.scenario, o.row.key, o.row.key, p});
      // The target is tested again on the final run's own tables, not taken over from the search.
      // A miss beyond the tolerance adds a note, and the row keeps its values.
      o.check = residual(g, p);
      o.checked = std::fabs(o.check) <= tolerance(g, p);
      if (!o.checked)
        notes.push_back(o.row.key + ": in the final run the target is missed by " + report::csv_number(o.check) +
                        " (the trials met it; catch limits that bind draw from the shared random stream)");
      if (!o.search.note.empty()) notes.push_back(o.row.key + ": " + o.search.note);
    }
    for (const RowOutcome& o : outcomes) {
      if (!o.why.empty()) notes.push_back(o.row.key + " " + o.why);
      if (!o.note.empty()) notes.push_back(o.row.key + ": " + o.note);
    }
    // The clock stops before the table is built and the files are written, so the time shown
    // leaves these out.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // Without a final run `final_run` is a default object with no tables, so a null pointer is
    // passed in its place and table_rows does not look into it.
    const std::vector<TableRow> table =
        table_rows(outcomes, final_scenarios.empty() ? nullptr : &final_run, plan, opt.given);
    TextSettings ts;
    ts.run = fs::absolute(opt.control).lexically_normal().string();
    ts.program = program_text;
    ts.discard_weights = opt.advice.discard_weights;
    ts.answers = answers_text;
    ts.advice_calendar = opt.advice_year;
    ts.intermediate = intermediate_words(opt, run, plan);
    ts.fbar_first = opt.fbar_first;
    ts.fbar_last = opt.fbar_last;
    ts.units = units;
    ts.given = opt.given;
    ts.boots = boots;
    ts.box = opt.box;
    ts.left_out = list.left_out;
    ts.notes = notes;
    ts.program_runs = drive.program_runs;
    ts.seconds = seconds;
    ts.scenarios = !final_scenarios.empty();
    const std::string txt = options_txt(table, ts);
    std::vector<std::string> heading{"hakecast-options: catch options for " + A + " of " + ts.run,
                                     "one scenario per row of options.csv that has values, in its order; run it with",
                                     search::program_line("", ps).substr(1) + " after copying this file to " +
                                         run.scenario_name + " in a copy of the run folder"};
    report::Outputs files{{"options.csv", options_csv(table), {}, false},
                          {"options.txt", txt, {}, false},
                          {"trials.csv", trials_csv(drive.trials), {}, false}};
    // No row to reproduce: an earlier table's scenarios.scn is not this one's and goes.
    if (!final_scenarios.empty())
      files.push_back({"scenarios.scn", search::scenario_file_text(run, final_scenarios, heading), {}, false});
    report::write_output_set(out_dir, files, {"scenarios.scn"});
    out << "\n" << txt;
    out << "written to " << out_dir << "\n";
    return 0;
  });
}

}  // namespace hake::options
