// Options are checked against the run folder before the first program run, so that a bad value
// costs nothing; outputs are written only when the search has an answer to give.
#include "search/tool.hpp"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>

#include "report/report.hpp"
#include "report/settings.hpp"
#include "report/text.hpp"
#include "search/command.hpp"
#include "search/trial_run.hpp"
#include "support/fatal.hpp"

namespace fs = std::filesystem;

namespace hake::search {

namespace {

// Throws rather than prints: run_guarded, wrapped around the body of run_tool, turns the Fatal
// into a message and exit status 2. Being noreturn, it lets callers go on after the test as if the
// value were good, with no return of their own.
[[noreturn]] void bad(const std::string& text) { throw Fatal({"ERROR: " + text}, 2); }

// strtod must stop at the terminating null, so "0.5x" is refused whole instead of being read as
// 0.5. Empty text needs its own test, since there the end pointer is at the null as well. The
// finite test turns away "nan", "inf" and a number too large for a double, such as 1e999.
double number_option(const std::string& option, const std::string& text) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(v)) bad(option + " takes a number, not '" + text + "'");
  return v;
}

// Zero is refused along with negative values. parse_options relies on this for --fmsy, where a
// value of 0 stands for an option that was not given.
double positive_option(const std::string& option, const std::string& text) {
  const double v = number_option(option, text);
  if (!(v > 0.0)) bad(option + " must be above 0, not '" + text + "'");
  return v;
}

// The range is tested on the long, before it is narrowed to int. strtol gives the largest or
// smallest long when the text overflows, and that falls outside the range too. "2030.5" is refused
// because reading stops at the point.
int whole_option(const std::string& option, const std::string& text) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < -1000000 || v > 1000000)
    bad(option + " takes a whole number, not '" + text + "'");
  return static_cast<int>(v);
}

// Takes year indices, not calendar years, and converts both ends. A range of one year prints as
// that year alone, "2030" rather than "2030-2030".
std::string calendar_range(const RunFolder& run, int first, int last) {
  return first == last ? std::to_string(run.calendar(first))
                       : std::to_string(run.calendar(first)) + "-" + std::to_string(run.calendar(last));
}

// Takes a fraction: 0.05 gives "5.00%". The relative width of the bracket in result.txt goes
// through here too.
std::string pct(double p) {
  std::ostringstream s;
  s << report::fixed(100.0 * p, 2) << "%";
  return s.str();
}

// A Judgement holds NaN until a year has been judged, hence the NA.
std::string prob_text(double p) { return std::isnan(p) ? "NA" : report::fixed(p, 4); }

// Everything the outputs say about the search, gathered once.
struct Context {
  // These four refer to objects that run_tool owns, so a Context must not outlive them. run_tool
  // also fills the struct by position, so a member moved or inserted here has to be matched there.
  const Options& opt;
  const RunFolder& run;
  const Criterion& crit;
  const VariedFleet& varied;
  // An empty answers_source means that no answers file is used; the outputs then say "the
  // control-file name alone".
  std::string program, answers_source;  // the program with its arguments
  // Stays 0 until the search has returned. run_tool has to set it before it builds result.txt,
  // which prints it.
  double seconds = 0;
  // Filled during the first program run by the first_run callback in run_tool, so it is still
  // empty when the heading lines are printed.
  std::vector<std::string> warnings;  // the unit check's
  std::string noun() const { return opt.vary == Vary::Catch ? "catch" : "F"; }
  std::string measure() const { return measure_text(crit); }
  // varied.from counts projection years from 1, while calendar_range wants an index from the start
  // of the run, hence the sum. With 30 assessment years and from = 2, the first varied year has
  // index 32.
  std::string what_varies() const {
    const std::string years = calendar_range(run, run.last_assessment + varied.from, run.years);
    const std::string where = "box " + std::to_string(opt.box) + ", fleet " + std::to_string(opt.fleet);
    if (opt.vary == Vary::Catch)
      return "a constant catch limit (thousands of the yield unit, as in the scenario file) for " + where +
             " in " + years + ", with its F limit at " + value_text(opt.f_cap) +
             "; every other limit as in scenario 1 of " + run.scenario_name;
    return "a constant F limit for " + where + " in " + years + ", searched between 0 and " +
           value_text(opt.f_max) + ", with no catch limit on that fleet; every other limit as in scenario 1 of " +
           run.scenario_name;
  }
  // The condition without its box, shared by criterion() and the heading of found.scn. The rebuild
  // form names only the first year, because run_tool sets the last one to the end of the run.
  std::string condition() const {
    if (crit.kind == Criterion::Kind::Risk)
      return "P(SSB < " + value_text(crit.level) + ") at most " + pct(crit.prob) + " in every year " +
             calendar_range(run, crit.first, crit.last);
    if (crit.kind == Criterion::Kind::PStar)
      return "P(Fbar(" + std::to_string(opt.fbar_first) + "-" + std::to_string(opt.fbar_last) + ") > " +
             value_text(crit.level) + ") at most " + pct(crit.prob) + " in every year " +
             calendar_range(run, crit.first, crit.last);
    return "P(SSB >= " + value_text(crit.level) + ") at least " + pct(crit.prob) + " in " +
           std::to_string(run.calendar(crit.first)) + " and every year after it";
  }
  // The closing words name the quantity that is counted: total Fbar for PStar, the spawning stock
  // for the other two kinds.
  std::string criterion() const {
    return "the largest value with " + condition() +
           (crit.kind == Criterion::Kind::PStar ? " (total Fbar of box " : " (spawning stock of box ") +
           std::to_string(opt.box) + ", counted over the bootstrap runs)";
  }
  // Index 0 is the value a Judgement starts with and stands for no year, so it must not reach
  // calendar().
  std::string year(int index) const { return index > 0 ? std::to_string(run.calendar(index)) : "NA"; }
};

