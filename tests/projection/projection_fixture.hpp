// The usual settings of the projection unit tests, on the shared run-context builder.
#pragma once

#include "fixtures/run_context.hpp"
#include "fixtures/scratch_dir.hpp"

namespace hake::testing {

// One box (or two), years 1..y2 assessed and y3 projected, ages a1..a2, g fleets per box.
inline TestRun& basic_settings(TestRun& run, int n_box, int y2, int y3, int a1, int a2, int g1,
                               int g2 = 0) {
  return run.boxes(n_box).years(y2, y3, 2000).ages(a1, a2, n_box == 2 ? a2 : 0).fleets(g1, g2)
      .loops(1);
}

}  // namespace hake::testing
