// Observed catches from the run's inputs, read with the programs' readers so that the report
// sees the same numbers the run did.
#include "report/observed.hpp"

#include <cmath>
#include <sstream>

#include "control/command_line.hpp"
#include "inputs/discard_weights.hpp"
#include "inputs/getdata.hpp"
#include "report/stats.hpp"
#include "report/text.hpp"
#include "state/statistics.hpp"
#include "support/fatal.hpp"

namespace hake::report {

namespace {
// Drops leading spaces only, and a string of nothing but spaces becomes empty; read_observed uses
// it to join the lines of a Fatal into one sentence.
std::string trimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a);
}
}  // namespace

// Gives one row per box and assessment year, ordered by box and then year, even where nothing was
// caught. A Fatal from the readers passes through to the caller.
std::vector<ObservedCatch> read_observed_catches(const std::string& control_path,
                                                 const std::string& discard_weights) {
  ControlPhase phase(control_path);
  RunContext& ctx = phase.ctx();
  const Cntrl& c = ctx.cntrl;
  allocation(c, ctx.stats);
  // Run 1's record of a binary file: the data every run starts from.
  for (InputFile f : {InputFile::Weights, InputFile::Catches, InputFile::Discards}) read_input(ctx, f, 1);
  const bool weighed = !discard_weights.empty();
  if (weighed) {
    // Set first, because the check and the reader below both work from the context.
    ctx.advice.discard_weights = discard_weights;
    check_advice_inputs(c, ctx.advice);
    read_discard_weights(ctx);
  }
  const Statistics& st = ctx.stats;
  std::vector<ObservedCatch> rows;
  for (int b = 1; b <= c.n_box; ++b)
    for (int y = 1; y <= c.year(YearSlot::kLastData); ++y) {
      ObservedCatch o;
      o.box = b;
      o.year = y;
      // One gear and age with discards is enough to mark the whole year.
      bool discarded = false;
      for (int g = 1; g <= c.n_gears(b); ++g)
        for (int a = c.age(1, b); a <= c.age(2, b); ++a) {
          const double caught = st.cp(b, g, a, y), landed = st.landed_fraction(b, g, a, y);
          // With 100 caught, a landed fraction of 0.8 and a weight of 0.5, this adds 40; a discard
          // weight of 0.3 then adds 100 * 0.2 * 0.3 = 6 to the discards.
          o.landings += caught * landed * st.w(b, g, a, y);
          // A landed fraction below 1 counts only where something was caught, so an empty cell
          // cannot make the year's discards unknown.
          discarded = discarded || (caught > 0.0 && landed < 1.0);
          if (weighed) o.discards += caught * (1.0 - landed) * ctx.advice.discard_w(b, g, a, y);
        }
      // A year without discards has none to weigh.
      if (!weighed && discarded) o.discards = std::nan("");
      // NaN discards carry over into the total, while the landings stay usable.
      o.catch_total = o.landings + o.discards;
      rows.push_back(o);
    }
  return rows;
}

void read_observed(RunData& run, const std::string& control_path, const std::string& discard_weights) {
  try {
    // Assigned only once the reading has finished, so a throw leaves run.observed as it was.
    run.observed = read_observed_catches(control_path, discard_weights);
  } catch (const Fatal& stop) {
    std::string why;
    for (const auto& l : stop.lines()) why += (why.empty() ? "" : " ") + trimmed(l);
    // With a discard weight file given, a Fatal from any of the inputs ends the report, not just
    // one about that file.
    if (!discard_weights.empty())
      throw Fatal({"ERROR: cannot weigh the observed discards with " + discard_weights + ": " + why});
    run.notes.push_back("no observed catches: the run's inputs cannot be read (" + why + ")");
    return;
  }
  run.have_observed = true;
  bool unknown = false;
  for (const ObservedCatch& o : run.observed) unknown = unknown || std::isnan(o.discards);
  if (unknown)
    run.notes.push_back("observed discards and total catch are not known without --discard-weights; "
                        "observed-catch.csv gives the landings");
}

std::string observed_catch_csv(const RunData& run, const std::vector<ObservedCatch>& rows) {
  std::ostringstream out;
  out << "box,year,observed_landings,observed_discards,observed_catch,model_landings,"
         "model_landings_median,model_catch,model_catch_median\n";
  for (const ObservedCatch& o : rows) {
    // Stays null when the run has no such box; the row is still written, with NaN for the model's
    // values.
    const BoxData* box = nullptr;
    for (const BoxData& b : run.boxes)
      if (b.box == o.box) box = &b;
    // The model's value of run 0 and the median over the bootstrap runs; NaN without the table.
    const auto model = [&](int cls, bool median) {
      // The null test must come first, as the later ones dereference box. Years count from 1 and
      // table columns from 0, so year 1 reads column 0.
      if (box == nullptr || (cls >= 8 && !box->has_advice) || o.year > box->years()) return std::nan("");
      const ClassTable& t = box->classes[static_cast<std::size_t>(cls)];
      if (!median) return t.value(1, 0, o.year - 1);
      return column_quantiles(t, 1, o.year - 1, run.ci).median;
    };
    // The order of the fields must match the header line above.
    out << o.box << ',' << run.calendar(o.year) << ',' << csv_number(o.landings) << ','
        << csv_number(o.discards) << ',' << csv_number(o.catch_total) << ',' << csv_number(model(kYield, false))
        << ',' << csv_number(model(kYield, true)) << ',' << csv_number(model(kCatchT, false)) << ','
        << csv_number(model(kCatchT, true)) << '\n';
  }
  return out.str();
}

}  // namespace hake::report
