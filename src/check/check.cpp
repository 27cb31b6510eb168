// The checks of hakecast-check. Every file is read by the program's own readers (control file,
// input files, scenario blocks); the readers stop at a file's first error, so each file gives at
// most one reader error, and the value checks then run on every file that could be read.
#include "check/check.hpp"

#include "check/checker.hpp"

namespace hake::check {

namespace detail {

std::string num(double v) {
  std::ostringstream os;
  os.precision(6);
  os << v;
  return os.str();
}

// From the benchmark record, so a new benchmark shows here too.
std::string benchmark_entries() {
  std::vector<double> entries{kCodeCurrentF / 100.0};
  for (const BenchFieldDef& f : kBenchRecord)
    if (f.code != 0.0) entries.push_back(f.code / 100.0);
  std::sort(entries.begin(), entries.end());
  std::string out;
  for (double e : entries) out += (out.empty() ? "" : ", ") + num(e);
  return out;
}

std::string plural(int n, const std::string& word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

std::string message_text(const Fatal& e) {
  std::string out;
  for (const std::string& raw : e.lines()) {
    std::string l = raw;
    if (l.rfind("ERROR: ", 0) == 0) l = l.substr(7);
    const std::size_t s = l.find_first_not_of(' ');
    if (s == std::string::npos) continue;
    if (!out.empty()) out += ' ';
    out += l.substr(s);
  }
  return out.empty() ? std::string("the program stops here") : out;
}

void Checker::run_checks() {
  if (!read_control()) return;
  const bool sizes_ok = check_settings();
  check_coded_settings();
  if (!sizes_ok) return;
  allocation(ctx_.cntrl, ctx_.stats);
  read_files();
  check_values();
  check_weights();
  check_catch_equation();
  check_selectivity_catches();
  check_natural_mortality_zero();
  check_spawner_recruit();
  check_advice_inputs();
  check_scenarios();
}

}  // namespace detail

using detail::Checker;

int Report::errors() const {
  int n = 0;
  for (const Finding& f : findings) n += f.severity == Severity::Error;
  return n;
}

int Report::warnings() const {
  int n = 0;
  for (const Finding& f : findings) n += f.severity == Severity::Warning;
  return n;
}

int Report::notes() const {
  int n = 0;
  for (const Finding& f : findings) n += f.severity == Severity::Note;
  return n;
}

int Report::exit_status() const {
  if (unreadable) return 2;
  return errors() > 0 ? 1 : 0;
}

Report check_run(const std::string& control_path, const Options& options) {
  Checker checker(control_path, options);
  return checker.run();
}

std::string format(const Finding& f) {
  std::string s = f.file;
  if (f.line > 0) s += ":" + std::to_string(f.line);
  s += f.severity == Severity::Error     ? ": error: "
       : f.severity == Severity::Warning ? ": warning: "
                                         : ": note: ";
  return s + f.message;
}

}  // namespace hake::check
