// hakecast-check: reads a run folder the way new-hakecast would, with the program's own readers,
// and lists what the program would refuse or silently misread, one finding a line.
#pragma once

#include <string>
#include <vector>

namespace hake::check {

// A note explains something the checker takes to be meant; it changes no exit status.
enum class Severity { Note, Warning, Error };

// One finding; line 0 when the file is binary or no line applies.
struct Finding {
  std::string file;
  int line = 0;
  Severity severity = Severity::Error;
  std::string message;
};

struct Options {
  // Largest relative difference between the catch at age and the catch that the numbers, F and M
  // give by the catch equation before a warning.
  double catch_tolerance = 0.10;
  // The programs' advice inputs the run will be started with: a discard weight file (relative
  // to the control file's folder; "" = none) and the years of the forecast means (0 = none).
  std::string discard_weights;
  int forecast_means = 0;
};

struct Report {
  std::vector<Finding> findings;
  bool unreadable = false;  // the control file itself could not be read
  int errors() const;
  int warnings() const;
  int notes() const;
  // 0 no error (warnings allowed), 1 an error found, 2 the control file could not be read.
  int exit_status() const;
};

// Checks the run whose control file is at `control_path`; every file it names is taken
// relative to the control file's folder. Never throws.
Report check_run(const std::string& control_path, const Options& options = {});

// "FILE:LINE: error: message", or "FILE: warning: message" without a line ("note" likewise).
std::string format(const Finding& f);

}  // namespace hake::check