// One row for each trial, in the order run and not by value. In a catch search the first program
// run includes the trial without a catch limit, whose value is the infinite kCapOnly.
std::string search_csv(const Context& c, const SearchResult& r) {
  std::string s = "program_run,value,criterion,year,runs,result,median_catch\n";
  for (const Trial& t : r.trials)
    s += std::to_string(t.program_run) + "," + report::csv_number(t.value) + "," +
         report::csv_number(t.result.judged.value) + "," + c.year(t.result.judged.year) + "," +
         std::to_string(t.result.judged.runs) + "," + (t.result.judged.pass ? "pass" : "fail") + "," +
         report::csv_number(t.result.yield) + "\n";
  return s;
}

// Writes one header and one data row of eight fields whatever the outcome. The first three are
// filled here and each case below must add exactly five more, with NA where there is nothing to
// tell, or the columns shift.
std::string result_csv(const Context& c, const SearchResult& r) {
  const std::string head = "vary,box,fleet,value,criterion,year,next_value,next_criterion\n";
  std::string s = head + (c.opt.vary == Vary::Catch ? "catch" : "f") + "," + std::to_string(c.opt.box) + "," +
                  std::to_string(c.opt.fleet) + ",";
  const auto num = [](double v) { return report::csv_number(v); };
  switch (r.outcome) {
    case Outcome::Found:
      s += num(r.found.value) + "," + num(r.found.result.judged.value) + "," + c.year(r.found.result.judged.year) +
           "," + num(r.next.value) + "," + num(r.next.result.judged.value);
      break;
    case Outcome::NotAttainable:  // nothing passes; zero is the smallest value tried, and fails
      s += "NA,NA,NA," + num(r.found.value) + "," + num(r.found.result.judged.value);
      break;
    case Outcome::NeverBinds:  // the largest value tried passes; nothing above it was tried
      s += num(r.found.value) + "," + num(r.found.result.judged.value) + "," + c.year(r.found.result.judged.year) +
           ",NA,NA";
      break;
  }
  return s + "\n";
}

// judge keeps the value of the worst year, so a worst value of 0 (or of 1 for Rebuild) holds in
// all the years judged. Naming only the first of them would suggest that it differs from the rest.
// The count of bootstrap runs is that of the year judge kept.
std::string trial_words(const Context& c, const Trial& t) {
  const double v = t.result.judged.value;
  // No run on the wrong side in any year: no single year binds.
  const bool clear = c.crit.kind == Criterion::Kind::Rebuild ? v == 1.0 : v == 0.0;
  const std::string where = clear ? "every year " + calendar_range(c.run, c.crit.first, c.crit.last)
                                  : c.year(t.result.judged.year);
  return c.measure() + " = " + prob_text(v) + " in " + where + " (" + std::to_string(t.result.judged.runs) +
         " bootstrap runs)";
}

