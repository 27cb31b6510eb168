// A small run context for the population-dynamics tests: settings of a toy run, run arrays and
// project arrays created, console captured (the shared run-context builder underneath).
#pragma once

#include "fixtures/run_context.hpp"

namespace hake::testing {

struct ToyRun {
  int n_box = 1;
  int first_age = 1;
  int plus_age = 5;
  int last_data = 10;
  int last_projection = 15;
  int gears = 1;
  int loops = 4;
};

// The toy run on the shared run-context builder.
class DynContext : public TestRun {
 public:
  explicit DynContext(const ToyRun& run = ToyRun{}) {
    boxes(run.n_box).model_type(1).sex_fractions(1.0, 1.0).loops(run.loops);
    fleets(run.gears, run.n_box == 2 ? run.gears : 0);
    years(run.last_data, run.last_projection, 1990);
    ages(run.first_age, run.plus_age, run.n_box == 2 ? run.plus_age : 0);
    errortype(1).allocate().project_arrays();
  }
};

}  // namespace hake::testing
