// Usage and release of the program for `--help` and `--version`.
#include "control/command_line.hpp"

#include <string>

#include "release/release.hpp"

namespace hake {

namespace {

const char* program_name() { return kRelease201 ? "hakecast" : "new-hakecast"; }
const char* release_line() {
  return kRelease201 ? "hakecast 2.01 (October 15, 2002)" : "new-hakecast 3.00 (September 1, 2010)";
}

void usage(std::ostream& os) {
  const std::string p = program_name();
  os << "Usage: " << p << " [--help | --version]\n"
     << "\n"
     << "Projects one or two stocks from an assessment under the scenarios of a scenario file.\n"
     << (kRelease201
             ? "Start it with no arguments in the folder that holds the control file (proj.ctl)\n"
               "and the files it names. It asks a few questions on the console, so the answers\n"
               "can be piped in:\n"
             : "Start it with no arguments in the folder that holds the control file and the\n"
               "files it names. It asks for the control file's name and a few questions on the\n"
               "console, so the answers can be piped in:\n")
     << "\n"
     << "    cd my-run && " << p << " < answers.txt\n"
     << "\n"
     << "Check a run folder first with: hakecast-check my-run/CONTROL_FILE\n"
     << "Guide to every file: docs/guide.md in the hakecast sources.\n"
     << "\n"
     << "  --help     print this text and exit\n"
     << "  --version  print the release and exit\n";
}

}  // namespace

int command_line(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  if (argc <= 1) return -1;
  const std::string arg = argv[1];
  if (argc == 2 && arg == "--help") {
    usage(out);
    return 0;
  }
  if (argc == 2 && arg == "--version") {
    out << release_line() << "\n";
    return 0;
  }
  err << program_name() << ": unknown argument '" << arg << "'\n";
  usage(err);
  return 2;
}

}  // namespace hake
