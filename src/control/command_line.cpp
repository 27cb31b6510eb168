// Usage and release of the program for `--help` and `--version`, the ages of `--fbar` and the
// advice inputs `--discard-weights` and `--forecast-means`.
#include "control/command_line.hpp"

#include <charconv>
#include <string>
#include <string_view>
#include <utility>

#include "release/release.hpp"
#include "support/fatal.hpp"

namespace hake {

namespace {

// Handles the command line in two stages. command_line() judges the arguments by themselves,
// either filling the caller's options and returning -1 to let the run go on, or answering and
// returning an exit status. check_fbar_ages() and check_advice_inputs() then hold the accepted
// options against the run settings, so they need a Cntrl that the control file has already filled,
// and they stop the run by throwing Fatal. fbar_line() and advice_lines() put the accepted options
// into words for the console.
const char* program_name() { return kRelease201 ? "hakecast" : "new-hakecast"; }
const char* release_line() {
  return kRelease201 ? "hakecast 2.01 (October 15, 2002)" : "new-hakecast 3.00 (September 1, 2010)";
}

// Serves both --help and refusals, so the caller picks the stream. The starting instructions vary
// with the release because control() looks for "proj.ctl" unasked in release 2.01 and otherwise
// asks for a name first.
void usage(std::ostream& os) {
  const std::string p = program_name();
  os << "Usage: " << p << " [--help | --version]\n"
     << "       " << p << " [--fbar A1-A2 [--discard-weights FILE]] [--forecast-means N]\n"
     << "\n"
     << "Projects one or two stocks from an assessment under the scenarios of a scenario file.\n"
     << (kRelease201
             ? "Start it in the folder that holds the control file (proj.ctl) and the files it\n"
               "names. It asks a few questions on the console, so the answers can be piped in:\n"
             : "Start it in the folder that holds the control file and the files it names. It\n"
               "asks for the control file's name and a few questions on the console, so the\n"
               "answers can be piped in:\n")
     << "\n"
     << "    cd my-run && " << p << " < answers.txt\n"
     << "\n"
     << "Check a run folder first with: hakecast-check my-run/CONTROL_FILE\n"
     << "Guide to every file: docs/guide.md in the hakecast sources.\n"
     << "\n"
     << "  --fbar A1-A2  also write the advice tables of every box b, in the layout of the\n"
     << "                other per-run tables and each with its .STA summary:\n"
     << "                  FBART-b.OUT  Fbar: mean total F over ages A1..A2\n"
     << "                  FBARL-b.OUT  mean landed F over ages A1..A2\n"
     << "                  DISCW-b.OUT  weight discarded by all fleets\n"
     << "                  CATCH-b.OUT  catch: landed (YIELD) + discarded weight\n"
     << "                A1 and A2 must be ages of every box (for example --fbar 2-6)\n"
     << "  --discard-weights FILE\n"
     << "                weigh the discards of DISCW and CATCH with the discard weights at age\n"
     << "                of FILE (laid out as the weight file's fleet records: box, fleet from\n"
     << "                1, year, one weight per age; the last assessment year's weights serve\n"
     << "                every projection year); needs --fbar\n"
     << "  --forecast-means N\n"
     << "                every weight of a projection year is the mean of the last N\n"
     << "                assessment years' weights instead of the last year's\n"
     << "  --help        print this text and exit\n"
     << "  --version     print the release and exit\n";
}

// A whole non-negative integer, digits only.
bool whole_age(std::string_view text, int& age) {
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), age);
  // from_chars stops at the first character it cannot use, so comparing `end` with the end of the
  // text is what refuses "6x". It also reads a minus sign, which is why the sign is tested
  // separately; a number too large for an int shows up in `ec`.
  return ec == std::errc() && end == text.data() + text.size() && age >= 0;
}

// "A1-A2" with A1 <= A2.
bool parse_ages(std::string_view text, FbarAges& fbar) {
  // Splits at the first dash, so "2-6" gives 2 and 6. "-2-6" fails on the empty text before its
  // dash, and "2--6" fails because the second part reads as -6. Equal ages such as "4-4" pass, and
  // `fbar` is written only on success.
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) return false;
  int first = 0, last = 0;
  if (!whole_age(text.substr(0, dash), first) || !whole_age(text.substr(dash + 1), last) ||
      first > last)
    return false;
  fbar = FbarAges{true, first, last};
  return true;
}

// A whole number of at least 1, digits only.
bool whole_count(std::string_view text, int& n) {
  // `n` may already hold a refused 0 when this returns false, so callers must not use it then.
  return whole_age(text, n) && n >= 1;
}

// Hands back status 2 so that a caller can write the message and leave in one return statement.
int refuse(std::ostream& err, const std::string& message) {
  err << program_name() << ": " << message << "\n";
  usage(err);
  return 2;
}

}  // namespace