// The outcome in a few lines: the console and result.txt say the same.
std::vector<std::string> outcome_lines(const Context& c, const SearchResult& r) {
  std::vector<std::string> v;
  const std::string noun = c.noun();
  switch (r.outcome) {
    case Outcome::Found:
      v.push_back("Found: " + noun + " " + value_text(r.found.value) + " meets the criterion: " +
                  trial_words(c, r.found) + ".");
      v.push_back("The smallest value tried above it, " + value_text(r.next.value) + ", does not: " +
                  trial_words(c, r.next) + ".");
      break;
    case Outcome::NotAttainable:
      // The article follows the noun: "a catch of 0" but "an F of 0". The trial described is the
      // zero trial, which run_search puts in found for this outcome.
      v.push_back(std::string("Not attainable: even ") + (c.opt.vary == Vary::Catch ? "a" : "an") + " " + noun +
                  " of 0 fails the criterion: " + trial_words(c, r.found) +
                  ". No value meets it.");
      break;
    case Outcome::NeverBinds:
      // The two searches end at different tops. A catch search ends at no limit at all, so nothing
      // larger is left to try; an F search ends at --f-max, and values above that are untested, so
      // its message claims less.
      if (c.opt.vary == Vary::Catch)
        v.push_back("The criterion does not bind below the cap: with no catch limit, at the F limit of " +
                    value_text(c.opt.f_cap) + " alone, it is met (" + trial_words(c, r.found) +
                    "), and every larger catch limit is the same as none.");
      else
        v.push_back("The criterion does not bind below the cap: F " + value_text(c.opt.f_max) +
                    " (--f-max) meets it (" + trial_words(c, r.found) + ").");
      break;
  }
  // Can appear only with Found, because run_search returns the other two outcomes before it looks
  // for a bracket. If 10 passes, 20 fails and 40 passes, the bracket is 10 to 20, and the note
  // tells the reader about a case like the 40.
  if (!r.monotone)
    v.push_back("Note: a value passed above one that failed; the value found is the largest that passes "
                "below the smallest that fails.");
  return v;
}

// The record of the search that stays in the output folder. It reads c.seconds and c.warnings, so
// it must be built after the search has ended.
std::string result_txt(const Context& c, const SearchResult& r) {
  std::ostringstream s;
  s << "hakecast-search result\n\n";
  // Written as an absolute path, so that the file still tells which run it belongs to when it is
  // read from another folder.
  s << "Run:        " << fs::absolute(c.opt.control).lexically_normal().string() << "\n";
  s << "Program:    " << c.program << "\n";
  s << "Answers:    " << (c.answers_source.empty() ? "the control-file name alone" : c.answers_source) << "\n";
  s << "Varied:     " << c.what_varies() << "\n";
  s << "Criterion:  " << c.criterion() << "\n";
  s << "Precision:  " << value_text(c.opt.precision) << " (relative)\n";
  for (const std::string& w : c.warnings) s << "Warning:    " << w << "\n";
  s << "\n";
  for (const std::string& l : outcome_lines(c, r)) s << l << "\n";
  // run_tool writes found.scn only for this outcome, and only here is r.next filled, so the
  // bracket and the file are mentioned nowhere else.
  if (r.outcome == Outcome::Found) {
    s << "The bracket is " << value_text(r.found.value) << " to " << value_text(r.next.value);
    // A found value of 0 has no relative width, and the division would fail to give a number.
    // Otherwise 100 found with 100.8 failing prints "0.80% of the value found", which is within
    // the default precision of 0.01.
    if (r.found.value > 0)
      s << ", " << pct((r.next.value - r.found.value) / r.found.value) << " of the value found";
    s << ".\n";
    s << "found.scn is the scenario file of the value found, ready to run.\n";
  }
  s << "\n" << r.trials.size() << " trials in " << r.program_runs << " program run" << (r.program_runs == 1 ? "" : "s")
    << ", " << report::fixed(c.seconds, 2) << " s; every trial is in search.csv.\n";
  return s.str();
}

}  // namespace

