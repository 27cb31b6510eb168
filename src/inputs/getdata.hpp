// Loads one run's history: the nine input files, then the spawner-recruit settings and the
// projection base.
#pragma once

#include "state/context.hpp"

namespace hake {

// r: usable-run index (selects the record of binary files); s: scenario index.
// Clears n, f, ssb, w, m and do_steepness, reads the nine inputs, then calls sr_inputs and
// projection_base.
void getdata(RunContext& ctx, int r, int s);

// The clearing and the nine readings alone (the part of getdata before the spawner-recruit step).
void read_inputs(RunContext& ctx, int r, int s);

// The nine input files in their reading order.
enum class InputFile {
  Abundance,
  FishingMortality,
  Weights,
  Catches,
  Discards,
  NaturalMortality,
  Transfer,
  SelectivityModifiers,
  SpawnerRecruit,
};
inline constexpr InputFile kInputOrder[] = {
    InputFile::Abundance,       InputFile::FishingMortality, InputFile::Weights,
    InputFile::Catches,         InputFile::Discards,         InputFile::NaturalMortality,
    InputFile::Transfer,        InputFile::SelectivityModifiers, InputFile::SpawnerRecruit};

// One reading, with its progress line when r = 1 (a checking tool reads the files one by one
// so that an error in one does not hide the others). Discards use the catches already read.
void read_input(RunContext& ctx, InputFile which, int r);

// Spawner-recruit decoding, fit or read-back, and the parameter table (after reading 9).
void sr_inputs(RunContext& ctx, int r, int s);

// Patch, partial F, projection selectivities, discard modifications, historical stock,
// plus-group age and the first projection year.
void projection_base(RunContext& ctx, int r, int s);

}  // namespace hake
