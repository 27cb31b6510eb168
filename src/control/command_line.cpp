// Usage and release of the program for `--help` and `--version`, and the ages of `--fbar`.
#include "control/command_line.hpp"

#include <charconv>
#include <string>
#include <string_view>

#include "release/release.hpp"
#include "support/fatal.hpp"

namespace hake {

namespace {

const char* program_name() { return kRelease201 ? "hakecast" : "new-hakecast"; }
const char* release_line() {
  return kRelease201 ? "hakecast 2.01 (October 15, 2002)" : "new-hakecast 3.00 (September 1, 2010)";
}

void usage(std::ostream& os) {
  const std::string p = program_name();
  os << "Usage: " << p << " [--help | --version]\n"
     << "       " << p << " [--fbar A1-A2]\n"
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
     << "  --help        print this text and exit\n"
     << "  --version     print the release and exit\n";
}

// A whole non-negative integer, digits only.
bool whole_age(std::string_view text, int& age) {
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), age);
  return ec == std::errc() && end == text.data() + text.size() && age >= 0;
}

// "A1-A2" with A1 <= A2.
bool parse_ages(std::string_view text, FbarAges& fbar) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) return false;
  int first = 0, last = 0;
  if (!whole_age(text.substr(0, dash), first) || !whole_age(text.substr(dash + 1), last) ||
      first > last)
    return false;
  fbar = FbarAges{true, first, last};
  return true;
}

int refuse(std::ostream& err, const std::string& message) {
  err << program_name() << ": " << message << "\n";
  usage(err);
  return 2;
}

}  // namespace

int command_line(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                 FbarAges& fbar) {
  if (argc <= 1) return -1;
  const std::string first = argv[1];
  if (argc == 2 && first == "--help") {
    usage(out);
    return 0;
  }
  if (argc == 2 && first == "--version") {
    out << release_line() << "\n";
    return 0;
  }
  FbarAges asked;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string value;
    if (arg == "--fbar") {
      if (i + 1 >= argc) return refuse(err, "--fbar needs the ages A1-A2 (for example --fbar 2-6)");
      value = argv[++i];
    } else if (arg.rfind("--fbar=", 0) == 0) {
      value = arg.substr(7);
    } else {
      return refuse(err, "unknown argument '" + arg + "'");
    }
    if (asked.on) return refuse(err, "--fbar is given twice");
    if (!parse_ages(value, asked))
      return refuse(err, "--fbar needs two whole ages A1-A2 with A1 <= A2 (for example "
                         "--fbar 2-6), not '" + value + "'");
  }
  fbar = asked;
  return -1;
}

std::string fbar_line(const FbarAges& fbar) {
  return "FBAR AGES " + std::to_string(fbar.first) + " TO " + std::to_string(fbar.last);
}

void check_fbar_ages(const Cntrl& cntrl, const FbarAges& fbar) {
  if (!fbar.on) return;
  for (int b = 1; b <= cntrl.n_box; ++b) {
    const int young = cntrl.age(1, b), old = cntrl.age(2, b);
    if (fbar.first < young || fbar.last > old)
      throw Fatal({"ERROR: The Fbar ages " + std::to_string(fbar.first) + "-" +
                   std::to_string(fbar.last) + " are not all ages of box " + std::to_string(b) +
                   ", which has ages " + std::to_string(young) + " to " + std::to_string(old)});
  }
}

}  // namespace hake