// The defaults are typed out in this text, not taken from the settings, so a default changed in
// the code has to be changed here as well.
void usage(std::ostream& os) {
  os << "Usage: hakecast-search path/to/run/CONTROL_FILE CRITERION [options]\n"
        "\n"
        "Finds the largest constant catch (or F) limit that meets a risk criterion, by running\n"
        "new-hakecast on trial scenarios in a scratch copy of the run folder. Each trial\n"
        "scenario is scenario 1 of the run's scenario file with one fleet changed.\n"
        "\n"
        "Criterion (one of):\n"
        "  --blim V --risk P [--years Y1-Y2]\n"
        "        P(SSB < V) at most P in every year Y1-Y2 (default: --from-year to the end)\n"
        "  --bpa V --prob P --by-year Y\n"
        "        P(SSB >= V) at least P in year Y and every year after it\n"
        "  --fbar A1-A2 --fmsy V --pstar P [--years Y1-Y2]\n"
        "        P(total Fbar over ages A1-A2 > V) at most P in every year Y1-Y2 (default:\n"
        "        --from-year to the end); catch limits only (not with --vary f)\n"
        "  Blim and Bpa are in the unit of the SSBIO tables; P a fraction (0.05) or a\n"
        "  percentage (5%); probabilities are counted over the usable bootstrap runs, as\n"
        "  hakecast-report does. After the first program run the level is checked against\n"
        "  run 0's assessment years: a Blim or Bpa above 10 times every SSB, or an FMSY\n"
        "  above 5 per year, is refused (exit 2); milder mismatches are warned of.\n"
        "\n"
        "What varies:\n"
        "  --vary catch|f     a constant catch limit (default) or a constant F limit\n"
        "  --box B            box of the fleet, and whose spawning stock is judged (default 1)\n"
        "  --fleet G          fleet (default 1)\n"
        "  --from-year Y      first year that takes the trial value (default: the first\n"
        "                     projection year); earlier years keep scenario 1's limits\n"
        "  --f-cap V          F limit of the fleet while its catch varies (default 2.0)\n"
        "  --f-max V          largest F tried with --vary f (default 2.0)\n"
        "\n"
        "Search:\n"
        "  --precision R      stop when the value that fails is within R of the value\n"
        "                     that passes, relative (default 0.01)\n"
        "  --per-run N        trial values per program run, as separate scenarios (default 4)\n"
        "\n"
        "Program options, passed on to every program run:\n"
        "  --discard-weights FILE\n"
        "                     weigh discards with the discard weights at age of FILE\n"
        "                     (relative to the run folder); needs --fbar A1-A2, which\n"
        "                     may then be given without --pstar\n"
        "  --forecast-means N weights of the projection years: the mean of the last N\n"
        "                     assessment years\n"
        "\n"
        "Running:\n"
        "  --program FILE     program to run (default new-hakecast, from the folder of this\n"
        "                     tool, then PATH); give hakecast for a run of release 2.01\n"
        "  --answers FILE     what a run of this folder is given on standard input, first\n"
        "                     line the control-file name (default: answers.txt or stdin.txt\n"
        "                     in the run folder; with neither, the control-file name alone)\n"
        "  --out DIR          where to write (default: search/ in the run folder)\n"
        "  --units N,W        units of numbers and weights of the inputs, to name the\n"
        "                     unit of the levels in messages (default thousands,kg)\n"
        "  --keep-work        keep the scratch folder of the program runs\n"
        "  --help             print this text and exit\n"
        "  --version          print the version and exit\n"
        "\n"
        "Writes search.csv (every trial), result.csv and result.txt (the value found and the\n"
        "next value tried above it) and found.scn (the scenario file of the value found).\n"
        "Exit status: 0 found; 1 no value meets the criterion (even 0 fails), or it does not\n"
        "bind below the cap; 2 bad input or a program run that failed.\n"
        "\n"
        "Guide: docs/guide.md in the hakecast sources.\n";
}

