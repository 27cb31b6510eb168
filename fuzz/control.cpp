// Fuzzes the control phase: the input is the control file; the console names it and answers
// the sex-specific run's "press ENTER" pause.
#include <cstddef>
#include <cstdint>

#include "control/control.hpp"
#include "fuzz_support.hpp"
#include "support/fatal.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hake::fuzz;
  write_file(scratch().file("fuzz.ctl"), as_string(data, size));
  Session s("fuzz.ctl\n\n\n");
  try {
    hake::control(s.ctx);
  } catch (const hake::Fatal& e) {
    hake::fuzz::refused(e);
  }
  return 0;
}
