// Fuzzes the binary results records. Two boxes of the two-fleet example's ages (1..8) and years
// (1991-2020), one fleet each, so that every input with a binary form takes it: abundance, F,
// catches, natural mortality, transfer coefficients and the spawner-recruit record all read the
// fuzz input as their file. Weights, discards and selectivity modifiers, which are text only,
// are written once at start-up. Records 1 to 3 are read in turn, as three usable runs would.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.hpp"
#include "inputs/getdata.hpp"
#include "state/statistics.hpp"
#include "support/fatal.hpp"

namespace {

constexpr int kFirstYear = 1991, kYears = 30, kAges = 8;

const char* kControl =
    "1\n2\n2\n90\n-4711\n0\n3\n0\n0.5\n2\n1991 2020 2035\n1 8 8\n2018 2020\n"
    "1992 2020 1991 2019\n1\n"
    "1\n10.0\n0 0.2 0.6 0.9 1 1 1 1\n"
    "1 70 0.22 -1.1 1 1.0E-5 3 0 0\n1 70 0.22 -1.1 1 1.0E-5 3 6 0\n"
    "1\n10.0\n0 0.2 0.6 0.9 1 1 1 1\n"
    "1 70 0.22 -1.1 1 1.0E-5 3 0 0\n1 70 0.22 -1.1 1 1.0E-5 3 6 0\n"
    "0 proj.scn\n1 fuzz.bin\n1 fuzz.bin\n0 w.txt\n1 fuzz.bin\n1 fuzz.bin\n0 s.txt\n"
    "1 fuzz.bin\n1 fuzz.bin\n0 d.txt\n";

// Text files of the two boxes: `id` the leading fields of one record, then kAges values.
std::string text_file(bool with_fleet0, bool with_year, const char* value) {
  std::string out;
  for (int b = 1; b <= 2; ++b)
    for (int g = with_fleet0 ? 0 : 1; g <= 1; ++g)
      for (int y = 0; y < (with_year ? kYears : 1); ++y) {
        out += std::to_string(b) + " " + std::to_string(g);
        if (with_year) out += " " + std::to_string(kFirstYear + y);
        for (int a = 0; a < kAges; ++a) out += std::string(" ") + value;
        out += "\n";
      }
  return out;
}

hake::Cntrl make_settings() {
  using namespace hake::fuzz;
  write_file(scratch().file("w.txt"), text_file(true, true, "0.5"));
  write_file(scratch().file("d.txt"), text_file(false, true, "0.1"));
  write_file(scratch().file("s.txt"), text_file(false, false, "1.0"));
  return settings_from("binary.ctl", kControl);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hake::fuzz;
  static const hake::Cntrl settings = make_settings();
  write_file(scratch().file("fuzz.bin"), as_string(data, size));
  Session s;
  s.ctx.cntrl = settings;
  for (int r = 1; r <= 3; ++r) {
    try {
      hake::allocation(s.ctx.cntrl, s.ctx.stats);
      hake::read_inputs(s.ctx, r, 1);
    } catch (const hake::Fatal& e) {
      hake::fuzz::refused(e);
    }
    hake::release_run_arrays(s.ctx.stats);
  }
  return 0;
}
