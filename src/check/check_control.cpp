// The control file's checks: read by the program's own control phase, then the settings it takes
// without comment but that would break the run or its meaning.
#include "check/checker.hpp"

namespace hake::check::detail {

// Lets the program's own control() read the file and turns a Fatal it throws into a finding. The
// result says whether the settings can be relied on: true after a full reading, and also when the
// error came once the last group had been read.
bool Checker::read_control() {
  const Cntrl& c = ctx_.cntrl;
  std::error_code ec;
  std::ifstream probe(control_path_);
  // The directory test is needed because on some platforms opening a directory as a stream
  // succeeds.
  if (fs::is_directory(control_path_, ec) || !probe.is_open()) {
    error(control_path_, 0, "cannot open the control file");
    report_.unreadable = true;
    return false;
  }
  const std::string name = fs::path(control_path_).filename().string();
  if (static_cast<int>(name.size()) > kNameChars) {
    error(control_path_, 0,
          "the program keeps the first " + std::to_string(kNameChars) +
              " characters of a control-file name and would not find this file; give it a "
              "shorter name");
    return false;
  }
  // The console answers: the control-file name, then ENTER for the sex-specific notice.
  const char q = name.find('\'') == std::string::npos ? '\'' : '"';
  // The name goes in quotes, and the mark is chosen so that one inside the name does not end it:
  // cod's.ctl is wrapped in double quotes. The second line break is the bare ENTER.
  in_.str(std::string(1, q) + name + q + "\n\n");
  ctx_.record_lines = &control_lines_;
  bool complete = false;
  try {
    control(ctx_);
    complete = true;
  } catch (const Fatal& e) {
    const std::string msg = message_text(e);
    // The range tests stand first so that group_count() is evaluated only with a valid number of
    // boxes and fleets.
    const bool all_read = (c.n_box == 1 || c.n_box == 2) && c.n_gears(1) >= 0 &&
                          c.n_gears(1) <= kMaxFleets && c.n_gears(2) >= 0 &&
                          c.n_gears(2) <= kMaxFleets &&
                          static_cast<int>(control_lines_.size()) == group_count();
    if (contains(msg, "End of file reached before all required inputs")) {
      error(control_path_, count_lines(control_path_),
            msg + " The control file ends after " +
                plural(static_cast<int>(control_lines_.size()), "group") +
                "; compare it group by group with the guide");
    } else {
      // An exception without a line of its own gets one worked out from its message.
      error(control_path_, e.line() > 0 ? e.line() : control_error_line(msg), msg);
    }
    // A check after the last group still leaves every setting read: go on with the files.
    complete = all_read;
  }
  ctx_.record_lines = nullptr;
  return complete;
}

// Returns false only for faults in the years or the number of runs. The other findings, errors
// included, leave the result true.
bool Checker::check_settings() {
  const Cntrl& c = ctx_.cntrl;
  const std::string& ctl = control_path_;
  bool sizes_ok = true;
  // Years are held as positions with the first assessment year as 1, so a last year one before the
  // first is stored as 0.
  if (c.year(2) < 1) {
    error(ctl, group_line(10), "the last assessment year is before the first; give first year, "
                               "last assessment year and last projection year in that order");
    sizes_ok = false;
  }
  if (c.year(3) < c.year(2)) {
    error(ctl, group_line(10), "the last projection year is before the last assessment year");
    sizes_ok = false;
  }
  // n_loops counts the deterministic run too: 0 bootstrap runs are stored as 1, which is why the
  // message subtracts 1 to show the number written.
  if (c.n_loops < 1) {
    error(ctl, group_line(2), "the number of bootstrap runs is " + std::to_string(c.n_loops - 1) +
                                  "; give 0 for the deterministic run alone");
    sizes_ok = false;
  }
  // Written as a negated range so that a NaN, which fails both comparisons, is warned about as
  // well.
  if (!(c.ci > 0.0 && c.ci < 100.0))
    warning(ctl, group_line(3), "confidence level " + num(c.ci) +
                                    " is not a percentage between 0 and 100 (80 gives the "
                                    "10th to 90th percentiles)");
  if (c.rec_year(2) < c.rec_year(1))
    error(ctl, group_line(13), "the first recruitment year is after the last");
  if (c.ssb_year(2) < c.ssb_year(1))
    error(ctl, group_line(13), "the first spawning-stock year is after the last");
  // One tally serves all boxes, so many bad maturities give a single finding with a count.
  Tally maturity;
  for (int b = 1; b <= c.n_box; ++b) {
    const Place p{ctl, group_line(box_group(b, 2)), b};
    for (int a = c.age(1, b); a <= c.age(2, b); ++a)
      check_bounds(maturity, kMaturity, p, a, c.maturity(b, a),
                   "the program takes it as read into the spawning stock");
  }
  flush_values(maturity);
  return sizes_ok;
}

// These codes stop nothing: the program falls back on one meaning for a code it does not know.
// Hence warnings that name the meaning taken, and no return value.
void Checker::check_coded_settings() {
  const Cntrl& c = ctx_.cntrl;
  const std::string& ctl = control_path_;
  auto unusual = [&](int group, const std::string& what, int value, const std::string& meaning) {
    warning(ctl, group_line(group), what + " " + std::to_string(value) + " is unusual; the " +
                                        "program takes it as " + meaning);
  };
  // One box stores 1, a sex-specific run 1 too: only two areas keep the value written.
  if (c.n_box == 2 && c.sr_box == 0 && c.model_type != 1 && c.model_type != 2)
    unusual(0, "model type", c.model_type, "overlap (2); 1 is diffusion, 3 a sex-specific run");
  // A weight type of 3, for example, is run as 2, so the weight file is used.
  if (c.weight_type < 0 || c.weight_type > 2)
    unusual(9, "weight type", c.weight_type,
            "2 (weights from the weight file); 0 is growth curves, 1 the weight file with the "
            "plus group on its curve");
  if (c.errortype < 0 || c.errortype > 2)
    unusual(14, "recruitment error type", c.errortype,
            "additive (0 or 2); 1 is lognormal");
}

}  // namespace hake::check::detail
