// Loads the history of one run: clears the run's stock arrays, reads the nine input files in
// their fixed order, then hands over to the spawner-recruit step and the projection base.
#include <cmath>
#include <string>
#include <vector>

#include "inputs/getdata.hpp"
#include "inputs/input_files.hpp"
#include "inputs/text_records.hpp"
#include "support/fatal.hpp"

namespace hake {

namespace {

// Catch floors keep the total catch positive (it divides the landed and partial F shares).
// A text catch below 1e-10 becomes 0.1 as held in single precision; a binary catch below 0.1
// (or not a number) becomes 0.1.
constexpr double kTextCatchFloor = 1e-10;
constexpr double kTextCatchFill = 0.10000000149011612;
constexpr double kBinaryCatchFloor = 0.1;

// Slots of the text recordings, in reading order.
enum TextSlot : std::size_t {
  // Each value indexes ctx.inputs.text, so every text file needs a slot of its own. Two files
  // sharing one would make the second replay the items recorded from the first.
  kNumbersText, kFishingText, kWeightsText, kCatchesText, kDiscardsText, kNaturalText,
  kTransferText, kSelModText, kSpawnerRecruitText
};

// RecordedText cannot be copied or moved. Returning it as an unnamed temporary builds it directly
// in the caller's variable, which a named local here would not allow.
RecordedText text_input(RunContext& ctx, const FileSetting& fs, TextSlot slot) {
  return RecordedText(ctx, fs, ctx.inputs.text[slot]);
}

void progress(RunContext& ctx, int r, const char* line) {
  // The inputs are loaded again for each usable run, so the progress lines appear with the first
  // one only.
  if (r == 1) ctx.console.message(line);
}

void require_text(const FileSetting& fs, const char* what) {
  // The test refuses a missing file as well as a binary one, which makes weights, discard
  // fractions and selectivity modifiers mandatory inputs.
  if (file_kind(fs.kind) != FileKind::Text)
    throw Fatal({std::string("ERROR: ") + what + " may only be provided through an",
                 "       ASC-ii file"});
}

// Readings 1 and 2: numbers or F at age, text records (box, year, values) or a binary record.
void read_stock_array(RunContext& ctx, int r, const FileSetting& fs, OffsetArray<double, 3>& x,
                      const char* what, TextSlot slot) {
  const Cntrl& c = ctx.cntrl;
  switch (file_kind(fs.kind)) {
    case FileKind::None:
      // x keeps what it held, which is zero for both numbers and F when the call comes through
      // read_inputs.
      return;
    case FileKind::Binary: {
      // Only this branch depends on r: a binary file holds one record per run, whereas a text file
      // gives the same history to every run.
      const ResultsRecord rec(ctx, fs, r);
      for (int b = 1; b <= c.n_box; ++b)
        for (int a = c.age(1, b); a <= c.age(2, b); ++a)
          for (int y = 1; y <= c.year(YearSlot::kLastData); ++y) x(b, a, y) = rec(b, a, y);
      return;
    }
    case FileKind::Text: {
      RecordedText in = text_input(ctx, fs, slot);
      read_text_records(
          c, in, RecordLayout{false, 1, true}, what,
          [&](int b, int, int y, int a) -> double& { return x(b, a, y); }, nothing_after);
      return;
    }
  }
}

void read_weights(RunContext& ctx, int r) {
  const Cntrl& c = ctx.cntrl;
  auto& w = ctx.stats.w;
  progress(ctx, r, "READING HISTORICAL WEIGHTS");
  require_text(c.w_file, "Weights at age");
  RecordedText in = text_input(ctx, c.w_file, kWeightsText);
  read_text_records(
      c, in, RecordLayout{true, 0, true}, "weight",
      [&](int b, int g, int y, int a) -> double& { return w(b, g, a, y); }, nothing_after);
}

bool one_fleet_everywhere(const Cntrl& c) {
  for (int b = 1; b <= c.n_box; ++b)
    if (c.n_gears(b) != 1) return false;
  return true;
}

void read_catches(RunContext& ctx, int r) {
  const Cntrl& c = ctx.cntrl;
  auto& st = ctx.stats;
  progress(ctx, r, "READING HISTORICAL CATCHES");
  // The text branch adds fleet by fleet into this total, so a sum left from an earlier run would
  // be counted again.
  st.c.fill(0.0);
  switch (file_kind(c.c_file.kind)) {
    case FileKind::None:
      // Without catches the landed fractions and partial Fs would divide by a zero total.
      throw Fatal({"ERROR: A catch file is required (the landed fractions and partial Fs are",
                   "       computed from the total catch at age)"});
    case FileKind::Binary: {
      // A results record is indexed by box, age and year and has no fleet dimension. Its total can
      // stand for a fleet's catch only where the box has a single fleet.
      if (!one_fleet_everywhere(c))
        throw Fatal({"ERROR: Only total catches at age are provided through the VPA binary",
                     "       files, fleet-specific calculations require an ASC-ii file with",
                     "       fleet-specific catches at age"});
      // Not-a-number values are let through because the loop below turns them into the floor.
      // Infinities still stop the run.
      const ResultsRecord rec(ctx, c.c_file, r, BinaryValues::kNanAllowed);
      for (int b = 1; b <= c.n_box; ++b)
        for (int a = c.age(1, b); a <= c.age(2, b); ++a)
          for (int y = 1; y <= c.year(YearSlot::kLastData); ++y) {
            double v = rec(b, a, y);
            // The explicit isnan test is needed because a comparison with a not-a-number value is
            // false, so v < floor alone would let it into the total.
            if (std::isnan(v) || v < kBinaryCatchFloor) v = kBinaryCatchFloor;
            st.c(b, a, y) = v;
            st.cp(b, 1, a, y) = v;
          }
      return;
    }
    case FileKind::Text: {
      RecordedText in = text_input(ctx, c.c_file, kCatchesText);
      st.c.fill(0.0);
      read_text_records(
          c, in, RecordLayout{true, 1, true}, "catch",
          [&](int b, int g, int y, int a) -> double& { return st.cp(b, g, a, y); },
          [&](int b, int g, int y) {
            for (int a = c.age(1, b); a <= c.age(2, b); ++a) {
              double& v = st.cp(b, g, a, y);
              // The floor applies to each fleet before the sum, and cp keeps the filled value for
              // the discard step. Catches of 0 and 5 in two fleets become about 0.1 and 5, a total
              // of about 5.1. A text catch of 0.05 stays as written, though a binary one would be
              // raised to 0.1.
              if (v < kTextCatchFloor) v = kTextCatchFill;
              st.c(b, a, y) += v;
            }
          });
      return;
    }
  }
}

void read_discards(RunContext& ctx, int r) {
  const Cntrl& c = ctx.cntrl;
  auto& st = ctx.stats;
  auto& lf = st.landed_fraction;
  progress(ctx, r, "READING HISTORICAL DISCARD FRACTIONS");
  require_text(c.d_file, "Discard fractions at age");
  RecordedText in = text_input(ctx, c.d_file, kDiscardsText);
  // One buffer serves all records. It is indexed from the box's first age, so a box starting at
  // age 1 puts that age in element 0.
  std::vector<double> d(static_cast<std::size_t>(kMaxAge + 1), 0.0);
  read_text_records(
      c, in, RecordLayout{true, 1, true}, "discard",
      [&](int b, int, int, int a) -> double& { return d[static_cast<std::size_t>(a - c.age(1, b))]; },
      [&](int b, int g, int y) {
        // The fractions are weighted by the catches as read_catches left them, fills included, so
        // the catches must be read first. The division after the reading likewise relies on a
        // positive total in st.c.
        for (int a = c.age(1, b); a <= c.age(2, b); ++a) {
          const double da = d[static_cast<std::size_t>(a - c.age(1, b))];
          lf(b, 0, a, y) = lf(b, 0, a, y) + da * st.cp(b, g, a, y);
          lf(b, g, a, y) = 1.0 - da;
        }
      });
  // Fleet 0: the landed share of the total catch.
  for (int b = 1; b <= c.n_box; ++b)
    for (int y = 1; y <= c.year(YearSlot::kLastData); ++y)
      for (int a = c.age(1, b); a <= c.age(2, b); ++a)
        lf(b, 0, a, y) = 1.0 - lf(b, 0, a, y) / st.c(b, a, y);
}

// Readings 6 and 7: one value per box and age; a binary file gives its last assessment year.
void read_age_vector(RunContext& ctx, int r, const FileSetting& fs, OffsetArray<double, 2>& x,
                     const char* what, TextSlot slot) {
  const Cntrl& c = ctx.cntrl;
  switch (file_kind(fs.kind)) {
    case FileKind::None:
      // Natural mortality then keeps the zeros set by read_inputs.
      return;
    case FileKind::Binary: {
      const ResultsRecord rec(ctx, fs, r);
      // Years before the last assessment year are read with the record but not used, since x has
      // no year dimension.
      for (int b = 1; b <= c.n_box; ++b)
        for (int a = c.age(1, b); a <= c.age(2, b); ++a) x(b, a) = rec(b, a, c.year(YearSlot::kLastData));
      return;
    }
    case FileKind::Text: {
      RecordedText in = text_input(ctx, fs, slot);
      read_text_records(
          c, in, RecordLayout{}, what, [&](int b, int, int, int a) -> double& { return x(b, a); },
          nothing_after);
      return;
    }
  }
}

void read_transfer(RunContext& ctx, int r) {
  const Cntrl& c = ctx.cntrl;
  // Transfer applies only to two boxes that each have their own spawner-recruit relation. In other
  // runs the named file is not even opened, and the zeros keep coefficients of an earlier reading
  // from acting.
  if (c.n_box == 2 && c.sr_box <= 0) {
    progress(ctx, r, "READING TRANSFER COEFFICIENTS");
    read_age_vector(ctx, r, c.t_file, ctx.stats.t, "transfer coefficient", kTransferText);
  } else {
    ctx.stats.t.fill(0.0);
  }
}

void read_selectivity_modifiers(RunContext& ctx, int r) {
  const Cntrl& c = ctx.cntrl;
  auto& sm = ctx.stats.sel_mod;
  progress(ctx, r, "READING SELECTIVITY MODIFIERS");
  require_text(c.s_file, "Selectivity modifiers");
  RecordedText in = text_input(ctx, c.s_file, kSelModText);
  read_text_records(
      c, in, RecordLayout{true, 1, false}, "vulnerability",
      [&](int b, int g, int, int a) -> double& { return sm(b, g, a); }, nothing_after);
}

void read_spawner_recruit(RunContext& ctx, int r) {
  const Cntrl& c = ctx.cntrl;
  auto& sr = ctx.stats.sr;
  progress(ctx, r, "READING SPAWNER-RECRUIT PARAMETERS");
  switch (file_kind(c.r_file.kind)) {
    case FileKind::None:
      return;
    case FileKind::Binary: {
      // The limits come first because rows, and with it the record length, follows from the number
      // of years.
      check_binary_limits(c, c.r_file, true);
      // A box takes one row per year plus five. With 40 years that is 45 rows, so row 1 of box 2
      // is v[45], straight after the last row of box 1.
      const int rows = SrRow::residual(c.year(YearSlot::kLastData));
      std::vector<double> v;
      read_binary_record(ctx.path(c.r_file.name), file_label(c.r_file),
                         static_cast<std::int64_t>(c.n_box) * rows, r, v);
      for (int b = 1; b <= c.n_box; ++b)
        for (int k = 1; k <= rows; ++k) sr(k, b) = v[static_cast<std::size_t>((b - 1) * rows + k - 1)];
      // The file stores the code with the opposite sign to the one used here.
      for (int b = 1; b <= c.n_box; ++b) sr(SrRow::kCode, b) = -sr(SrRow::kCode, b);
      return;
    }
    case FileKind::Text: {
      RecordedText in = text_input(ctx, c.r_file, kSpawnerRecruitText);
      // A shared relation has a single record, stored in column 1; otherwise there is one per box,
      // in box order.
      const int boxes = c.sr_box > 0 ? 1 : c.n_box;
      for (int b = 1; b <= boxes; ++b) {
        // Zero matches no box, so a null item for the box number fails the sequence check below
        // instead of passing with an old value.
        int box = 0;
        {
          // The inner block ends this read statement before the box number is checked and before
          // the next box starts its own.
          auto rd = in.read();
          rd >> box;
          for (int k = SrRow::kCode; k <= SrRow::kLastResidual; ++k) rd >> sr(k, b);
        }
        if (box != b) out_of_sequence("spawner-recruit");
      }
      // Reached only when every box was in sequence. An error thrown earlier leaves the recording
      // incomplete, so it cannot be replayed.
      in.finish();
      return;
    }
  }
}

}  // namespace

// Clearing comes before any reading because an input without a file leaves its array untouched,
// and values of the previous run would otherwise survive. The scenario index plays no part here.
void read_inputs(RunContext& ctx, int r, int /*s*/) {
  Cntrl& c = ctx.cntrl;
  Statistics& st = ctx.stats;
  st.n.fill(0.0);
  st.f.fill(0.0);
  st.ssb.fill(0.0);
  st.w.fill(0.0);
  st.m.fill(0.0);
  // These two flags sit among the control settings but are reset for each run, which is why c is
  // not const here.
  c.do_steepness(1) = 0;
  c.do_steepness(2) = 0;

  // The order matters: the discard reading divides by totals that the catch reading builds.
  for (const InputFile which : kInputOrder) read_input(ctx, which, r);
}

// Nothing is cleared at this level apart from what a single reading resets itself. A caller that
// reads files one by one must therefore clear the arrays, and read catches before discards.
void read_input(RunContext& ctx, InputFile which, int r) {
  const Cntrl& c = ctx.cntrl;
  Statistics& st = ctx.stats;
  switch (which) {
    case InputFile::Abundance:
      progress(ctx, r, "READING HISTORICAL ABNDANCE ESTIMATES");
      return read_stock_array(ctx, r, c.n_file, st.n, "abundance", kNumbersText);
    case InputFile::FishingMortality:
      progress(ctx, r, "READING HISTORICAL FISHING MORTALITY RATE ESTIMATES");
      return read_stock_array(ctx, r, c.f_file, st.f, "fishing mortality rate", kFishingText);
    case InputFile::Weights:
      return read_weights(ctx, r);
    case InputFile::Catches:
      return read_catches(ctx, r);
    case InputFile::Discards:
      return read_discards(ctx, r);
    case InputFile::NaturalMortality:
      progress(ctx, r, "READING NATURAL MORTALITY RATES");
      return read_age_vector(ctx, r, c.m_file, st.m, "natural mortality rate", kNaturalText);
    case InputFile::Transfer:
      return read_transfer(ctx, r);
    case InputFile::SelectivityModifiers:
      return read_selectivity_modifiers(ctx, r);
    case InputFile::SpawnerRecruit:
      return read_spawner_recruit(ctx, r);
  }
}

void getdata(RunContext& ctx, int r, int s) {
  // The later steps work on the arrays filled here, so the three calls must keep this order.
  read_inputs(ctx, r, s);
  sr_inputs(ctx, r, s);
  projection_base(ctx, r, s);
}

}  // namespace hake
