// F-limit entries: codes by truncation of 100 x entry, the field each code selects, and the
// sex-specific rule for plain entries of box 2.
#include <gtest/gtest.h>

#include "projection/fleet_f.hpp"
#include "projection_fixture.hpp"

namespace hake {
namespace {

TEST(FleetF, CodesSelectTheirBenchmarkFieldOrTheEntry) {
  testing::TestRun h;
  testing::basic_settings(h, 2, 2, 4, 1, 3, 2, 2).loops(3);
  Cntrl& c = h.ctx.cntrl;
  Statistics& st = h.ctx.stats;
  allocation(c, st);
  create_project_arrays(c, st);
  for (int j = 1; j <= 38; ++j) st.benchmarks(2, 1, j) = 0.01 * j;
  st.f_current(2, 1, 1) = 0.77;
  st.f_apical(1, 1, 3) = 0.5;  // box 1's F this year, for the sex-specific rule
  struct Case {
    double entry, code, f;
  } cases[] = {
      {-999, -99900, 0.77}, {-40, -4000, 0.25}, {-30, -3000, 0.21}, {-20, -2000, 0.17},
      {-2, -200, 0.01},     {-1, -100, 0.07},   {-0.9, -90, 0.29},  {-0.75, -75, 0.34},
      {-0.1, -10, 0.12},    {-0.95, -95, -0.95}, {-0.7, -70, -0.7}, {-5, -500, -5},
      {0.3, 30, 0.3},       {0.0, 0, 0.0},      {-0.001, 0, -0.001}, {1e30, 1e32, 1e30},
  };
  for (const auto& cs : cases) {
    EXPECT_EQ(benchmark_code(cs.entry), cs.code) << cs.entry;
    EXPECT_EQ(limit_f(h.ctx, 2, 1, 1, 3, cs.entry), cs.f) << cs.entry;
  }
  // Sex-specific: a plain entry of box 2 takes box 1's F; a code keeps box 2's own value.
  for (int j = 1; j <= 38; ++j) st.benchmarks(2, 2, j) = 1.0 + j;
  c.sr_box = 1;
  EXPECT_EQ(limit_f(h.ctx, 2, 2, 1, 3, 0.0), 0.5);
  EXPECT_EQ(limit_f(h.ctx, 2, 2, 1, 3, -0.7), 0.5);
  EXPECT_EQ(limit_f(h.ctx, 2, 2, 1, 3, -2), 2.0);
  EXPECT_EQ(limit_f(h.ctx, 2, 1, 1, 3, 0.2), 0.2);
}

}  // namespace
}  // namespace hake
