// hakecast-check command line: one control file in, findings out, exit 0/1/2.
#include <cstdlib>
#include <iostream>
#include <string>

#include "check/check.hpp"

namespace {

void usage(std::ostream& os) {
  os << "Usage: hakecast-check [--catch-tolerance PERCENT] path/to/run/CONTROL_FILE\n"
        "\n"
        "Reads the control file and every file it names (relative to the control file's\n"
        "folder) with new-hakecast's own readers, and prints one finding a line:\n"
        "  FILE:LINE: error: message     the run would stop, misread the file, or take a\n"
        "                                value that no input can hold\n"
        "  FILE:LINE: warning: message   the run goes on, but probably not as meant\n"
        "  FILE:LINE: note: message      what is taken to be meant, or how to mend an error\n"
        "Nothing is written. Exit status: 0 no error (warnings and notes allowed), 1 an\n"
        "error was found, 2 the control file cannot be read or the command line is wrong.\n"
        "\n"
        "  --catch-tolerance PERCENT  largest difference between the catch at age and the\n"
        "                             catch equation before a warning (default 10)\n"
        "  --help                     print this text and exit\n"
        "  --version                  print the version and exit\n"
        "\n"
        "Guide to every file: docs/guide.md in the hakecast sources.\n";
}

int bad_usage(const std::string& what) {
  std::cerr << "hakecast-check: " << what << "\n";
  usage(std::cerr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  hake::check::Options options;
  std::string control;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      usage(std::cout);
      return 0;
    }
    if (arg == "--version") {
      std::cout << "hakecast-check 1.0 (checks run folders of new-hakecast 3.00)\n";
      return 0;
    }
    std::string value;
    if (arg == "--catch-tolerance") {
      if (i + 1 >= argc) return bad_usage("--catch-tolerance needs a value");
      value = argv[++i];
    } else if (arg.rfind("--catch-tolerance=", 0) == 0) {
      value = arg.substr(18);
    } else if (arg.rfind("--", 0) == 0) {
      return bad_usage("unknown option '" + arg + "'");
    } else if (!control.empty()) {
      return bad_usage("one control file at a time ('" + control + "' and '" + arg + "')");
    } else {
      control = arg;
      continue;
    }
    char* end = nullptr;
    const double pct = std::strtod(value.c_str(), &end);
    if (value.empty() || *end != '\0' || !(pct >= 0.0))
      return bad_usage("--catch-tolerance takes a percentage, not '" + value + "'");
    options.catch_tolerance = pct / 100.0;
  }
  if (control.empty()) return bad_usage("no control file given");

  const hake::check::Report report = hake::check::check_run(control, options);
  for (const auto& f : report.findings) std::cout << hake::check::format(f) << "\n";
  std::cout.flush();
  std::cerr << "hakecast-check: " << report.errors() << " error" << (report.errors() == 1 ? "" : "s")
            << ", " << report.warnings() << " warning" << (report.warnings() == 1 ? "" : "s");
  if (report.notes() > 0) std::cerr << ", " << report.notes() << " note" << (report.notes() == 1 ? "" : "s");
  std::cerr << "\n";
  return report.exit_status();
}
