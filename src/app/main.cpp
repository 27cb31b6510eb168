// Program entry, above the three phases: banner, "sel.OUT", then the control, projection and
// summary phases through their public headers. The only place where a fatal stop is caught and
// turned into the exit status.
#include <exception>
#include <iostream>
#include <string>
#include <utility>

#include "control/banner.hpp"
#include "control/command_line.hpp"
#include "control/control.hpp"
#include "control/openfiles.hpp"
#include "control/run_marker.hpp"
#include "inputs/discard_weights.hpp"
#include "projection/project.hpp"
#include "release/release.hpp"
#include "summary/results.hpp"
#include "support/fatal.hpp"

int main(int argc, char** argv) {
  hake::ProgramOptions options;
  if (const int status = hake::command_line(argc, argv, std::cout, std::cerr, options);
      status >= 0)
    return status;
  hake::Console console(std::cin, std::cout);
  hake::RunContext ctx(console);
  ctx.fbar = options.fbar;
  ctx.advice = std::move(options.advice);
  hake::RunMarker marker(ctx.dir);
  try {
    console.empty(8);
    for (const auto& line : hake::banner_lines()) console.message(line);
    console.empty(3);
    // Tools that read the console log learn the ages of the advice tables here.
    if (ctx.fbar.on) console.message(hake::fbar_line(ctx.fbar));
    for (const auto& line : hake::advice_lines(ctx.advice)) console.message(line);
    marker.start();
    if constexpr (hake::release::kSelectivityListing) hake::open_selectivity_listing(ctx);
    hake::control(ctx);
    hake::check_fbar_ages(ctx.cntrl, ctx.fbar);
    hake::check_advice_inputs(ctx.cntrl, ctx.advice);
    hake::read_discard_weights(ctx);
    hake::project(ctx);
    hake::results(ctx);
    if (ctx.files.sel.is_open()) {
      ctx.files.sel.close();
      if (!ctx.files.sel) throw hake::Fatal({"ERROR: cannot write sel.OUT"});
    }
    marker.finish();
  } catch (const hake::Fatal& stop) {
    for (const auto& line : stop.lines()) console.message(line);
    std::cout.flush();
    marker.fail(stop.lines());
    return stop.status();
  } catch (const std::exception& fault) {
    // A fault of the program itself (an index outside its array, memory): still one clear
    // line and a failure status rather than an abort.
    const std::string line = std::string("ERROR: internal fault: ") + fault.what();
    console.message(line);
    std::cout.flush();
    marker.fail({line});
    return 2;
  }
  std::cout.flush();
  return 0;
}
