// The command line of hakecast-options: its usage text and the options it takes, read and
// checked on their own before anything of the run is read.
#include "options/tool.hpp"

#include <cstdlib>
#include <map>
#include <ostream>
#include <sstream>
#include <tuple>

#include "report/settings.hpp"
#include "search/command.hpp"
#include "support/fatal.hpp"

namespace hake::options {

namespace {

// Exit code 2 is the one the usage text promises for bad input. Since it never returns, callers go
// on without an else, relying on the tested condition being false from there.
[[noreturn]] void bad(const std::string& text) { throw Fatal({"ERROR: " + text}, 2); }

// 0 in any decimal spelling ("0", "0.00", "0e0"), else a positive number.
double zero_or_positive(const std::string& option, const std::string& text) {
  // The character test comes first because strtod also accepts leading blanks, hexadecimal, "inf"
  // and "nan". Text that fails it gets a dummy 1.0 and is refused below without being converted.
  const bool decimal = !text.empty() && text.find_first_not_of("0123456789.eE+-") == std::string::npos;
  char* end = nullptr;
  const double v = decimal ? std::strtod(text.c_str(), &end) : 1.0;
  // The whole text must have been used: "0-" converts to 0 but leaves a character over, so it is
  // not taken as zero and the next test refuses it.
  if (decimal && end == text.c_str() + text.size() && v == 0.0) return 0.0;  // -0 too
  if (!decimal || !(v > 0.0)) bad(option + " " + text + ": expected 0 or a positive number");
  // A value above zero is parsed again from the text, so it meets the same checks and messages as
  // options that do not allow 0.
  return report::positive_number(option, text);
}

// Splits at commas only. "0.2,0.4" gives two values and a comma at the end adds none, but an empty
// item in the middle, as in "0.2,,0.4", goes to the number check, which with zero allowed refuses
// it. An empty text yields no items and is refused at the end.
std::vector<double> number_list(const std::string& option, const std::string& text, bool zero) {
  std::vector<double> v;
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, ',');)
    v.push_back(zero ? zero_or_positive(option, item) : report::positive_number(option, item));
  if (v.empty()) bad(option + " needs a list of values separated by commas");
  return v;
}

}  // namespace

// The defaults and limits quoted here are plain text, not taken from Options or the parser, so a
// change to an option has to be made in both places.
void usage(std::ostream& os) {
  os << "Usage: hakecast-options path/to/run/CONTROL_FILE --advice-year Y --fbar A1-A2\n"
        "                        [reference points] [options]\n"
        "\n"
        "The catch-options table of an advice sheet: one row per basis, each found by running\n"
        "new-hakecast on trial scenarios in a scratch copy of the run folder. Rows are found from\n"
        "run 0 (the deterministic projection); medians and risks over the bootstrap runs are\n"
        "given beside them. Every row shares the intermediate years and holds its basis from the\n"
        "advice year to the end of the projection.\n"
        "\n"
        "  --advice-year Y      the advice year; Y + 1 must be a projection year\n"
        "  --fbar A1-A2         ages of Fbar (given to the program as --fbar)\n"
        "\n"
        "Reference points (F in Fbar units; SSB in the unit of the SSBIO tables):\n"
        "  --fmsy V  --fmsy-lower V  --fmsy-upper V  --fpa V  --flim V\n"
        "  --blim V  --bpa V  --btrigger V (MSY Btrigger)\n"
        "  --tac V              the current TAC (thousands of the yield unit, as in the scenario\n"
        "                       file): % TAC change and the roll-over row\n"
        "  --advice V           the previous advice, same unit: % advice change\n"
        "  --pstar P            P* (a fraction or a percentage): the pstar row\n"
        "  After the first program run the points are checked against run 0's assessment\n"
        "  years: a Blim, Bpa or MSY Btrigger above 10 times every SSB, or an F point above\n"
        "  5 per year, is refused (exit 2); milder mismatches are warned of and noted.\n"
        "\n"
        "Rows (each left out, and listed as left out, when its reference points are not given):\n"
        "  msy_approach (FMSY x min(1, SSB Y/MSY Btrigger)), f0, fpa, flim, fmsy, fmsy_lower,\n"
        "  fmsy_upper, ssb_blim, ssb_bpa, ssb_btrigger (SSB Y+1 at the level), fsq (status-quo\n"
        "  F), rollover (landings = --tac), pstar (the largest landings of --box/--fleet with\n"
        "  P(Fbar Y > FMSY) at most --pstar P, counted over the bootstrap runs)\n"
        "  --rows LIST          only these rows, comma-separated (their points must be given)\n"
        "  --f LIST             more rows: Fbar values, comma-separated\n"
        "  --catch LIST         more rows: landings (catch limits, scenario file unit)\n"
        "\n"
        "Intermediate years (the first projection year to Y - 1):\n"
        "  --intermediate scenario1   as scenario 1 of the run's scenario file (default)\n"
        "  --intermediate sq          status-quo F: every fleet at its current F\n"
        "  --intermediate tac V       a catch limit V for --box/--fleet, its F at most --f-max\n"
        "\n"
        "  --box B, --fleet G   the fleet of catch rows and of --intermediate tac, and the box\n"
        "                       whose Fbar, catch and SSB the table gives (default 1 1)\n"
        "  --f-max V            largest F of any fleet (default 2.0): caps the catch rows' fleet\n"
        "                       and the factors the SSB rows may reach\n"
        "  --per-run N          factors tried per searched row and program run (default 3)\n"
        "  --units N,W          units of numbers and weights of the inputs (default thousands,kg)\n"
        "  --discard-weights FILE\n"
        "                       weigh the unwanted (and total) catch with the discard weights\n"
        "                       at age of FILE (relative to the run folder)\n"
        "  --forecast-means N   weights of the projection years: the mean of the last N\n"
        "                       assessment years; both are given to every program run\n"
        "  --program FILE       program to run (default new-hakecast); hakecast for release 2.01\n"
        "  --answers FILE       the run's standard input (default answers.txt or stdin.txt in the\n"
        "                       run folder, else the control-file name alone)\n"
        "  --out DIR            where to write (default options/ in the run folder)\n"
        "  --keep-work          keep the scratch folder of the program runs\n"
        "  --help, --version\n"
        "\n"
        "Writes options.csv, options.txt (the table as on an advice sheet), scenarios.scn (every\n"
        "row's scenario, in table order, ready to run with --fbar) and trials.csv (every trial).\n"
        "A catch row that the fleet cannot take within --f-max keeps the values reached and is\n"
        "marked not attained (options.csv column attained, a note in options.txt).\n"
        "Exit status: 0 every row found or reported as not attainable (also when none can be\n"
        "had); 2 bad input or a program run that failed.\n"
        "\n"
        "Guide: docs/guide.md in the hakecast sources.\n";
}

