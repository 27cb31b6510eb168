// The run settings record `cntrl`: filled from the control file, then a few fields set by the
// phases that first learn them, and the work values through which routines share box and year.
#pragma once

#include <array>
#include <string>

#include "state/records.hpp"
#include "support/offset_array.hpp"

namespace hake {

constexpr int kMaxFleets = 100;  // fleets per box
constexpr int kMaxAge = 100;     // ages 0..100
constexpr int kNameWidth = 50;   // file-name field of the settings

// Growth setting of one weight slot: curve type and p1..p7 (p[0] unused).
struct Growth {
  int type = 0;
  std::array<double, 8> p{};
};

// A file named in the control file: kind flag (-1 none, 0 text, other binary) and a 50-wide name.
struct FileSetting {
  int kind = 0;
  std::string name = std::string(kNameWidth, ' ');
};

struct Cntrl {
  // Counts and run structure.
  int n_box = 0;
  int model_type = 0;
  int sr_box = 0;
  OffsetArray<double, 1> sex_fraction{Extent{1, 2}};
  int n_loops = 0;
  int n_boots = 0;
  int n_scenarios = 0;
  OffsetArray<int, 1> n_gears{Extent{1, 2}};
  OffsetArray<int, 1> bad;  // 1..n_loops, sized by control

  // Years and ages.
  OffsetArray<int, 1> year{Extent{1, 5}};
  OffsetArray<int, 2> age{Extent{1, 2}, Extent{1, 2}};  // age(1,b) first age, age(2,b) plus age
  OffsetArray<int, 1> age_plus{Extent{1, 2}};
  OffsetArray<int, 1> sel_type{Extent{1, 2}};
  OffsetArray<int, 1> rec_year{Extent{1, 2}};
  int n_rec = 0;
  OffsetArray<int, 1> ssb_year{Extent{1, 2}};
  int patch = 0;

  // Biology and model options.
  int weight_type = 0;
  OffsetArray<Growth, 2> growth{Extent{1, 2}, Extent{0, kMaxFleets}};
  int errortype = 0;
  int yr_box = 0;
  int seed = 0;
  double ci = 0.0;

  // Files.
  FileSetting q_file, n_file, f_file, w_file, c_file, m_file, s_file, r_file, t_file, d_file;

  // Output class codes class(1..8) (`class` is a keyword); fixed, see TableClass.
  std::string class_code(int i) const { return kTableCodes[static_cast<std::size_t>(i)]; }

  // Fields owned by later phases.
  OffsetArray<int, 1> sr_type{Extent{1, 2}};
  OffsetArray<int, 1> sr_penalty{Extent{1, 2}};
  OffsetArray<int, 1> rec_penalty{Extent{1, 2}};
  OffsetArray<int, 1> do_steepness{Extent{1, 2}};
  OffsetArray<double, 1> var_r{Extent{1, 2}};
  int pr_type = 0;
  int opensrfile = 0;
  OffsetArray<int, 1> box{Extent{1, 5}};

  // Maturity at age, box 1..2, age 0..100.
  OffsetArray<double, 2> maturity{Extent{1, 2}, Extent{0, kMaxAge}};

  // Name of the control file as typed (30 wide), kept for messages.
  std::string control_name;
};

}  // namespace hake
