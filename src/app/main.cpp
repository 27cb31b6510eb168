// Program entry, above the three phases: banner, "sel.OUT", then the control, projection and
// summary phases through their public headers. The only place where a fatal stop is caught and
// turned into the exit status.
#include <exception>
#include <iostream>
#include <string>

#include "control/banner.hpp"
#include "control/control.hpp"
#include "control/openfiles.hpp"
#include "projection/project.hpp"
#include "release/release.hpp"
#include "summary/results.hpp"
#include "support/fatal.hpp"

int main() {
  hake::Console console(std::cin, std::cout);
  hake::RunContext ctx(console);
  try {
    console.empty(8);
    for (const auto& line : hake::banner_lines()) console.message(line);
    console.empty(3);
    if constexpr (hake::release::kSelectivityListing) hake::open_selectivity_listing(ctx);
    hake::control(ctx);
    hake::project(ctx);
    hake::results(ctx);
  } catch (const hake::Fatal& stop) {
    for (const auto& line : stop.lines()) console.message(line);
    std::cout.flush();
    return stop.status();
  } catch (const std::exception& fault) {
    // A fault of the program itself (an index outside its array, memory): still one clear
    // line and a failure status rather than an abort.
    console.message(std::string("ERROR: internal fault: ") + fault.what());
    std::cout.flush();
    return 2;
  }
  std::cout.flush();
  return 0;
}
