// The input files' checks: each file read by the program's own reader, then the values that
// the readers take but that would mislead the projection (weights, ages, discards, catches).
#include "check/checker.hpp"

namespace hake::check::detail {

// Gives the zero-based position of a record in a file ordered by box, then fleet, then year. It
// must follow the order in which the readers record lines, or findings will point at the wrong
// record. Arguments that a file has no use for are ignored.
int Checker::record_index(InputFile f, int b, int g, int y) const {
  const Cntrl& c = ctx_.cntrl;
  const int years = c.year(2);
  int k = 0;
  switch (f) {
    case InputFile::Abundance:
    case InputFile::FishingMortality:
      return (b - 1) * years + (y - 1);
    case InputFile::Weights:
      // Weights have an extra fleet 0 for the spawning stock, hence the + 1. With 2 fleets in box
      // 1 and 10 years, box 2, fleet 1, year 3 is 30 + 10 + 2 = 42.
      for (int bb = 1; bb < b; ++bb) k += (c.n_gears(bb) + 1) * years;
      return k + g * years + (y - 1);
    case InputFile::Catches:
    case InputFile::Discards:
      // Fleets start at 1 here, so the same box 2, fleet 1, year 3 is 20 + 0 + 2 = 22.
      for (int bb = 1; bb < b; ++bb) k += c.n_gears(bb) * years;
      return k + (g - 1) * years + (y - 1);
    case InputFile::SelectivityModifiers:
      // One record per fleet and no years, so the fleets of the earlier boxes are simply counted.
      for (int bb = 1; bb < b; ++bb) k += c.n_gears(bb);
      return k + (g - 1);
    case InputFile::NaturalMortality:
    case InputFile::Transfer:
    case InputFile::SpawnerRecruit:
      return b - 1;
  }
  return 0;
}

// Returns 0, meaning no line is known, when nothing was recorded for the file or the reading
// stopped before this record. Callers can pass the result straight into a finding.
int Checker::record_line(InputFile f, int b, int g, int y) const {
  const auto it = record_lines_.find(f);
  if (it == record_lines_.end()) return 0;
  const int k = record_index(f, b, g, y);
  if (k < 0 || k >= static_cast<int>(it->second.size())) return 0;
  return it->second[static_cast<std::size_t>(k)];
}

// Transfer coefficients are wanted only for two boxes with sr_box at 0 or below; the other files
// are wanted in every run.
bool Checker::needed(InputFile f) const {
  const Cntrl& c = ctx_.cntrl;
  return f != InputFile::Transfer || (c.n_box == 2 && c.sr_box <= 0);
}

// Reads each needed file on its own, so that a failure in one is reported and the next is still
// read. It fills ok_ and record_lines_, which usable() and record_line() look up, so it has to run
// before the checks that call them.
void Checker::read_files() {
  // Recorded, the text readings keep each value as the file gives it, before any floor.
  ctx_.inputs.reuse_text = true;
  for (const FileInfo& info : kFiles) {
    // A skipped file gets no entry in ok_, and usable() then answers false for it.
    if (!needed(info.which)) continue;
    const FileSetting& setting = ctx_.cntrl.*info.setting;
    // A fresh list for each file; the positions from record_index() count from the file's first
    // record.
    std::vector<int> lines;
    ctx_.record_lines = &lines;
    try {
      read_input(ctx_, info.which, 1);
      // Reached only if the reader did not throw, so a partly read file stays unusable.
      ok_[info.which] = true;
    } catch (const Fatal& e) {
      reader_error(info, setting, e, lines);
    }
    ctx_.record_lines = nullptr;
    // Moved only now because reader_error() still needs the lines. After a failure the partial
    // list is kept.
    record_lines_[info.which] = std::move(lines);
    if (ok_[info.which] && file_kind(setting.kind) == FileKind::Binary) check_binary_size(info, setting);
  }
}

// Chooses where to report from what the exception carries: its own line if it has one, otherwise
// the wording of its message. The tests depend on the readers' texts, so a reworded message falls
// through to the last branch and is reported at the file's setting in the control file.
void Checker::reader_error(const FileInfo& info, const FileSetting& setting, const Fatal& e,
                  const std::vector<int>& lines) {
  const std::string msg = message_text(e);
  const int setting_line = file_group_line(info.group);
  if (e.line() > 0) {
    error(shown(e.file()), e.line(), msg);
  } else if (starts_with(msg, "Inputs in")) {
    // The last line recorded is the nearest known place to the record out of order; 0 if the
    // reader stopped before recording one.
    error(shown(setting), lines.empty() ? 0 : lines.back(),
          msg + ": records must come in the order box, " +
              (info.which == InputFile::Weights ? std::string("fleet from 0, ")
               : info.which == InputFile::Catches || info.which == InputFile::Discards ||
                       info.which == InputFile::SelectivityModifiers
                   ? std::string("fleet from 1, ")
                   : std::string()) +
              (info.which == InputFile::NaturalMortality || info.which == InputFile::Transfer ||
                       info.which == InputFile::SelectivityModifiers ||
                       info.which == InputFile::SpawnerRecruit
                   ? std::string("one record each")
                   : "year " + std::to_string(ctx_.cntrl.year(4)) + " to " +
                         std::to_string(calendar(ctx_.cntrl.year(2)))) +
              ", each with its identification fields and one value per age");
  } else if (contains(msg, "binary file")) {
    error(shown(setting), 0, msg);
  } else if (contains(msg, "cannot open input file")) {
    error(control_path_, setting_line,
          "the " + std::string(info.what) + " file " + shown(setting) +
              " named here cannot be opened; names are taken relative to the control file's "
              "folder");
  } else {
    error(control_path_, setting_line, msg);
    // A Discards setting of kind None also gets a note on how to write a file of zeros.
    if (info.which == InputFile::Discards && file_kind(setting.kind) == FileKind::None)
      note_no_discards(setting_line);
  }
}

// Compares the file's size with the records that the runs will need. Both findings can appear
// together: with records of 200 bytes, a file of 900 bytes holds 4 whole records and 100 bytes
// over, so 5 bootstrap runs, which need 6 records, give the error and the warning.
void Checker::check_binary_size(const FileInfo& info, const FileSetting& setting) {
  const Cntrl& c = ctx_.cntrl;
  // The spawner-recruit record has its own layout: 2 boxes and 20 years give 2 * 25 = 50 values,
  // or 200 bytes. The cast comes before the multiplication so that the product is formed in 64
  // bits.
  const std::int64_t values = info.which == InputFile::SpawnerRecruit
                                  ? static_cast<std::int64_t>(c.n_box) * (c.year(2) + 5)
                                  : results_record_values(c);
  const std::int64_t length = 4 * values;
  std::error_code ec;
  const auto size = static_cast<std::int64_t>(fs::file_size(ctx_.path(setting.name), ec));
  // Must stand before the division: a failed file_size() gives no real size, and a length of 0
  // would divide by zero.
  if (ec || length <= 0) return;
  const std::int64_t records = size / length;
  if (records < c.n_loops)
    error(shown(setting), 0,
          "holds " + std::to_string(records) + " records of " + std::to_string(length) +
              " bytes, but the control file asks for " + std::to_string(c.n_loops - 1) +
              " bootstrap runs, which need " + std::to_string(c.n_loops) +
              " (the deterministic assessment first, then one per replicate); lower the number "
              "of bootstrap runs or write the missing records");
  if (size % length != 0)
    warning(shown(setting), 0,
            std::to_string(size) + " bytes is not a whole number of records of " +
                std::to_string(length) +
                " bytes; check the years, ages and boxes of the control file against the file");
}

// Returns a reference into the control settings, looked up through the table's member pointer, so
// it follows later changes to them.
const FileSetting& Checker::setting_of(InputFile f) const {
  for (const FileInfo& info : kFiles)
    if (info.which == f) return ctx_.cntrl.*info.setting;
  return ctx_.cntrl.q_file;  // every input file is in the table
}

// The gate in front of the value checks: false for a file that was not read, that failed, or whose
// setting is of kind None. In those cases the arrays do not hold values from a file.
bool Checker::usable(InputFile f) const {
  const auto it = ok_.find(f);
  if (it == ok_.end() || !it->second) return false;
  return file_kind(setting_of(f).kind) != FileKind::None;
}

// Skipped for weight type 0, where weights come from growth curves. Three tallies keep three kinds
// of finding apart, so that each is reported once with a count.
void Checker::check_weights() {
  const Cntrl& c = ctx_.cntrl;
  const auto& w = ctx_.stats.w;
  if (!usable(InputFile::Weights) || c.weight_type == 0) return;
  const std::string file = shown(c.w_file);
  Tally impossible, folded, plus;
  for (int b = 1; b <= c.n_box; ++b)
    for (int g = 0; g <= c.n_gears(b); ++g)
      for (int y = 1; y <= c.year(2); ++y) {
        const Place p{file, record_line(InputFile::Weights, b, g, y), b, g, calendar(y)};
        // Limits the zero-weight note to one per record, so the tally counts records and not ages.
        bool noted = false;
        for (int a = c.age(1, b); a <= c.age(2, b); ++a) {
          const double v = w(b, g, a, y);
          // The spawning-stock weight of an age that does not spawn is not used.
          if (g == 0 && c.maturity(b, a) == 0.0) continue;
          // A zero spawning-stock weight is accepted if the box's maturity is 1 at every age. The
          // continue keeps it away from the bounds check below.
          if (v == 0.0 && g == 0 && folded_maturity(b)) {
            if (!noted)
              folded.add({file, p.line, Severity::Note,
                          "weight 0 at age " + std::to_string(a) + " (" + cell(p) +
                              ") with a maturity of 1 at every age in the control file: taken "
                              "as each year's maturity folded into the spawning-stock weights, "
                              "where 0 means that no fish of that age are mature"});
            noted = true;
            continue;
          }
          check_bounds(impossible, kWeight, p, a, v,
                       std::string("the program takes it as read into ") +
                           (g == 0 ? "the spawning stock" : "the fleet's yield"));
        }
        // Needs at least two ages, and a positive weight, since values at or below 0 are another
        // kind of fault. A weight of 0.8 at age 15 after 0.9 at age 14 is flagged; equal weights
        // pass.
        const int pa = c.age(2, b);
        if (pa > c.age(1, b) && w(b, g, pa, y) > 0.0 && w(b, g, pa, y) < w(b, g, pa - 1, y))
          plus.add({file, p.line, Severity::Warning,
                    "plus-group weight " + num(w(b, g, pa, y)) + " at age " + std::to_string(pa) +
                        " is below the weight " + num(w(b, g, pa - 1, y)) + " at age " +
                        std::to_string(pa - 1) + " (" + cell(p) +
                        "); the plus group holds that age and all older fish, so its mean "
                        "weight is normally the larger: check the ages of the columns"});
      }
  flush_values(impossible);
  flush(folded, "with a zero spawning-stock weight");
  flush(plus, "with the plus group lighter than the age before");
}

// Warns once per box, at the youngest age with a zero, because the break leaves the age loop. Only
// text files are looked at.
void Checker::check_natural_mortality_zero() {
  const Cntrl& c = ctx_.cntrl;
  if (!usable(InputFile::NaturalMortality) || file_kind(c.m_file.kind) != FileKind::Text) return;
  for (int b = 1; b <= c.n_box; ++b)
    for (int a = c.age(1, b); a <= c.age(2, b); ++a) {
      if (ctx_.stats.m(b, a) != 0.0) continue;
      warning(shown(c.m_file), record_line(InputFile::NaturalMortality, b, 0, 0),
              "natural mortality 0 at age " + std::to_string(a) + " of box " + std::to_string(b) +
                  ": no fish die of natural causes at that age; give M per year (0.2 is a "
                  "common value)");
      break;
    }
}

// Recomputes each catch at age from numbers, F and M and compares it with the catch read, summed
// over fleets. The four files must all be usable. However many cells differ, there is one warning,
// placed at the worst of them.
void Checker::check_catch_equation() {
  const Cntrl& c = ctx_.cntrl;
  if (!usable(InputFile::Catches) || !usable(InputFile::Abundance) ||
      !usable(InputFile::FishingMortality) || !usable(InputFile::NaturalMortality))
    return;
  const Statistics& st = ctx_.stats;
  const double tol = options_.catch_tolerance;
  int beyond = 0, cells = 0, impossible = 0;
  // Starts below any possible difference, so the first cell compared always sets the position.
  double worst = -1.0;
  int wb = 0, wa = 0, wy = 0;
  double wc = 0.0, wp = 0.0;
  for (int b = 1; b <= c.n_box; ++b)
    for (int y = 1; y <= c.year(2); ++y)
      for (int a = c.age(1, b); a <= c.age(2, b); ++a) {
        const double n = st.n(b, a, y), f = st.f(b, a, y), m = st.m(b, a), z = f + m;
        // Negative inputs are counted apart and left out, since the equation has no meaning for
        // them. The count is mentioned only if a warning is given.
        if (n < 0.0 || f < 0.0 || m < 0.0) {
          ++impossible;
          continue;
        }
        // With no fish or no fishing the expected catch is 0 and a relative difference cannot be
        // formed. A NaN also fails these tests and is passed over.
        if (!(n > 0.0 && f > 0.0 && z > 0.0)) continue;
        // With N = 1000, F = 0.3 and M = 0.2, Z is 0.5 and the catch 1000 * 0.6 * 0.3935 = 236. A
        // catch of 200 in the file is then about 15% off.
        const double expected = n * f / z * (1.0 - std::exp(-z));
        const double observed = st.c(b, a, y);
        // Tested again because the product can still underflow to 0.
        if (!(expected > 0.0) || !std::isfinite(observed)) continue;
        ++cells;
        const double rel = std::fabs(observed - expected) / expected;
        if (rel > tol) ++beyond;
        if (rel > worst) {
          worst = rel;
          wb = b, wa = a, wy = y, wc = observed, wp = expected;
        }
      }
  if (beyond == 0) return;
  // The observed catch covers all fleets, so the line given is that of fleet 1's record for the
  // worst box and year.
  warning(shown(c.c_file), record_line(InputFile::Catches, wb, 1, wy),
          "catch at age differs from the catch equation (numbers, F and M of the other files) "
          "by more than " + num(tol * 100.0) + "% in " + std::to_string(beyond) + " of " +
              std::to_string(cells) + " cells; the largest difference is at age " +
              std::to_string(wa) + " of box " + std::to_string(wb) + " in " +
              std::to_string(calendar(wy)) + ": catch " + num(wc) + " (all fleets), equation " +
              num(wp) + ". Check that catches, numbers and F come from the same assessment, "
              "in the same units (numbers, not weight) and for the same ages" +
              (impossible > 0 ? " (left out: " + plural(impossible, "cell") +
                                    " with a negative number, F or M, reported above)"
                              : std::string()));
}

// Looks for fleets without a real catch in the selectivity years. A first year below 1 means that
// no such range was given, and there is nothing to check.
void Checker::check_selectivity_catches() {
  const Cntrl& c = ctx_.cntrl;
  if (!usable(InputFile::Catches) || c.sel_type(1) < 1) return;
  // The end is cut to the last assessment year, beyond which there are no catches: 18 to 25 with
  // 20 years becomes 18 to 20.
  const int y1 = c.sel_type(1), y2 = std::min(c.sel_type(2), c.year(2));
  if (y2 < y1) return;
  for (int b = 1; b <= c.n_box; ++b)
    for (int g = 1; g <= c.n_gears(b); ++g) {
      // Compared with the fill value and not with 0, because the reader has already replaced zero
      // catches by it; a test against 0 would take every fleet as fishing.
      bool caught = false;
      for (int y = y1; y <= y2 && !caught; ++y)
        for (int a = c.age(1, b); a <= c.age(2, b); ++a)
          if (ctx_.stats.cp(b, g, a, y) > kCatchFill) caught = true;
      if (caught) continue;
      warning(shown(c.c_file), record_line(InputFile::Catches, b, g, y1),
              "fleet " + std::to_string(g) + " of box " + std::to_string(b) +
                  " has no catch in the selectivity years " + std::to_string(calendar(y1)) + "-" +
                  std::to_string(calendar(y2)) +
                  " (zero catches are read as 0.1 fish): its selectivity and current F come "
                  "from nothing; choose selectivity years in which it fished");
    }
}

// Counts the years available to a fit, which is made only for a code above 0.
void Checker::check_spawner_recruit() {
  const Cntrl& c = ctx_.cntrl;
  if (!usable(InputFile::SpawnerRecruit)) return;
  const double code = ctx_.stats.sr(1, 1);
  if (!(code > 0.0)) return;  // parameters used as they stand
  // Both end years count, so a range from 3 to 3 is one year and too short for a fit.
  const int n_ssb = c.ssb_year(2) - c.ssb_year(1) + 1;
  if (c.n_rec < 2 || n_ssb < 2)
    error(control_path_, group_line(13),
          "the spawner-recruit parameters are fitted (code " + num(code) + " in " +
              shown(c.r_file) + ") from " + plural(std::min(c.n_rec, n_ssb), "year") +
              "; a fit needs at least two recruitment and spawning-stock years: widen the years "
              "here or give the parameters with a code of 0 or below");
}

}  // namespace hake::check::detail