// The words are first split into kinds, then handled from left to right, and the needed options
// and the order of the points are checked after the last word. Single values given twice keep the
// last one, while the lists of --f, --catch and --rows grow.
Options parse_options(const std::vector<std::string>& args, bool& help, bool& version) {
  Options o;
  help = version = false;
  bool have_advice_year = false;
  // Maps an option to the member it fills, so one branch in the loop serves them all. A new point
  // of this sort needs an entry here and a field in Given, but no branch of its own.
  static const std::map<std::string, double Given::*> kPoints{
      {"--fmsy", &Given::fmsy}, {"--fmsy-lower", &Given::fmsy_lower}, {"--fmsy-upper", &Given::fmsy_upper},
      {"--fpa", &Given::fpa},   {"--flim", &Given::flim},             {"--blim", &Given::blim},
      {"--bpa", &Given::bpa},   {"--btrigger", &Given::btrigger},     {"--tac", &Given::tac},
      {"--advice", &Given::advice}};
  // Names that take a value but are neither in the points table nor known to advice_option. Each
  // also needs a branch in the loop, or it would end in the last else with the message that it
  // takes no value.
  static const char* const kNeedValue[] = {"--advice-year", "--fbar",  "--intermediate", "--box",    "--fleet",
                                           "--f-max",       "--f",     "--catch",        "--rows",   "--per-run",
                                           "--units",       "--program", "--answers",    "--out",
                                           "--pstar"};
  // The splitter has to know which names take a value, because only then can it tell an option's
  // value from a word standing alone, such as the control file.
  const std::vector<search::Word> words = search::command_words(args, [](const std::string& name) {
    bool known = kPoints.count(name) > 0 || search::advice_option(name);
    for (const char* k : kNeedValue) known = known || name == k;
    return known;
  });
  for (std::size_t i = 0; i < words.size(); ++i) {
    const search::Word& w = words[i];
    // Returns at once with whatever was read so far, so "--help" alone works without a control
    // file or an advice year. The caller must look at the two flags before using the options. A
    // mistake in an earlier word is still reported first.
    if (w.kind == search::Word::Kind::Help || w.kind == search::Word::Kind::Version) {
      (w.kind == search::Word::Kind::Help ? help : version) = true;
      return o;
    }
    if (w.kind == search::Word::Kind::KeepWork) {
      o.keep_work = true;
      continue;
    }
    if (w.kind == search::Word::Kind::Path) {
      if (!o.control.empty()) bad("one control file at a time ('" + o.control + "' and '" + w.name + "')");
      o.control = w.name;
      continue;
    }
    const std::string& arg = w.name;
    const std::string& value = w.value;
    if (const auto p = kPoints.find(arg); p != kPoints.end()) {
      // A TAC or an advice of 0 is a catch like any other; a reference point of 0 is none.
      o.given.*(p->second) =
          arg == "--tac" || arg == "--advice" ? zero_or_positive(arg, value) : report::positive_number(arg, value);
    } else if (arg == "--pstar") {
      o.given.pstar = search::probability(arg, value);
      if (o.given.pstar >= 1.0) bad("--pstar 1 is always met: give a probability below 1");
    } else if (arg == "--advice-year") {
      // A separate flag records that the year was given, so the check after the loop does not
      // depend on the value that advice_year starts with.
      o.advice_year = report::whole_number(arg, value);
      have_advice_year = true;
    } else if (arg == "--fbar") {
      const auto ages = report::parse_age_range(arg, value);
      o.fbar_first = ages[0];
      o.fbar_last = ages[1];
    } else if (arg == "--intermediate") {
      if (value == "scenario1") {
        o.intermediate = Intermediate::Scenario1;
      } else if (value == "sq") {
        o.intermediate = Intermediate::StatusQuo;
      } else if (value == "tac" || value.rfind("tac ", 0) == 0 || value.rfind("tac=", 0) == 0) {
        // Skips the three letters and the separator: "tac=50" leaves "50". Both "tac" and "tac="
        // leave nothing and so look to the next word.
        std::string v = value.size() > 4 ? value.substr(4) : "";
        if (v.empty()) {  // "--intermediate tac V": the value is the next word
          // A bare number reaches this loop as a Path word, since it belongs to no option. Any
          // other kind of word, or the end of the line, means that the limit is missing.
          if (i + 1 >= words.size() || words[i + 1].kind != search::Word::Kind::Path)
            bad("--intermediate tac needs the catch limit V");
          // Moving i on consumes the word; otherwise the next turn of the loop would take the
          // number for the control file.
          v = words[++i].name;
        }
        o.intermediate = Intermediate::Tac;
        o.intermediate_tac = zero_or_positive("--intermediate tac", v);
      } else {
        bad("--intermediate takes scenario1, sq or tac V, not '" + value + "'");
      }
    } else if (arg == "--box") {
      // No upper limit is tested for the box here, nor for the fleet below, as how many there are
      // depends on the run, which has not been read yet.
      o.box = report::whole_number(arg, value);
    } else if (arg == "--fleet") {
      o.fleet = report::whole_number(arg, value);
    } else if (arg == "--f-max") {
      o.f_max = report::positive_number(arg, value);
    } else if (arg == "--f") {
      // Values are added in the order typed, so "--f 0.1,0.2 --f 0.3" asks for three rows.
      // Repeated values are kept, and 0 is allowed, as it is for --catch.
      for (const double v : number_list(arg, value, true)) o.f_values.push_back(v);
    } else if (arg == "--catch") {
      for (const double v : number_list(arg, value, true)) o.catches.push_back(v);
    } else if (arg == "--rows") {
      std::istringstream in(value);
      // Empty names are skipped here, unlike in the number lists: "fmsy,,f0" gives two rows, and
      // only a list with no name at all is refused. Whether a name is a known row is not tested at
      // this point.
      for (std::string key; std::getline(in, key, ',');)
        if (!key.empty()) o.rows.push_back(key);
      if (o.rows.empty()) bad("--rows needs a list of rows separated by commas");
    } else if (arg == "--per-run") {
      o.per_run = report::whole_number(arg, value);
      if (o.per_run < 1 || o.per_run > 20) bad("--per-run takes 1 to 20 factors, not '" + value + "'");
    } else if (arg == "--units") {
      // Called for its check alone: the result is dropped and the text is stored as typed.
      report::parse_units(value);
      o.units = value;
    } else if (arg == "--program") {
      o.program = value;
    } else if (arg == "--answers") {
      o.answers = value;
    } else if (arg == "--out") {
      o.out = value;
    } else if (search::advice_option(arg)) {
      // Comes after the named options, so a name handled by a branch above would never get here
      // even if advice_option knew it too.
      search::read_advice_option(arg, value, o.advice);
    } else {
      bad("option '" + arg + "' takes no value");
    }
  }
  if (o.control.empty()) bad("no control file given (see --help)");
  if (!have_advice_year) bad("--advice-year Y is needed");
  // Relies on fbar_first starting out negative in Options, which stands for not given; age 0 is
  // therefore a valid first age.
  if (o.fbar_first < 0) bad("--fbar A1-A2 is needed: the ages of Fbar");
  // Equal points pass; only a strictly larger first value is refused, so --blim 120 with --bpa 100
  // stops the run. The lower and upper FMSY are also compared directly, which matters when --fmsy
  // itself is left out. The value that stands for a point not given has to make this comparison
  // false.
  for (const auto& [lo, hi, text] :
       {std::tuple{o.given.fmsy_lower, o.given.fmsy, "--fmsy-lower is above --fmsy"},
        std::tuple{o.given.fmsy, o.given.fmsy_upper, "--fmsy is above --fmsy-upper"},
        std::tuple{o.given.fmsy_lower, o.given.fmsy_upper, "--fmsy-lower is above --fmsy-upper"},
        std::tuple{o.given.fpa, o.given.flim, "--fpa is above --flim"},
        std::tuple{o.given.blim, o.given.bpa, "--blim is above --bpa"}})
    if (lo > hi) bad(std::string(text) + " (" + number_text(lo) + " > " + number_text(hi) + ")");
  return o;
}

}  // namespace hake::options