int command_line(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                 ProgramOptions& options) {
  // -1 cannot be mistaken for one of the exit statuses 0 and 2; here the caller's options stay as
  // they were.
  if (argc <= 1) return -1;
  const std::string first = argv[1];
  // The two flags count only when they stand alone. Combined with another argument, as in "--help
  // --fbar 2-6", they reach the loop below and are refused as unknown.
  if (argc == 2 && first == "--help") {
    usage(out);
    return 0;
  }
  if (argc == 2 && first == "--version") {
    out << release_line() << "\n";
    return 0;
  }
  // Values collect here and reach `options` only after every argument has passed, so a refused
  // command line leaves the caller's options untouched.
  ProgramOptions asked;
  bool have_discard_weights = false, have_forecast_means = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Each option takes one value, as "--name VALUE" or "--name=VALUE".
    std::string name = arg, value;
    // The first '=' ends the name, so a file name may itself contain one. An argument without
    // leading dashes is never split; it keeps its whole text as the name and ends in the refusal
    // at the bottom.
    if (const std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    } else if (name == "--fbar" || name == "--discard-weights" || name == "--forecast-means") {
      if (i + 1 >= argc) {
        if (name == "--fbar")
          return refuse(err, "--fbar needs the ages A1-A2 (for example --fbar 2-6)");
        if (name == "--discard-weights")
          return refuse(err, "--discard-weights needs a file name");
        return refuse(err, "--forecast-means needs a number of years");
      }
      // Takes the next argument whatever it looks like and steps over it. In "--fbar
      // --forecast-means 3" the ages become "--forecast-means", which parse_ages refuses.
      value = argv[++i];
    }
    if (name == "--fbar") {
      // parse_ages switches `on` when it succeeds, so that field doubles as the mark for a
      // repeated option; the other two options keep flags of their own.
      if (asked.fbar.on) return refuse(err, "--fbar is given twice");
      if (!parse_ages(value, asked.fbar))
        return refuse(err, "--fbar needs two whole ages A1-A2 with A1 <= A2 (for example "
                           "--fbar 2-6), not '" + value + "'");
    } else if (name == "--discard-weights") {
      if (have_discard_weights) return refuse(err, "--discard-weights is given twice");
      if (value.empty()) return refuse(err, "--discard-weights needs a file name");
      asked.advice.discard_weights = value;
      have_discard_weights = true;
    } else if (name == "--forecast-means") {
      if (have_forecast_means) return refuse(err, "--forecast-means is given twice");
      if (!whole_count(value, asked.advice.forecast_means))
        return refuse(err, "--forecast-means needs a whole number of years of at least 1, not '" +
                               value + "'");
      have_forecast_means = true;
    } else {
      return refuse(err, "unknown argument '" + arg + "'");
    }
  }
  // The discarded weight is written only in the advice tables.
  if (have_discard_weights && !asked.fbar.on)
    return refuse(err, "--discard-weights needs --fbar (the discarded weight is written only in "
                       "the advice tables)");
  // The dependence on --fbar is tested after the loop, so the options may come in either order.
  options = std::move(asked);
  return -1;
}

std::string fbar_line(const FbarAges& fbar) {
  return "FBAR AGES " + std::to_string(fbar.first) + " TO " + std::to_string(fbar.last);
}

void check_fbar_ages(const Cntrl& cntrl, const FbarAges& fbar) {
  if (!fbar.on) return;
  // The range has to fit each box separately. With ages 1 to 8 in box 1 and 2 to 8 in box 2,
  // "--fbar 1-5" passes the first and stops at the second, because 1 is below its youngest age.
  for (int b = 1; b <= cntrl.n_box; ++b) {
    const int young = cntrl.age(1, b), old = cntrl.age(2, b);
    if (fbar.first < young || fbar.last > old)
      throw Fatal({"ERROR: The Fbar ages " + std::to_string(fbar.first) + "-" +
                   std::to_string(fbar.last) + " are not all ages of box " + std::to_string(b) +
                   ", which has ages " + std::to_string(young) + " to " + std::to_string(old)});
  }
}

void check_advice_inputs(const Cntrl& cntrl, const AdviceInputs& advice) {
  // Shared by both options, with the option's name passed in so that the message says which one
  // cannot be used.
  const auto observed = [&](const char* option) {
    if (cntrl.weight_type == 0)
      throw Fatal({std::string("ERROR: ") + option + " needs observed weights, but weight type 0",
                   "       takes every weight from the growth curves"});
  };
  if (!advice.discard_weights.empty()) observed("--discard-weights");
  if (advice.forecast_means > 0) {
    observed("--forecast-means");
    // control() stores the last data year as an index counted from 1 at the first assessment year,
    // so it equals the number of assessment years. Data for 1981 to 2000 give 2000 - 1981 + 1 =
    // 20, and asking for 21 stops the run.
    const int years = cntrl.year(YearSlot::kLastData);
    if (advice.forecast_means > years)
      throw Fatal({"ERROR: --forecast-means " + std::to_string(advice.forecast_means) +
                   " asks for more years than the " + std::to_string(years) +
                   " assessment years of the run"});
  }
}

// An empty file name and a count of 0 stand for options not asked for and add no line; whole_count
// refuses a typed 0, so the two cases cannot be confused.
std::vector<std::string> advice_lines(const AdviceInputs& advice) {
  std::vector<std::string> lines;
  if (!advice.discard_weights.empty())
    lines.push_back("DISCARD WEIGHTS FROM " + advice.discard_weights);
  if (advice.forecast_means > 0)
    lines.push_back("PROJECTION WEIGHTS: MEAN OF THE LAST " + std::to_string(advice.forecast_means) +
                    " ASSESSMENT YEARS");
  return lines;
}

}  // namespace hake
