// The values no input can hold (negative numbers, F, catches or M, fractions outside 0-1), held
// against their bounds in one place so that every such error reads alike and says what the
// program would do with the value, since its readers take these values without a word.
#include "check/checker.hpp"

namespace hake::check::detail {

namespace {

// A NaN fails each of these comparisons and so counts as out of bounds. A caller that accepts NaN
// has to filter it out first, as check_binary_values() does.
bool within(Bound bound, double v) {
  switch (bound) {
    case Bound::NotNegative:
      return v >= 0.0;
    case Bound::Positive:
      return v > 0.0;
    case Bound::Fraction:
      return v >= 0.0 && v <= 1.0;
  }
  return true;
}

// Meant for values that within() has refused. Under the Positive bound, -1 is called negative and
// 0 not above 0.
const char* what_is_wrong(Bound bound, double v) {
  if (bound == Bound::Fraction) return "outside 0-1";
  return v < 0.0 ? "negative" : "not above 0";
}

}  // namespace

// Parts that do not apply are left out: record and year when 0, fleet when below 0. Fleet 0 is
// printed, since it is the spawning stock in the weight file. A full text reads "record 3, box 1,
// fleet 2, year 1995".
std::string cell(const Place& p) {
  std::string s = p.record > 0 ? "record " + std::to_string(p.record) + ", " : std::string();
  s += "box " + std::to_string(p.box);
  if (p.fleet >= 0) s += ", fleet " + std::to_string(p.fleet);
  if (p.year > 0) s += ", year " + std::to_string(p.year);
  return s;
}

// Puts a refused value in the tally and not in the report, so nothing is seen until the caller
// flushes it.
void Checker::check_bounds(Tally& t, const Quantity& q, const Place& p, int age, double v,
                    const std::string& program) {
  if (within(q.bound, v)) return;
  t.add({p.file, p.line, Severity::Error,
         std::string(q.name) + " " + num(v) + " at age " + std::to_string(age) + " (" + cell(p) +
             ") is " + what_is_wrong(q.bound, v) + "; " + program});
}

// Reports the first bad value in full and the others as a number: five bad values give one finding
// ending in "4 more such values in this file". An empty tally reports nothing.
void Checker::flush_values(Tally& t) {
  if (t.any && t.more > 0)
    t.first.message += " (" + plural(t.more, "more such value") + " in this file)";
  if (t.any) report_.findings.push_back(std::move(t.first));
  // The finding has been moved out, so the tally is reset before it can be used again.
  t = Tally{};
}

// Has to follow read_files(), since each check returns at once for a file that is not usable.
// Weights and maturity are checked elsewhere.
void Checker::check_values() {
  check_stock_values(InputFile::Abundance, kAbundance);
  check_stock_values(InputFile::FishingMortality, kFishing);
  check_catch_values();
  check_discard_values();
  check_age_vector_values(InputFile::NaturalMortality, kNatural);
  if (needed(InputFile::Transfer)) check_age_vector_values(InputFile::Transfer, kTransfer);
}

// Completes an error message with what becomes of the bad value. The year is a position, not a
// calendar year, and matters only for abundance and F; for the other files callers may pass 0.
std::string Checker::use_of(InputFile which, int y) const {
  const Cntrl& c = ctx_.cntrl;
  switch (which) {
    case InputFile::Abundance:
      return y == c.year(2) ? "the program projects from it as read"
                            : "the program takes it as read into that year's spawning stock and "
                              "biomass";
    case InputFile::FishingMortality: {
      // Without selectivity years only the last assessment year's F feeds the projection. With
      // years 15 to 18 out of 20, a bad F in year 16 reaches it and one in year 20 does not.
      const bool projected = c.sel_type(1) >= 1 ? y >= c.sel_type(1) && y <= c.sel_type(2)
                                                : y == c.year(2);
      return projected
                 ? "the program takes it as read, and the projection's F at age comes from it"
                 : "the program takes it as read into that year's partial Fs and yield";
    }
    case InputFile::Catches:
      return "the program reads it as 0.1, as it reads a zero catch";
    case InputFile::NaturalMortality:
      return "the program takes it as read, and natural deaths then add fish";
    case InputFile::Transfer:
      return "the program takes it as read as the share of the fish that move";
    default:
      return "the program takes it as read";
  }
}

// Run r reads record r of a binary results file, so every record that the runs read is checked;
// M and transfer coefficients are taken from the last assessment year alone.
void Checker::check_binary_values(InputFile which, const Quantity& q, const FileSetting& setting) {
  const Cntrl& c = ctx_.cntrl;
  const bool catches = which == InputFile::Catches;
  const bool last_year_only = which == InputFile::NaturalMortality || which == InputFile::Transfer;
  const std::int64_t length = 4 * results_record_values(c);
  std::error_code ec;
  const auto size = static_cast<std::int64_t>(fs::file_size(ctx_.path(setting.name), ec));
  if (ec || length <= 0) return;
  // The division drops an incomplete last record, and no more records are read than there are
  // runs. A file with too few is reported by check_binary_size(), so here the loop just ends
  // sooner.
  const int records = static_cast<int>(std::min<std::int64_t>(c.n_loops, size / length));
  Tally t;
  try {
    for (int r = 1; r <= records; ++r) {
      // Catches are read with NaN allowed, and the test in the age loop then skips them; the other
      // quantities are read as finite only.
      const ResultsRecord rec(ctx_, setting, r,
                              catches ? BinaryValues::kNanAllowed : BinaryValues::kFiniteOnly);
      for (int b = 1; b <= c.n_box; ++b)
        for (int y = last_year_only ? c.year(2) : 1; y <= c.year(2); ++y) {
          // The line is 0 because a binary file has none; the record number r takes its place.
          // Catches are shown as fleet 1, the others without a fleet, and the year is left out
          // where only the last one is read.
          const Place p{shown(setting), 0, b, catches ? 1 : -1, last_year_only ? 0 : calendar(y), r};
          for (int a = c.age(1, b); a <= c.age(2, b); ++a)
            if (!std::isnan(rec(b, a, y))) check_bounds(t, q, p, a, rec(b, a, y), use_of(which, y));
        }
    }
  } catch (const Fatal& e) {
    // The bad values found before the failure are still reported by the flush below.
    error(shown(setting), 0, message_text(e));
  }
  flush_values(t);
}

// Handles abundance and F, which share the layout box, age, year. A text file is checked from the
// arrays already filled, a binary one by going through its records again.
void Checker::check_stock_values(InputFile which, const Quantity& q) {
  const Cntrl& c = ctx_.cntrl;
  if (!usable(which)) return;
  const FileSetting& setting = setting_of(which);
  if (file_kind(setting.kind) == FileKind::Binary) return check_binary_values(which, q, setting);
  const bool numbers = which == InputFile::Abundance;
  const auto& x = numbers ? ctx_.stats.n : ctx_.stats.f;
  Tally t;
  for (int b = 1; b <= c.n_box; ++b)
    for (int y = 1; y <= c.year(2); ++y) {
      const Place p{shown(setting), record_line(which, b, 0, y), b, -1, calendar(y)};
      const std::string program = use_of(which, y);
      for (int a = c.age(1, b); a <= c.age(2, b); ++a) check_bounds(t, q, p, a, x(b, a, y), program);
    }
  flush_values(t);
}

// The reader turns a negative catch into the floor of a zero catch, so the values checked are
// those of the file: the text reader's recording, or the binary records themselves.
void Checker::check_catch_values() {
  const Cntrl& c = ctx_.cntrl;
  if (!usable(InputFile::Catches)) return;
  if (file_kind(c.c_file.kind) == FileKind::Binary)
    return check_binary_values(InputFile::Catches, kCatch, c.c_file);
  const std::string program = use_of(InputFile::Catches, 0);
  // Each record's items: box, fleet, year, then one value per age.
  const TextRecording& rec = ctx_.inputs.text[static_cast<std::size_t>(InputFile::Catches)];
  Tally t;
  // Walks the recording item by item, so these loops must keep the file's order of box, fleet,
  // year and age.
  std::size_t k = 0;
  for (int b = 1; b <= c.n_box; ++b)
    for (int g = 1; g <= c.n_gears(b); ++g)
      for (int y = 1; y <= c.year(2); ++y) {
        // Steps over box, fleet and year. With ages 1 to 15 a record has 18 items: the first
        // record's catches are items 3 to 17 and the second's begin at 21.
        k += 3;
        const Place p{shown(c.c_file), record_line(InputFile::Catches, b, g, y), b, g, calendar(y)};
        // k advances in the loop header, so an item that is skipped, because it lies past the end
        // or is not marked as stored, does not shift those after it.
        for (int a = c.age(1, b); a <= c.age(2, b); ++a, ++k)
          if (k < rec.values.size() && rec.stored[k] != 0)
            check_bounds(t, kCatch, p, a, rec.values[k], program);
      }
  flush_values(t);
}

void Checker::check_discard_values() {
  const Cntrl& c = ctx_.cntrl;
  if (!usable(InputFile::Discards)) return;
  Tally t;
  for (int b = 1; b <= c.n_box; ++b)
    for (int g = 1; g <= c.n_gears(b); ++g)
      for (int y = 1; y <= c.year(2); ++y) {
        const Place p{shown(c.d_file), record_line(InputFile::Discards, b, g, y), b, g, calendar(y)};
        for (int a = c.age(1, b); a <= c.age(2, b); ++a) {
          // The array holds the share landed, so the discarded fraction of the file is recovered
          // as 1 minus it. A discard of 1.2 is held as -0.2 landed, which the message shows.
          const double landed = ctx_.stats.landed_fraction(b, g, a, y);
          check_bounds(t, kDiscard, p, a, 1.0 - landed,
                       "the program takes it as read: the fleet lands " + num(landed) +
                           " of its catch");
        }
      }
  flush_values(t);
}

// Handles natural mortality and transfer, which have one record per box and no years, so a single
// text on the use of the value serves all ages.
void Checker::check_age_vector_values(InputFile which, const Quantity& q) {
  const Cntrl& c = ctx_.cntrl;
  if (!usable(which)) return;
  const FileSetting& setting = setting_of(which);
  if (file_kind(setting.kind) == FileKind::Binary) return check_binary_values(which, q, setting);
  const bool natural = which == InputFile::NaturalMortality;
  const std::string program = use_of(which, 0);
  Tally t;
  for (int b = 1; b <= c.n_box; ++b) {
    const Place p{shown(setting), record_line(which, b, 0, 0), b};
    for (int a = c.age(1, b); a <= c.age(2, b); ++a)
      check_bounds(t, q, p, a, natural ? ctx_.stats.m(b, a) : ctx_.stats.t(b, a), program);
  }
  flush_values(t);
}

}  // namespace hake::check::detail
