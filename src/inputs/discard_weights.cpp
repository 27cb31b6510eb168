// Discard weights at age: read with the input files' record rules, checked, and carried into
// the projection years as the weight file's weights are.
#include "inputs/discard_weights.hpp"

#include <algorithm>
#include <charconv>
#include <string>

#include "dynamics/weights.hpp"
#include "inputs/text_records.hpp"
#include "support/fatal.hpp"

namespace hake {

namespace {

// A value as written, shortest form.
std::string shown(double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

void read_discard_weights(RunContext& ctx) {
  AdviceInputs& adv = ctx.advice;
  // With no file named, discard_w is left as it stands: not created here, and nothing is read or
  // checked.
  if (adv.discard_weights.empty()) return;
  const Cntrl& c = ctx.cntrl;
  const int last = c.year(YearSlot::kLastData);
  // The array is shared by both boxes, so its bounds span the widest case: ages 0..8 in box 1 and
  // 1..10 in box 2 give 0..10. Loops over values keep to each box's own ages.
  int gears = 1, young = c.age(1, 1), old = c.age(2, 1);
  for (int b = 1; b <= c.n_box; ++b) {
    gears = std::max(gears, c.n_gears(b));
    young = std::min(young, c.age(1, b));
    old = std::max(old, c.age(2, b));
  }
  auto& dw = adv.discard_w;
  // One year beyond the data holds the weights used for the projection.
  dw.create(Extent{1, 2}, Extent{1, gears}, Extent{young, old}, Extent{1, last + 1});

  FileSetting fs;
  fs.kind = 0;
  fs.name = adv.discard_weights;
  TextRecording once;  // read once: nothing to replay
  RecordedText in(ctx, fs, once);
  read_text_records(
      c, in, RecordLayout{true, 1, true}, "discard weight",
      [&](int b, int g, int y, int a) -> double& { return dw(b, g, a, y); },
      [&](int b, int g, int y) {
        // Negating the >= test also catches a not-a-number value, for which v < 0.0 would be
        // false.
        for (int a = c.age(1, b); a <= c.age(2, b); ++a)
          if (!(dw(b, g, a, y) >= 0.0))
            throw Fatal({"ERROR: Discard weight " + shown(dw(b, g, a, y)) + " of box " +
                             std::to_string(b) + ", fleet " + std::to_string(g) + ", age " +
                             std::to_string(a) + ", year " + std::to_string(calendar(c, y)),
                         "       in " + trim_right(adv.discard_weights) +
                             " is not a weight (negative or not a number)"});
      });
  // This must follow the complete reading, because forecast_weight takes its values from the
  // assessment years of the same array. Its result goes to last + 1 and leaves the data years
  // unchanged.
  for (int b = 1; b <= c.n_box; ++b)
    for (int g = 1; g <= c.n_gears(b); ++g)
      for (int a = c.age(1, b); a <= c.age(2, b); ++a)
        dw(b, g, a, last + 1) =
            forecast_weight([&](int y) { return dw(b, g, a, y); }, last, adv.forecast_means);
}

}  // namespace hake
