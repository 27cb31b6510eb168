// The `statistics` store: run arrays (one usable run), project arrays (the whole projection)
// and fixed-size members, all indexed with the model's own bases.
#pragma once

#include "state/records.hpp"
#include "state/settings.hpp"
#include "support/offset_array.hpp"

namespace hake {

constexpr int kSrRows = 200;

struct Statistics {
  Statistics();

  // Run arrays: created by allocation, released at the end of each usable run.
  // Index order: box; [fleet]; age; year. Ages age(1,1)..Amax+1, years 1..year(3)+1.
  OffsetArray<double, 3> n, c, f;
  OffsetArray<double, 4> cp, fp;  // fleet 1..G
  OffsetArray<double, 3> f_apical;  // box; fleet 1..G; year
  OffsetArray<double, 2> f100;      // box; year
  OffsetArray<double, 3> f_current;  // run 1..n_loops; box; fleet 1..G
  OffsetArray<double, 4> w;          // fleet 0..G
  OffsetArray<double, 2> m, t;       // box; age
  OffsetArray<double, 3> selectivity, sel_mod, discard_mod;  // box; fleet 0..G; age
  OffsetArray<double, 4> landed_fraction;                    // fleet 0..G
  OffsetArray<double, 3> yld, tac;                           // box; fleet 1..G; year
  OffsetArray<double, 2> sum_yld, ssb, ssn, biomass, fbiomass;  // box; year

  // Project arrays: created once by the projection driver.
  OffsetArray<double, 3> u, rand;        // run 1..n_loops; box 1..2; year 1..year(3)+1
  OffsetArray<double, 3> benchmarks;     // run 1..n_loops; box 1..2; field 1..38
  OffsetArray<double, 3> quota, fmax;    // box 1..n_box; fleet 1..100; projection year 1..year(3)

  // Fixed-size members.
  OffsetArray<double, 2> sr;             // row 1..200; box 1..2
  OffsetArray<double, 1> plusage;        // box
  OffsetArray<int, 2> signal;            // box; fleet 1..100
  OffsetArray<int, 1> sumsignal;         // box
  OffsetArray<double, 1> sr_mse_minimum;  // box
};

inline Statistics::Statistics()
    : sr(Extent{1, kSrRows}, Extent{1, 2}),
      plusage(Extent{1, 2}),
      signal(Extent{1, 2}, Extent{1, kMaxFleets}),
      sumsignal(Extent{1, 2}),
      sr_mse_minimum(Extent{1, 2}) {}

// Largest plus age of the two boxes and largest fleet count (both entries count).
int amax(const Cntrl& cntrl);
int gmax(const Cntrl& cntrl);

// Creates every run array from the settings (all cleared to zero). Creating arrays that exist
// is a fatal error.
void allocation(const Cntrl& cntrl, Statistics& stats);
// Releases the run arrays at the end of a usable run.
void release_run_arrays(Statistics& stats);
// Creates u, rand, benchmarks, quota and fmax.
void create_project_arrays(const Cntrl& cntrl, Statistics& stats);

}  // namespace hake
