// Creation and release of the run and project arrays.
#include "state/statistics.hpp"

#include <algorithm>

#include "support/fatal.hpp"

namespace hake {

// Both boxes share one age extent, so the larger plus age sizes the arrays for each of them.
int amax(const Cntrl& cntrl) { return std::max(cntrl.age(2, 1), cntrl.age(2, 2)); }
int gmax(const Cntrl& cntrl) { return std::max(cntrl.n_gears(1), cntrl.n_gears(2)); }

void allocation(const Cntrl& cntrl, Statistics& s) {
  // Array n stands for the whole group here and in release_run_arrays, so the arrays have to be
  // created and released together.
  if (s.n.exists()) throw Fatal({"ERROR: run arrays created twice"});
  const Extent B{1, 2};
  // With first age 1 in box 1 and plus ages 6 and 8, ages run 1..9. The lower bound comes from box
  // 1 alone, so box 2 is indexed from that age too.
  const Extent A{cntrl.age(1, 1), amax(cntrl) + 1};
  const Extent Y{1, cntrl.year(YearSlot::kLast) + 1};
  const int G = gmax(cntrl);
  const Extent G1{1, G};
  const Extent G0{0, G};
  // Every array is cleared on creation, which covers the six that must start at zero.
  s.n.create(B, A, Y);
  s.c.create(B, A, Y);
  s.f.create(B, A, Y);
  s.cp.create(B, G1, A, Y);
  s.fp.create(B, G1, A, Y);
  s.f_apical.create(B, G1, Y);
  s.f100.create(B, Y);
  // At least one run row is kept, so the extent is 1..1 when n_loops is 0.
  s.f_current.create(Extent{1, std::max(cntrl.n_loops, 1)}, B, G1);
  s.w.create(B, G0, A, Y);
  s.m.create(B, A);
  s.t.create(B, A);
  s.selectivity.create(B, G0, A);
  s.sel_mod.create(B, G0, A);
  s.discard_mod.create(B, G0, A);
  s.landed_fraction.create(B, G0, A, Y);
  s.yld.create(B, G1, Y);
  s.tac.create(B, G1, Y);
  s.sum_yld.create(B, Y);
  s.ssb.create(B, Y);
  s.ssn.create(B, Y);
  s.biomass.create(B, Y);
  s.fbiomass.create(B, Y);
}

void release_run_arrays(Statistics& s) {
  if (!s.n.exists()) throw Fatal({"ERROR: run arrays released twice"});
  // The arrays are grouped by rank because a braced list of pointers needs one element type.
  for (auto* a : {&s.n, &s.c, &s.f, &s.f_apical, &s.f_current, &s.selectivity, &s.sel_mod,
                  &s.discard_mod, &s.yld, &s.tac})
    a->release();
  for (auto* a : {&s.cp, &s.fp, &s.w, &s.landed_fraction}) a->release();
  for (auto* a : {&s.f100, &s.m, &s.t, &s.sum_yld, &s.ssb, &s.ssn, &s.biomass, &s.fbiomass})
    a->release();
}

void create_project_arrays(const Cntrl& cntrl, Statistics& s) {
  const int runs = std::max(cntrl.n_loops, 1);
  s.u.create(Extent{1, runs}, Extent{1, 2}, Extent{1, cntrl.year(YearSlot::kLast) + 1});
  s.rand.create(Extent{1, runs}, Extent{1, 2}, Extent{1, cntrl.year(YearSlot::kLast) + 1});
  s.benchmarks.create(Extent{1, runs}, Extent{1, 2}, Extent{1, kBenchFields});
  // quota and fmax end at year(kLast), without the extra year that u and rand carry, and have room
  // for kMaxFleets fleets whatever the gear counts.
  s.quota.create(Extent{1, cntrl.n_box}, Extent{1, kMaxFleets}, Extent{1, cntrl.year(YearSlot::kLast)});
  s.fmax.create(Extent{1, cntrl.n_box}, Extent{1, kMaxFleets}, Extent{1, cntrl.year(YearSlot::kLast)});
}

}  // namespace hake
