// The summary phase: every table read back, the .STA summaries written.
#pragma once

#include "state/context.hpp"

namespace hake {

void results(RunContext& ctx);

}  // namespace hake
