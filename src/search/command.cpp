// One reading of the command line and one way to stop for every tool that drives the program,
// so that they take their options and report their errors alike.
#include "search/command.hpp"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <ostream>

#include "report/settings.hpp"
#include "support/fatal.hpp"

namespace fs = std::filesystem;

namespace hake::search {

namespace {

// Reads and checks what the user typed for the tools that drive the program, and turns failures
// into messages and exit codes. command_words splits the arguments into typed words, and the other
// checks test single values against the run folder. A value that does not fit ends in bad, which
// throws a Fatal, so the checks return only on success. pass_advice_args adds accepted advice
// options to the program's start arguments. A tool's work is meant to run inside run_guarded,
// which catches these exceptions, prints them and returns the status.
[[noreturn]] void bad(const std::string& text) { throw Fatal({"ERROR: " + text}, 2); }

const char* signal_name(int sig) {
  switch (sig) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    default: return "a stop signal";
  }
}

}  // namespace

std::vector<Word> command_words(const std::vector<std::string>& args,
                                const std::function<bool(const std::string&)>& takes_value) {
  std::vector<Word> words;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      words.push_back({Word::Kind::Help, arg, ""});
    } else if (arg == "--version") {
      words.push_back({Word::Kind::Version, arg, ""});
    } else if (arg == "--keep-work") {
      // These flags are matched first because they take no value and must not consume the next
      // argument.
      words.push_back({Word::Kind::KeepWork, arg, ""});
    } else if (arg.rfind("--", 0) != 0) {
      // Whatever does not begin with two dashes is a path, including a word with a single dash
      // other than -h.
      words.push_back({Word::Kind::Path, arg, ""});
    } else if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
      // The split is at the first '=', so a value may contain more of them, and it may be empty.
      // takes_value is not asked in this form, so the caller has to reject unknown names itself.
      words.push_back({Word::Kind::Option, arg.substr(0, eq), arg.substr(eq + 1)});
    } else {
      if (!takes_value(arg)) bad("unknown option '" + arg + "' (see --help)");
      if (i + 1 >= args.size()) bad(arg + " needs a value");
      // The next argument is taken as the value even if it begins with dashes, and the index skips
      // it. "--ci 90" and "--ci=90" give the same word.
      words.push_back({Word::Kind::Option, arg, args[i + 1]});
      ++i;
    }
  }
  return words;
}

void check_fleet(const RunFolder& run, int box, int fleet) {
  // The box is checked before the fleet because its number indexes the gears array below.
  if (box < 1 || box > run.n_box)
    bad("--box " + std::to_string(box) + ": the run has " + std::to_string(run.n_box) + " box" +
        (run.n_box == 1 ? "" : "es"));
  const int gears = run.gears[static_cast<std::size_t>(box - 1)];
  if (fleet < 1 || fleet > gears)
    bad("--fleet " + std::to_string(fleet) + ": box " + std::to_string(box) + " has " + std::to_string(gears) +
        " fleet" + (gears == 1 ? "" : "s"));
}

void check_fbar_ages(const RunFolder& run, int first, int last) {
  report::check_fbar_ages(first, last, run.n_box, run.first_age, run.last_age);
}

// Accepts a fraction or a percentage: "0.05" and "5%" both give 0.05.
double probability(const std::string& option, const std::string& text) {
  const bool pct = !text.empty() && text.back() == '%';
  const std::string number = pct ? text.substr(0, text.size() - 1) : text;
  char* end = nullptr;
  double v = std::strtod(number.c_str(), &end);
  // strtod stops at the first character it cannot use, so anything left over, as in "0.5x", is
  // refused. It also reads "inf" and "nan", which the finite test refuses.
  if (number.empty() || *end != '\0' || !std::isfinite(v)) bad(option + " takes a number, not '" + text + "'");
  if (pct) v /= 100.0;
  // The range is tested after the division, so 100% passes while a plain 5 does not.
  if (!(v >= 0.0 && v <= 1.0)) bad(option + " is a probability between 0 and 1 (or 0% and 100%), not '" + text + "'");
  return v;
}

std::string program_path(const std::string& name, const std::string& own_dir, const std::string& tool) {
  // An empty result means nothing was found. The message then depends on the name: one with a
  // slash is a path of its own, any other is reported as missing beside the tool and on PATH.
  const std::string program = find_program(name, own_dir);
  if (program.empty())
    bad("cannot find the program " + name +
        (name.find('/') != std::string::npos ? " (no such executable file)" : " beside " + tool + " or on PATH") +
        "; give --program FILE");
  return program;
}

std::string output_folder(const std::string& out, const RunFolder& run, const std::string& default_name) {
  const std::string dir = out.empty() ? (fs::path(run.dir) / default_name).string() : out;
  std::error_code ec;
  // Comparing the folders themselves, not their spelling, also catches a link or a relative path
  // that leads to the run folder.
  if (fs::exists(dir, ec) && fs::equivalent(dir, run.dir, ec))
    bad("--out " + dir + " is the run folder itself; the run's own files are kept untouched");
  // The folders tried here go again: the output set creates them when it is written, so that a
  // tool that stops on the way leaves no empty folder behind.
  fs::path first_new;
  // Walks up until something exists and remembers the topmost missing folder. For a/b/c with only
  // a present, first_new ends as a/b. symlink_status does not follow links, so a dangling link
  // counts as existing and is never marked for removal.
  for (fs::path p = fs::path(dir).lexically_normal(); !p.empty() && p != p.parent_path(); p = p.parent_path()) {
    if (fs::symlink_status(p, ec).type() != fs::file_type::not_found) break;
    first_new = p;
  }
  // The destructor runs on return and on each throw below, so it must be set up before the folders
  // are created. If nothing was missing the path is empty and an existing folder is left alone.
  // The error_code overload keeps the destructor from throwing.
  struct Undo {
    const fs::path& p;
    ~Undo() {
      std::error_code e;
      if (!p.empty()) fs::remove_all(p, e);
    }
  } undo{first_new};
  fs::create_directories(dir, ec);
  if (ec) bad("--out " + dir + ": cannot create the folder: " + ec.message());
  if (!fs::is_directory(dir, ec)) bad("--out " + dir + " is not a folder");
  // Creating files in a folder takes both write and search permission.
  if (::access(dir.c_str(), W_OK | X_OK) != 0) bad("--out " + dir + " cannot be written: " + std::strerror(errno));
  return dir;
}

