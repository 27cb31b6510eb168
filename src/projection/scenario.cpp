// The scenario file's blocks: catch limits and F limits per box, fleet and projection year.
#include "projection/scenario.hpp"

#include <string>

#include "release/release.hpp"
#include "support/fatal.hpp"

namespace hake {

namespace {

const char* block_name(ScenarioBlock block) {
  return block == ScenarioBlock::CatchLimits ? "catch-limit" : "F-limit";
}

// Called with the leading integer of every record just read (a box number or the terminator).
// Release 2.01 echoes it on the console as a free-format line; release 3.00 writes nothing.
void after_record(RunContext& ctx, int leading) {
  if constexpr (release::kEchoScenarioRecords) ctx.console.message(std::to_string(leading));
}

}  // namespace

void read_scenario_block(RunContext& ctx, int s, ScenarioBlock block,
                         OffsetArray<double, 3>& target, const ScenarioObserver* observe) {
  const Cntrl& c = ctx.cntrl;
  if (!ctx.files.scenario_reader)
    throw Fatal({"ERROR: the scenario file is not open"});
  FreeReader& rd = *ctx.files.scenario_reader;
  const int n_proj = c.year(YearSlot::kLast) - c.year(YearSlot::kLastData);
  for (;;) {
    if (!rd.skip_comments())
      throw Fatal({"ERROR: the scenario file " + rd.name() + " ends inside the " +
                   block_name(block) + " block of scenario " + std::to_string(s)});
    // The box number decides between a data record and the terminator; the same read statement
    // then goes on with the fleet and the yearly values, over as many lines as they need.
    FreeReader::Read r = rd.read();
    int b = 0;
    r >> b;
    const int line = rd.line_number();
    after_record(ctx, b);
    if (b < 1) return;
    int g = 0;
    r >> g;
    const std::string where = "scenario " + std::to_string(s) + ", " + block_name(block) +
                              " record at line " + std::to_string(line) + " of " + rd.name();
    if (b > c.n_box)
      throw Fatal({"ERROR: " + where + ": box " + std::to_string(b) + " is not 1.." +
                   std::to_string(c.n_box)});
    if (g < 1 || g > c.n_gears(b) || g > kMaxFleets)
      throw Fatal({"ERROR: " + where + ": fleet " + std::to_string(g) + " of box " +
                   std::to_string(b) + " is not 1.." + std::to_string(c.n_gears(b))});
    int p = 1;
    try {
      for (; p <= n_proj; ++p) r >> target(b, g, p);
    } catch (const Fatal&) {
      // A record that runs into a comment line or the end of the file is short of values; a
      // shorter record that runs into the next data record cannot be told from a valid one.
      if (!rd.exhausted() && !rd.on_comment_line()) throw;
      throw Fatal({"ERROR: " + where + " has " + std::to_string(p + 1) + " values; it needs " +
                   std::to_string(n_proj + 2) + " (box, fleet and " + std::to_string(n_proj) +
                   " projection years)"});
    }
    if (observe) (*observe)({b, g, line, rd.line_number(), r.more_on_line()});
  }
}

void read_scenario(RunContext& ctx, int s) {
  Statistics& st = ctx.stats;
  st.quota.fill(0.0);
  st.fmax.fill(0.0);
  read_scenario_block(ctx, s, ScenarioBlock::CatchLimits, st.quota);
  read_scenario_block(ctx, s, ScenarioBlock::FLimits, st.fmax);
}

}  // namespace hake
