// Fuzzes the scenario file: the input is opened as the scenario file of the plaice settings
// (one fleet, 13 projection years) and then of the two-fleet settings (two fleets, 15 years);
// each time the scenario count is read and every scenario's two blocks after it.
#include <cstddef>
#include <cstdint>

#include "control/openfiles.hpp"
#include "fuzz_support.hpp"
#include "projection/scenario.hpp"
#include "state/statistics.hpp"
#include "support/fatal.hpp"

namespace {

void read_all(const hake::Cntrl& settings) {
  using namespace hake::fuzz;
  Session s;
  s.ctx.cntrl = settings;
  s.ctx.cntrl.q_file.name = hake::pad("fuzz.scn", hake::kNameWidth);
  try {
    hake::openfiles(s.ctx);
    hake::create_project_arrays(s.ctx.cntrl, s.ctx.stats);
    // Every scenario takes at least two lines, so the file's length bounds the loop.
    for (int sc = 1; sc <= s.ctx.cntrl.n_scenarios; ++sc) hake::read_scenario(s.ctx, sc);
  } catch (const hake::Fatal& e) {
    hake::fuzz::refused(e);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hake::fuzz;
  static const hake::Cntrl plaice = settings_from("plaice.ctl", kPlaiceControl);
  static const hake::Cntrl twofleet = settings_from("twofleet.ctl", kTwoFleetControl);
  write_file(scratch().file("fuzz.scn"), as_string(data, size));
  read_all(plaice);
  read_all(twofleet);
  return 0;
}
