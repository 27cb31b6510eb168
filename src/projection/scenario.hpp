// Reads one scenario's catch limits and F limits from the open scenario file.
#pragma once

#include <functional>

#include "state/context.hpp"
#include "support/offset_array.hpp"

namespace hake {

enum class ScenarioBlock { CatchLimits, FLimits };

// What the block reader saw of one data record, for tools that check a scenario file: the lines
// it took its values from, and whether its last line held more than it took (values of the
// next record, dropped).
struct ScenarioRecordSeen {
  int box = 0;
  int fleet = 0;
  int first_line = 0;
  int last_line = 0;
  bool rest_dropped = false;
};
using ScenarioObserver = std::function<void(const ScenarioRecordSeen&)>;

// Clears quota and fmax, then reads scenario s's catch-limit block into quota and its F-limit
// block into fmax from ctx.files.scenario_reader.
void read_scenario(RunContext& ctx, int s);

// One block: comment lines skipped before every record, data records (box, fleet, one value
// per projection year, continuing over lines) stored into target(b, g, 1..P), ended by a record
// whose first value is below 1. A box or fleet outside the run stops with a message.
void read_scenario_block(RunContext& ctx, int s, ScenarioBlock block, OffsetArray<double, 3>& target,
                         const ScenarioObserver* observe = nullptr);

}  // namespace hake
