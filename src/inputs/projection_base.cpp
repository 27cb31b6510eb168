// Placeholder until the projection base is built.
#include "inputs/getdata.hpp"
#include "support/fatal.hpp"

namespace hake {
void projection_base(RunContext&, int) { throw Fatal({"ERROR: projection base not built yet"}); }
}  // namespace hake
