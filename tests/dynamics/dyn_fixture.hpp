// A small run context for the population-dynamics tests: settings of a toy run, run arrays and
// project arrays created, console captured.
#pragma once

#include <sstream>
#include <string>

#include "state/context.hpp"
#include "state/statistics.hpp"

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

class DynContext {
 public:
  explicit DynContext(const ToyRun& run = ToyRun{}) {
    Cntrl& c = ctx.cntrl;
    c.n_box = run.n_box;
    c.model_type = 1;
    c.sex_fraction(1) = 1.0;
    c.sex_fraction(2) = 1.0;
    c.n_loops = run.loops;
    c.n_gears(1) = run.gears;
    c.n_gears(2) = run.n_box == 2 ? run.gears : 0;
    c.year(1) = 1;
    c.year(2) = run.last_data;
    c.year(3) = run.last_projection;
    c.year(4) = 1990;
    c.age(1, 1) = run.first_age;
    c.age(1, 2) = run.first_age;
    c.age(2, 1) = run.plus_age;
    c.age(2, 2) = run.n_box == 2 ? run.plus_age : 0;
    c.errortype = 1;
    c.r_file.kind = 0;
    allocation(c, ctx.stats);
    create_project_arrays(c, ctx.stats);
  }

  std::string console_text() const { return out.str(); }

  std::istringstream in;
  std::ostringstream out;
  Console con{in, out};
  RunContext ctx{con};
};

}  // namespace hake::testing
