// Placeholder until the summary phase is built.
#include "summary/results.hpp"

namespace hake {
void results(RunContext&) {}
}  // namespace hake