// Works in two stages: the loop checks each value by itself, and the tests after it check how the
// options go together, so the order on the command line does not matter. --help and --version
// return at once, with no control file needed and later words unread, but a bad word before them
// still throws.
Options parse_options(const std::vector<std::string>& args, bool& help, bool& version) {
  Options o;
  help = version = false;
  // Only the tests after the loop need these flags. What run_tool also asks about, such as
  // have_blim and have_fbar, is kept in Options.
  bool have_risk = false, have_prob = false, have_years = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    if (arg == "--help" || arg == "-h") {
      help = true;
      return o;
    }
    if (arg == "--version") {
      version = true;
      return o;
    }
    if (arg == "--keep-work") {
      o.keep_work = true;
      continue;
    }
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // word begins with "--". Any other word that gets this far is the control file.
    if (arg.rfind("--", 0) != 0) {
      if (!o.control.empty()) bad("one control file at a time ('" + o.control + "' and '" + arg + "')");
      o.control = arg;
      continue;
    }
    std::string value;
    // The split is at the first "=", so a value may contain more of them: "--out=a=b" gives the
    // folder "a=b". A flag written with a value, such as "--keep-work=1", has missed the exact
    // test above and ends in the last branch of the chain below.
    const std::size_t eq = arg.find('=');
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    } else {
      // Used for the form "--name value", so that an unknown name is reported before the next word
      // is taken for its value. A new option has to be added both here and in the chain below; in
      // the chain alone it would work only when written with "=".
      static const char* const kNeedValue[] = {"--blim", "--risk", "--years", "--bpa", "--prob", "--by-year",
                                              "--vary", "--box", "--fleet", "--from-year", "--f-cap", "--f-max",
                                              "--precision", "--per-run", "--program", "--answers", "--out",
                                              "--fbar", "--fmsy", "--pstar", "--units"};
      bool known = false;
      for (const char* k : kNeedValue) known = known || arg == k;
      known = known || advice_option(arg);
      if (!known) bad("unknown option '" + arg + "' (see --help)");
      if (i + 1 >= args.size()) bad(arg + " needs a value");
      // The next word is taken whatever it begins with, which lets a negative number through to
      // the option's own check. Advancing i keeps the loop from reading that word again.
      value = args[++i];
    }
    if (arg == "--blim") {
      o.blim = positive_option(arg, value);
      o.have_blim = true;
    } else if (arg == "--risk") {
      o.risk = probability(arg, value);
      have_risk = true;
    } else if (arg == "--years") {
      // The search for the dash starts at the second character, so that a leading minus sign stays
      // with the first number. "2030-2035" splits at position 4; "2030" has no dash and gives the
      // same first and last year.
      const std::size_t dash = value.find('-', 1);
      o.years_first = whole_option(arg, value.substr(0, dash));
      o.years_last = dash == std::string::npos ? o.years_first : whole_option(arg, value.substr(dash + 1));
      if (o.years_last < o.years_first) bad("--years " + value + ": the first year follows the last");
      have_years = true;
    } else if (arg == "--bpa") {
      o.bpa = positive_option(arg, value);
      o.have_bpa = true;
    } else if (arg == "--prob") {
      o.prob = probability(arg, value);
      have_prob = true;
    } else if (arg == "--fbar") {
      const std::array<int, 2> ages = report::parse_age_range(arg, value);
      o.fbar_first = ages[0];
      o.fbar_last = ages[1];
      o.have_fbar = true;
    } else if (arg == "--fmsy") {
      o.fmsy = positive_option(arg, value);
    } else if (arg == "--pstar") {
      o.pstar = probability(arg, value);
    } else if (arg == "--by-year") {
      o.by_year = whole_option(arg, value);
    } else if (arg == "--vary") {
      if (value == "catch")
        o.vary = Vary::Catch;
      else if (value == "f" || value == "F")
        o.vary = Vary::F;
      else
        bad("--vary takes catch or f, not '" + value + "'");
    } else if (arg == "--box") {
      o.box = whole_option(arg, value);
    } else if (arg == "--fleet") {
      o.fleet = whole_option(arg, value);
    } else if (arg == "--from-year") {
      o.from_year = whole_option(arg, value);
    } else if (arg == "--f-cap") {
      o.f_cap = positive_option(arg, value);
    } else if (arg == "--f-max") {
      o.f_max = positive_option(arg, value);
    } else if (arg == "--precision") {
      o.precision = positive_option(arg, value);
      // At a precision of 1 the search could stop with a failing value twice the passing one,
      // since settled() asks only that hi - lo be at most precision times lo.
      if (o.precision >= 1.0) bad("--precision is relative and below 1, not '" + value + "'");
    } else if (arg == "--per-run") {
      o.per_run = whole_option(arg, value);
      // At least one value is needed: run_search takes an empty list from next_values to mean that
      // no double is left inside the bracket, and would report the lower end as found.
      if (o.per_run < 1 || o.per_run > 100) bad("--per-run takes 1 to 100 trial values, not '" + value + "'");
    } else if (arg == "--program") {
      o.program = value;
    } else if (arg == "--answers") {
      o.answers = value;
    } else if (arg == "--out") {
      o.out = value;
    } else if (arg == "--units") {
      // The result is dropped here; the call serves to have the text looked at along with the
      // other options. run_tool parses the stored text again when it needs the units.
      report::parse_units(value);
      o.units = value;
    } else if (advice_option(arg)) {
      read_advice_option(arg, value, o.advice);
    } else {
      bad("option '" + arg + "' takes no value");
    }
  }
  if (o.control.empty()) bad("no control file given (see --help)");
  // A negative pstar stands for an option that was not given, which is why there is no separate
  // flag for it.
  const bool have_pstar = o.pstar >= 0.0;
  // Adding the flags catches both a missing criterion (0) and two at once (2 or 3). The tests
  // below and the if-else chain in run_tool count on there being exactly one.
  if (static_cast<int>(o.have_blim) + static_cast<int>(o.have_bpa) + static_cast<int>(have_pstar) != 1)
    bad("give one criterion: --blim V --risk P, --bpa V --prob P --by-year Y, or --fbar A1-A2 --fmsy V --pstar P");
  if (have_pstar && (!o.have_fbar || o.fmsy == 0.0))
    bad("--pstar needs --fbar A1-A2 and --fmsy V: P(Fbar over A1-A2 > V) at most P");
  const bool discard_weights = !o.advice.discard_weights.empty();
  // Without --pstar, --fbar has one other use, to name the ages for --discard-weights. --fmsy has
  // none and is refused even then.
  if (!have_pstar && (o.fmsy != 0.0 || (o.have_fbar && !discard_weights)))
    bad("--fbar and --fmsy go with --pstar (--fbar also with --discard-weights)");
  if (discard_weights && !o.have_fbar)
    bad("--discard-weights needs --fbar A1-A2: the program weighs discards only in its advice tables");
  if (have_pstar && o.vary == Vary::F)
    bad("--pstar judges the F that a catch limit gives; with --vary f the F is set, not found: use --vary catch");
  if (have_pstar && (have_prob || o.by_year != kNoYear)) bad("--prob and --by-year go with --bpa, not --pstar");
  if (have_pstar && have_risk) bad("--risk goes with --blim; --pstar is the probability of the Fbar criterion");
  if (have_pstar && o.pstar >= 1.0) bad("--pstar 1 is always met: give a probability below 1");
  if (o.have_blim && !have_risk) bad("--blim needs --risk P, the largest probability of SSB below it");
  if (o.have_blim && (have_prob || o.by_year != kNoYear)) bad("--prob and --by-year go with --bpa, not --blim");
  if (o.have_bpa && (!have_prob || o.by_year == kNoYear))
    bad("--bpa needs --prob P and --by-year Y: P(SSB >= Bpa) at least P from year Y on");
  if (o.have_bpa && (have_risk || have_years)) bad("--risk and --years go with --blim, not --bpa");
  if (o.have_blim && o.risk >= 1.0) bad("--risk 1 is always met: give a probability below 1");
  return o;
}

