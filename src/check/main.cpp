// hakecast-check command line: one control file in, findings out, exit 0/1/2.
#include <cstdlib>
#include <iostream>
#include <string>

#include "check/check.hpp"

namespace {

// Turns the arguments into an Options value and one control file path, passes both to check_run,
// and prints what comes back. Findings go to standard output and the closing count to standard
// error, so the count stays out of piped findings. A refused argument leaves through bad_usage
// with status 2 before any check starts; after a check, the report itself supplies the exit
// status.
void usage(std::ostream& os) {
  os << "Usage: hakecast-check [--catch-tolerance PERCENT] [--discard-weights FILE]\n"
        "                      [--forecast-means N] path/to/run/CONTROL_FILE\n"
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
        "  --discard-weights FILE     also read the discard weight file the run will be given\n"
        "                             (relative to the control file's folder), as the program\n"
        "                             reads it\n"
        "  --forecast-means N         check that the run can take --forecast-means N\n"
        "  --help                     print this text and exit\n"
        "  --version                  print the version and exit\n"
        "\n"
        "Guide to every file: docs/guide.md in the hakecast sources.\n";
}

// Returns the status rather than exiting, so main can refuse an argument with a single return
// statement.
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
    // Answered as soon as the loop reaches it: arguments before it must already have been
    // accepted, and those after it are not looked at.
    if (arg == "--help") {
      usage(std::cout);
      return 0;
    }
    if (arg == "--version") {
      std::cout << "hakecast-check 1.0 (checks run folders of new-hakecast 3.00)\n";
      return 0;
    }
    // Options with a value, as "--name VALUE" or "--name=VALUE".
    std::string name = arg, value;
    const std::size_t eq = arg.find('=');
    // Only text that starts with "--" is split, and at its first '='. A path such as
    // "run=2/my.ctl" therefore stays a control file, and "--discard-weights=a=b.txt" yields the
    // value "a=b.txt".
    if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    } else if (arg == "--catch-tolerance" || arg == "--discard-weights" ||
               arg == "--forecast-means") {
      if (i + 1 >= argc) return bad_usage(arg + " needs a value");
      value = argv[++i];
    } else if (arg.rfind("--", 0) == 0) {
      return bad_usage("unknown option '" + arg + "'");
    } else if (!control.empty()) {
      return bad_usage("one control file at a time ('" + control + "' and '" + arg + "')");
    } else {
      control = arg;
      // A path carries no option name, so it must skip the dispatch below, which would refuse it
      // as an unknown option.
      continue;
    }
    if (name == "--catch-tolerance") {
      char* end = nullptr;
      const double pct = std::strtod(value.c_str(), &end);
      // The empty test is needed because strtod leaves `end` on the terminator of an empty string,
      // just as after a full parse. Writing the range as !(pct >= 0.0) turns away NaN along with
      // negative values, and "10%" fails on its trailing character.
      if (value.empty() || *end != '\0' || !(pct >= 0.0))
        return bad_usage("--catch-tolerance takes a percentage, not '" + value + "'");
      // Stored as a fraction: the argument 10 becomes 0.1.
      options.catch_tolerance = pct / 100.0;
    } else if (name == "--discard-weights") {
      if (value.empty()) return bad_usage("--discard-weights needs a file name");
      options.discard_weights = value;
    } else if (name == "--forecast-means") {
      char* end = nullptr;
      const long n = std::strtol(value.c_str(), &end, 10);
      // strtol clamps a number too large for a long, and the upper limit then refuses it; the same
      // limit keeps the cast to int below within range.
      if (value.empty() || *end != '\0' || n < 1 || n > 1000)
        return bad_usage("--forecast-means takes a whole number of years of at least 1, not '" +
                         value + "'");
      options.forecast_means = static_cast<int>(n);
    } else {
      return bad_usage("unknown option '" + arg + "'");
    }
  }
  if (control.empty()) return bad_usage("no control file given");

  const hake::check::Report report = hake::check::check_run(control, options);
  for (const auto& f : report.findings) std::cout << hake::check::format(f) << "\n";
  // Flushed before the count is written, so that on a shared terminal the findings appear ahead of
  // it.
  std::cout.flush();
  std::cerr << "hakecast-check: " << report.errors() << " error" << (report.errors() == 1 ? "" : "s")
            << ", " << report.warnings() << " warning" << (report.warnings() == 1 ? "" : "s");
  if (report.notes() > 0) std::cerr << ", " << report.notes() << " note" << (report.notes() == 1 ? "" : "s");
  std::cerr << "\n";
  return report.exit_status();
}
