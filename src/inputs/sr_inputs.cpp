// Placeholder until the spawner-recruit input step is built.
#include "inputs/getdata.hpp"
#include "support/fatal.hpp"

namespace hake {
void sr_inputs(RunContext&, int, int) { throw Fatal({"ERROR: spawner-recruit inputs not built yet"}); }
}  // namespace hake
