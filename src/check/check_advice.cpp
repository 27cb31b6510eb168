// The advice inputs of the programs' command line (--discard-weights, --forecast-means), checked
// as the program would take them: the same readers and refusals, and the discards a weight of 0
// would leave out of the catch.
#include "check/checker.hpp"
#include "control/command_line.hpp"
#include "inputs/discard_weights.hpp"

namespace hake::check::detail {

void Checker::check_advice_inputs() {
  const Options& o = options_;
  if (o.discard_weights.empty() && o.forecast_means == 0) return;
  AdviceInputs& adv = ctx_.advice;
  adv.discard_weights = o.discard_weights;
  adv.forecast_means = o.forecast_means;
  try {
    hake::check_advice_inputs(ctx_.cntrl, adv);
  } catch (const Fatal& e) {
    // At the weight type, or at the assessment years when there are too few of them.
    const std::string msg = message_text(e);
    error(control_path_, group_line(contains(msg, "assessment years") ? 10 : 9), msg);
    return;
  }
  if (adv.discard_weights.empty()) return;
  const std::string file = shown(adv.discard_weights);
  std::vector<int> lines;
  ctx_.record_lines = &lines;
  try {
    read_discard_weights(ctx_);
  } catch (const Fatal& e) {
    ctx_.record_lines = nullptr;
    const std::string msg = message_text(e);
    if (e.line() > 0)
      error(shown(e.file()), e.line(), msg);
    else if (contains(msg, "cannot open input file"))
      error(file, 0, "the discard weight file cannot be opened; its name is taken relative to "
                     "the control file's folder");
    else if (starts_with(msg, "Inputs in"))
      error(file, lines.empty() ? 0 : lines.back(),
            msg + ": records must come in the order box, fleet from 1, year " +
                std::to_string(ctx_.cntrl.year(4)) + " to " +
                std::to_string(calendar(ctx_.cntrl.year(2))) +
                ", each with its identification fields and one weight per age");
    else
      error(file, lines.empty() ? 0 : lines.back(), msg);
    return;
  }
  ctx_.record_lines = nullptr;
  if (!usable(InputFile::Discards)) return;
  // A discard weight of 0 where the fleet discards counts those fish as nothing.
  const Cntrl& c = ctx_.cntrl;
  Tally t;
  std::size_t record = 0;
  for (int b = 1; b <= c.n_box; ++b)
    for (int g = 1; g <= c.n_gears(b); ++g)
      for (int y = 1; y <= c.year(2); ++y, ++record) {
        const int line = record < lines.size() ? lines[record] : 0;
        for (int a = c.age(1, b); a <= c.age(2, b); ++a) {
          const double discarded = 1.0 - ctx_.stats.landed_fraction(b, g, a, y);
          if (adv.discard_w(b, g, a, y) == 0.0 && discarded > 0.0)
            t.add({file, line, Severity::Warning,
                   "discard weight 0 at age " + std::to_string(a) + " (" +
                       cell(Place{file, line, b, g, calendar(y)}) +
                       ") where the fleet discards " + num(discarded) +
                       " of its catch: those discards weigh nothing in DISCW and CATCH; give "
                       "the landings weight there"});
        }
      }
  flush(t, "with such a weight");
}

}  // namespace hake::check::detail