// The lambda returns 0 or 1 for a search that ended with an outcome; status 2 comes from
// run_guarded when a Fatal is thrown. The steps go from cheap to costly: options, the run folder,
// the program and output folder, then the program runs, and the outputs last.
int run_tool(const std::vector<std::string>& args, const std::string& own_dir, std::ostream& out,
             std::ostream& err) {
  return run_guarded("hakecast-search", out, err, [&] {
    bool help = false, version = false;
    const Options opt = parse_options(args, help, version);
    if (help) {
      usage(out);
      return 0;
    }
    if (version) {
      out << "hakecast-search 1.0 (drives new-hakecast 3.00 or hakecast 2.01)\n";
      return 0;
    }
    const RunFolder run = read_run_folder(opt.control);

    // Options against the run.
    check_fleet(run, opt.box, opt.fleet);
    const int first_proj = run.last_assessment + 1;
    const std::string proj_years = calendar_range(run, first_proj, run.years);
    // Turns a calendar year into the run's index and refuses assessment years and years past the
    // end. The option's name is passed in so that the message points at the word to correct.
    const auto projection_index = [&](const std::string& option, int calendar) {
      const int j = run.index(calendar);
      if (j < first_proj || j > run.years)
        bad(option + " " + std::to_string(calendar) + " is not a projection year of the run (" + proj_years + ")");
      return j;
    };
    VariedFleet varied;
    varied.vary = opt.vary;
    varied.box = opt.box;
    varied.fleet = opt.fleet;
    varied.f_cap = opt.f_cap;
    const int from = opt.from_year == kNoYear ? first_proj : projection_index("--from-year", opt.from_year);
    // Counted from the last assessment year, so the first projection year is 1.
    // Context::what_varies adds last_assessment back to get the index.
    varied.from = from - run.last_assessment;
    Criterion crit;
    // Stands outside the criterion branches because --fbar may also come with --discard-weights
    // under a Blim or Bpa criterion, and its ages are passed to the program in that case too.
    if (opt.have_fbar) check_fbar_ages(run, opt.fbar_first, opt.fbar_last);
    if (opt.pstar >= 0.0) {
      crit.kind = Criterion::Kind::PStar;
      crit.level = opt.fmsy;
      crit.prob = opt.pstar;
      crit.first = opt.years_first == kNoYear ? from : projection_index("--years", opt.years_first);
      crit.last = opt.years_last == kNoYear ? run.years : projection_index("--years", opt.years_last);
    } else if (opt.have_blim) {
      crit.kind = Criterion::Kind::Risk;
      crit.level = opt.blim;
      crit.prob = opt.risk;
      // The default is the first varied year, not the first projection year. Years before it keep
      // scenario 1's limits, so if one of them failed, it would fail for all trial values and no
      // answer could be found.
      crit.first = opt.years_first == kNoYear ? from : projection_index("--years", opt.years_first);
      crit.last = opt.years_last == kNoYear ? run.years : projection_index("--years", opt.years_last);
    } else {
      crit.kind = Criterion::Kind::Rebuild;
      crit.level = opt.bpa;
      crit.prob = opt.prob;
      crit.first = projection_index("--by-year", opt.by_year);
      // Always the end of the run: a rebuilt stock has to stay at or above the level in the target
      // year and each one after it.
      crit.last = run.years;
    }

    // Only a range that ends before the first varied year is refused. With --from-year 2030,
    // --years 2028-2029 stops here, while 2028-2032 goes on and its first two years are judged as
    // well. A --bpa criterion runs to the last year and cannot get here.
    if (crit.last < from)
      bad("--years " + calendar_range(run, crit.first, crit.last) + " lies wholly before --from-year " +
          std::to_string(run.calendar(from)) + ": the varied " + (opt.vary == Vary::Catch ? "catch" : "F") +
          " cannot change those years; give years from " + std::to_string(run.calendar(from)) + " on");
    // judge would throw for want of bootstrap runs too, but only after a program run had been
    // spent.
    if (run.boots < 1)
      bad("the run has no bootstrap runs (0 in the control file): " + measure_text(crit) +
          " is counted over them");

    const std::string program = program_path(opt.program, own_dir, "hakecast-search");
    std::string answers_source;
    std::vector<std::string> answers = read_answers(opt.answers, run.dir, answers_source);
    // The answer must have somewhere to go before an hour of program runs is spent on it.
    const std::string out_dir = output_folder(opt.out, run, "search");
    // The same object supplies the arguments for the runner, for the program line in the outputs
    // and for the heading of found.scn, so what is reported is what was run. It has to be complete
    // before the Context is built, which stores the line as text.
    ProgramStart program_start;
    if (opt.have_fbar) program_start.args = {"--fbar", std::to_string(opt.fbar_first) + "-" + std::to_string(opt.fbar_last)};
    pass_advice_args(run, opt.advice, program_start);
    const report::Units units = report::parse_units(opt.units);

    // Seconds and warnings start empty here and are filled in later. The callbacks below capture c
    // by reference, so it has to live until the search has returned.
    Context c{opt, run, crit, varied, program_line(program, program_start), answers_source, 0.0, {}};
    out << "hakecast-search: " << opt.control << " with " << c.program << "\n";
    out << "answers: " << (answers_source.empty() ? "the control-file name alone" : answers_source) << "\n";
    out << "varying " << c.what_varies() << "\n";
    out << "criterion: " << c.criterion() << "\n";
    // Flushed so that the user sees what is being searched before the program runs, which can take
    // long, begin.
    out.flush();

    // Before the program is first started (its version is asked below), so that a stop from
    // then on is caught and ends the search as it should.
    const StopSignals stop_signals;
    RunnerSettings rs{program, answers, varied, crit, opt.keep_work, is_release_201(program), {}};
    // The level is checked on run 0's history before any trial is judged.
    using Kind = report::GivenLevel::Kind;
    // The option's name goes with the level so that a message can say which one was meant. Blim
    // and Bpa are both checked as a spawning stock, FMSY as a fishing mortality.
    const report::GivenLevel level =
        crit.kind == Criterion::Kind::Risk    ? report::GivenLevel{Kind::Ssb, "--blim", crit.level, opt.box}
        : crit.kind == Criterion::Kind::Rebuild ? report::GivenLevel{Kind::Ssb, "--bpa", crit.level, opt.box}
                                                : report::GivenLevel{Kind::Fmsy, "--fmsy", crit.level, opt.box};
    // A refused level throws out of unit_check and ends the tool with status 2 before any output
    // is written. Warnings let the search go on: they are shown at once and kept for result.txt.
    rs.first_run = [&](const report::RunData& data) {
      c.warnings = unit_check(data, {level}, units);
      for (const std::string& w : c.warnings) err << "hakecast-search: warning: " << w << "\n";
      err.flush();
    };
    TrialRunner runner(run, rs, program_start);
    if (opt.keep_work) out << "scratch folder: " << runner.scratch() << "\n";
    SearchSettings ss;
    // max_runs is not set, so the default of 60 holds. A search that would need more throws Fatal
    // in run_search, and no output files are written.
    ss.vary = opt.vary;
    ss.f_max = opt.f_max;
    ss.precision = opt.precision;
    ss.per_run = opt.per_run;
    const auto start = std::chrono::steady_clock::now();
    const SearchResult res = run_search(
        ss, crit, [&](const std::vector<double>& v, int n) { return runner(v, n); }, out,
        [&](int j) { return c.year(j); });
    // Has to come before the outputs are built, because result_txt prints the time.
    c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    report::Outputs files{{"search.csv", search_csv(c, res), {}, false},
                          {"result.csv", result_csv(c, res), {}, false},
                          {"result.txt", result_txt(c, res), {}, false}};
    // Only Found has a value that meets the criterion and a failing one above it. For the other
    // outcomes no scenario file is offered as an answer.
    if (res.outcome == Outcome::Found) {
      // With an empty program name, program_line begins with the blank that would part the name
      // from its arguments, and substr(1) drops it. It is called only when there are arguments, so
      // there is a character to drop.
      const std::vector<std::string> heading{
          "hakecast-search: " + c.noun() + " " + value_text(res.found.value) + " for box " + std::to_string(opt.box) +
              ", fleet " + std::to_string(opt.fleet) + " from " + std::to_string(run.calendar(from)),
          "meets " + c.condition() + " (box " + std::to_string(opt.box) + ")",
          "to run it, copy this file to " + run.scenario_name + " in a copy of the run folder" +
              (program_start.args.empty() ? std::string()
                                             : " and give the program " + program_line("", program_start).substr(1))};
      // A list of one value gives a file with the found value alone, unlike the trial files, which
      // hold one scenario for each value of a program run.
      files.push_back({"found.scn", scenario_text(run, varied, {res.found.value}, heading), {}, false});
    }
    // An earlier search's found.scn is not this one's answer: it goes when this one has none.
    report::write_output_set(out_dir, files, {"found.scn"});
    // Printed after the files have been written, so a failure to write ends the tool before it
    // announces an outcome.
    for (const std::string& l : outcome_lines(c, res)) out << l << "\n";
    out << res.trials.size() << " trials in " << res.program_runs << " program run"
        << (res.program_runs == 1 ? "" : "s") << ", " << report::fixed(c.seconds, 2) << " s; written to "
        << out_dir << "\n";
    // Not attainable and never binding share status 1. A script can tell them apart in result.csv,
    // where the value is NA in the first case and the largest one tried in the second.
    return res.outcome == Outcome::Found ? 0 : 1;
  });
}

}  // namespace hake::search
