// Placeholder until the projection driver is built.
#include "projection/project.hpp"

namespace hake {
void project(RunContext&) {}
}  // namespace hake
