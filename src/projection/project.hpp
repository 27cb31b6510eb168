// The projection phase: every scenario, every usable run, every projection year.
#pragma once

#include "state/context.hpp"

namespace hake {

void project(RunContext& ctx);

}  // namespace hake
