// The catch-options table from the final program run (one scenario per row, in table order):
// run 0's values beside the medians and risks over the bootstrap runs, written as options.csv,
// options.txt (as on an advice sheet) and trials.csv.
#pragma once

#include <string>
#include <vector>

#include "options/plan.hpp"
#include "options/rows.hpp"
#include "report/settings.hpp"

namespace hake::options {

struct RowOutcome {
  Row row;
  RowSearch search;     // F-based rows; Found for the others
  double factor = 0.0;  // F-based rows: the factor found
  int scenario = 0;     // in the final run and scenarios.scn; 0 = none (not attainable)
  std::string basis;    // as shown (the MSY approach says which F it came to)
  std::string why;      // not attainable: what the ends of the range give
  double check = 0.0;   // F-based rows: the row's function on the final run's tables
  bool checked = true;  // false when the final run missed the target by more than the tables show
  std::string note;     // the P* row: the catch found and the next one tried
  bool at_cap = false;  // catch rows: the fleet at its F cap, short of the limit
};

struct TableRow {
  std::string key, basis;
  bool has_values = true;  // false: not attainable, no scenario
  bool attained = true;    // false also for a catch row held at the F cap (values as reached)
  double catch_total, landings, discards, fbar, fbar_landed, fbar_discards, ssb, ssb_next, ssb_change_pct,
      tac_change_pct, advice_change_pct;
  double catch_total_median, landings_median, fbar_median, ssb_next_median;
  double p_next, max_p;
  int max_p_year = 0;  // calendar; 0 = none
};

// `final_run` is null when no row has a scenario.
std::vector<TableRow> table_rows(const std::vector<RowOutcome>& outcomes, const report::RunData* final_run,
                                 const Plan& plan, const Given& given);

// One trial: a scenario of a program run, what it was and run 0's values.
struct TrialRecord {
  int program_run = 0, scenario = 0;
  std::string what;  // "status quo", "factor", or a row key
  std::string rows;  // keys of the rows it served, ";"-separated
  Point point;
};

std::string options_csv(const std::vector<TableRow>& rows);

// What options.txt says beside the table.
struct TextSettings {
  std::string run, program, answers;  // program: with the arguments every run was given
  std::string discard_weights;         // --discard-weights FILE, "" when not given
  int advice_calendar = 0;
  std::string intermediate;  // the intermediate years in words
  int fbar_first = 0, fbar_last = 0;
  report::Units units;
  Given given;
  int boots = 0, box = 1;
  std::vector<std::string> left_out, notes;
  int program_runs = 0;
  double seconds = 0.0;
  bool scenarios = true;  // false: no row has a scenario, and there is no scenarios.scn
};
std::string options_txt(const std::vector<TableRow>& rows, const TextSettings& s);

// Every trial: fbar and ssb of the advice year, ssb_next of the year after (run 0).
std::string trials_csv(const std::vector<TrialRecord>& trials);

}  // namespace hake::options
