// The projection phase: every scenario, every usable run, every projection year, with F limits,
// benchmark codes and catch limits, writing each run's records to the tables.
#include "projection/project.hpp"

#include <cmath>
#include <string>

#include "benchmarks/getyr.hpp"
#include "control/openfiles.hpp"
#include "dynamics/biomass.hpp"
#include "dynamics/numbers.hpp"
#include "dynamics/weights.hpp"
#include "inputs/getdata.hpp"
#include "inputs/sr_inputs.hpp"
#include "projection/catch_limits.hpp"
#include "projection/fleet_f.hpp"
#include "projection/scenario.hpp"
#include "projection/tables.hpp"
#include "random/random.hpp"
#include "support/fatal.hpp"

namespace hake {

namespace {

// r counts from 0 but the flags are indexed from 1, so run 0 reads bad(1); a run outside the
// array's range, or with no array, counts as usable.
bool bad_run(const Cntrl& c, int r) {
  const int i = r + 1;
  return c.bad.exists() && i >= c.bad.lo(0) && i <= c.bad.hi(0) && c.bad(i) > 0;
}

// Computes the year twice: first at the F limits, to see which yields exceed their catch limits,
// then at the F values left after the solve.
void project_year(RunContext& ctx, int s, int k, int y, CatchLimitWork& work) {
  Cntrl& c = ctx.cntrl;
  Statistics& st = ctx.stats;
  const bool first = k == 1 && s == 1 && y == c.year(YearSlot::kLastData) + 1;
  const int p = y - c.year(YearSlot::kLastData);

  getwaa(ctx, y);
  if (first) ctx.console.message("SETTING F LIMITS");
  // Every box's F limits are set before any yield is computed.
  for (int b = 1; b <= c.n_box; ++b)
    for (int g = 1; g <= c.n_gears(b); ++g) {
      // For a second or later fleet, a negative code other than the current-F code stops the run:
      // an entry of -0.4 gives -40 and throws, while 0.4 gives 40 and passes.
      const double code = benchmark_code(st.fmax(b, g, p));
      st.f_apical(b, g, y) = limit_f(ctx, k, b, g, y, st.fmax(b, g, p));
      if (g > 1 && code < 0.0 && code != kCodeCurrentF)
        throw Fatal({"ERROR: CANNOT APPLY AGGREGATE BENCHMARKS TO MULTIFLEET PROJECTIONS"});
    }
  getfaa(ctx, y);
  getyield(ctx, y);

  if (first) ctx.console.message("APPLYING CATCH LIMITS");
  apply_catch_limits(ctx, y, work);
  // In a sex-specific run only box 1 is flagged and solved, so box 2 still holds its F from before
  // the solve until this copy.
  if (c.sr_box > 0)
    for (int g = 1; g <= c.n_gears(1); ++g) st.f_apical(2, g, y) = st.f_apical(1, g, y);

  getfaa(ctx, y);
  getyield(ctx, y);
  getssb(ctx, y);
  getbiomass(ctx, y);
  // The last year has no following year to fill with numbers.
  if (y < c.year(YearSlot::kLast)) getn(ctx, y, k);
}

}  // namespace

void project(RunContext& ctx) {
  Cntrl& c = ctx.cntrl;
  Statistics& st = ctx.stats;

  openfiles(ctx);
  create_project_arrays(c, st);
  getrandom(ctx, st.u, st.rand, c.n_loops, c.year(YearSlot::kLast), c.seed);
  ctx.proj.n_badloops = 0;
  ctx.inputs.reuse_text = true;

  CatchLimitWork work(c);
  for (int s = 1; s <= c.n_scenarios; ++s) {
    read_scenario(ctx, s);
    int k = 0;
    for (int r = 0; r < c.n_loops; ++r) {
      if (r == 0)
        ctx.console.message("SCENARIO " + std::to_string(s) + ",  DETERMINISTIC RUN");
      else if (r % 10 == 0)
        ctx.console.message("SCENARIO " + std::to_string(s) + ",  BOOTSTRAP RUN #: " +
                            std::to_string(r));
      if (bad_run(c, r)) {
        ctx.console.message("BAD");
        if (s == 1) ++ctx.proj.n_badloops;
        continue;
      }
      // k advances for usable runs only, so if r = 1 is bad, r = 2 becomes k = 2.
      ++k;
      allocation(c, st);
      getdata(ctx, k, s);
      if (s == 1) getyr(ctx, k);
      // Years must ascend: the catch-limit start values read the biomass of year y - 1.
      for (int y = c.year(YearSlot::kLastData) + 1; y <= c.year(YearSlot::kLast); ++y) project_year(ctx, s, k, y, work);
      const bool first = k == 1 && s == 1;
      if (first) ctx.console.message("WRITING RESULTS TO FILES");
      write_run_records(ctx, s, k);
      // Releases the arrays only after the records are written; a bad run skips both this and the
      // allocation.
      release_run_arrays(st);
      if (first) ctx.console.message("END FIRST SET OF PROJECTIONS");
    }
    if (s == 1) c.opensrfile = 1;
    // The next scenario reads the parameter table again from its start.
    ctx.files.srparms_reader.reset();
    close_srparms(ctx);
  }

  // The extra 1 is the deterministic run r = 0: 1001 loops with 3 bad ones leave 997.
  c.n_boots = c.n_loops - ctx.proj.n_badloops - 1;
  ctx.console.message("The number of usuable bootstrap runs is " + std::to_string(c.n_boots));
}

}  // namespace hake
