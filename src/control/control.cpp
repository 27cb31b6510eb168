// Placeholder until the control phase is built.
#include "control/control.hpp"

namespace hake {
void control(RunContext&) {}
void readit(RunContext&, FreeReader&, int, int, int, int*, double*, std::string*) {}
}  // namespace hake