// These names must match the ones read_advice_option handles, because that method reads any name
// other than --discard-weights as --forecast-means.
bool advice_option(const std::string& option) {
  return option == "--discard-weights" || option == "--forecast-means";
}

void read_advice_option(const std::string& option, const std::string& value, AdviceArgs& a) {
  if (option == "--discard-weights") {
    if (value.empty()) bad("--discard-weights needs a file name");
    a.discard_weights = value;
    return;
  }
  char* end = nullptr;
  const long n = std::strtol(value.c_str(), &end, 10);
  // strtol would accept leading blanks and a sign, so only digits are let through. The upper limit
  // also catches overflow, where strtol returns the largest long, and keeps the cast to int in
  // range.
  if (value.empty() || *end != '\0' || value.find_first_not_of("0123456789") != std::string::npos || n < 1 ||
      n > 1000000)
    bad("--forecast-means needs a whole number of years of at least 1, not '" + value + "'");
  a.forecast_means = static_cast<int>(n);
}

void pass_advice_args(const RunFolder& run, const AdviceArgs& a, ProgramStart& start) {
  if (!a.discard_weights.empty()) {
    // Joining with an absolute path yields that path alone, so both relative and absolute names
    // are handled here.
    const fs::path file = fs::path(run.dir) / a.discard_weights;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
      bad("--discard-weights " + a.discard_weights + ": no such file" +
          (fs::path(a.discard_weights).is_absolute() ? std::string() : " in the run folder " + run.dir));
    // The program opens it from the scratch copy: a file of the run folder goes with the copy.
    const bool inside = inside_folder(a.discard_weights);
    if (inside) start.files.push_back(a.discard_weights);
    // A file inside the run folder keeps its relative name, which holds in the copy too; any other
    // is passed as an absolute path, which does not depend on the working folder.
    start.args.insert(start.args.end(),
                      {"--discard-weights", inside ? a.discard_weights : fs::absolute(file).lexically_normal().string()});
  }
  // Zero means the option was not given, as read_advice_option accepts nothing below 1.
  if (a.forecast_means > 0) {
    if (a.forecast_means > run.last_assessment)
      bad("--forecast-means " + std::to_string(a.forecast_means) + " asks for more years than the " +
          std::to_string(run.last_assessment) + " assessment years of the run");
    start.args.insert(start.args.end(), {"--forecast-means", std::to_string(a.forecast_means)});
  }
}

std::string program_line(const std::string& program, const ProgramStart& start) {
  std::string line = program;
  for (const std::string& a : start.args) line += " " + a;
  return line;
}

// Goes through all findings before it stops, so the user sees every refusal at once. Warnings are
// returned only when nothing was refused.
std::vector<std::string> unit_check(const report::RunData& first_run,
                                    const std::vector<report::GivenLevel>& levels, const report::Units& units) {
  std::vector<std::string> refused, warnings;
  for (const report::UnitFinding& f : report::check_units(first_run, levels, units)) {
    if (!f.refuse) {
      warnings.push_back(f.line());
      continue;
    }
    // Only the first line carries the "ERROR: " prefix, which run_guarded strips again before it
    // adds its own.
    refused.push_back((refused.empty() ? "ERROR: " : "") + f.text);
    if (!f.fix.empty()) refused.push_back("  " + f.fix);
  }
  if (!refused.empty()) {
    refused.push_back("Checked on the tables of program run 1 before any other; nothing was written.");
    throw Fatal(refused, 2);
  }
  return warnings;
}

int run_guarded(const std::string& tool, std::ostream& out, std::ostream& err, const std::function<int()>& body) {
  try {
    return body();
  } catch (const Interrupted& i) {
    // Cleaned up by now; the terminal may be gone, so a write to it must fail, not kill.
    std::signal(SIGPIPE, SIG_IGN);
    out.flush();
    err << tool << ": stopped by signal " << i.signal << " (" << signal_name(i.signal)
        << "); the program run under way was ended and the scratch folder removed (kept with --keep-work)\n";
    err.flush();
    // Follows the shell convention for a process ended by a signal: SIGINT is 2, so the status is
    // 130.
    return 128 + i.signal;
  } catch (const Fatal& e) {
    // Normal output is flushed first so that it comes before the error message.
    out.flush();
    const std::vector<std::string>& lines = e.lines();
    std::string first = lines.empty() ? "stopped" : lines.front();
    if (first.rfind("ERROR: ", 0) == 0) first = first.substr(7);
    // With a file the message reads like "name:12: error: text", and the line number is left out
    // unless it is above zero. Without a file the tool's name leads.
    if (!e.file().empty())
      err << e.file() << (e.line() > 0 ? ":" + std::to_string(e.line()) : std::string()) << ": error: " << first << "\n";
    else
      err << tool << ": error: " << first << "\n";
    for (std::size_t i = 1; i < lines.size(); ++i) err << lines[i] << "\n";
    // The status is 2 here, whatever status the Fatal was thrown with.
    return 2;
  } catch (const std::exception& e) {
    err << tool << ": error: " << e.what() << "\n";
    return 2;
  }
}

}  // namespace hake::search
