// The output file set: nine tables per box, kept open for writing and reading back, and the
// scenario file positioned after its scenario count.
#include "control/openfiles.hpp"

#include <cstdio>
#include <memory>

#include "support/fatal.hpp"

namespace hake {

std::string table_name(const Cntrl& /*cntrl*/, int b, int i) {
  const std::string code = kTableCodes[static_cast<std::size_t>(i)];
  return code + (b == 1 ? "-1.OUT" : "-2.OUT");
}

void open_selectivity_listing(RunContext& ctx) {
  ctx.files.sel.open(ctx.path("sel.OUT"), std::ios::out | std::ios::trunc);
  if (!ctx.files.sel) throw Fatal({"ERROR: cannot create sel.OUT"});
}

void openfiles(RunContext& ctx) {
  Cntrl& c = ctx.cntrl;
  ctx.console.message("OPENING OUTPUT FILES");
  ctx.console.empty();

  auto create = [&](int b, int i) {
    std::fstream& t = ctx.files.tables[static_cast<std::size_t>(b)][static_cast<std::size_t>(i)];
    if (t.is_open()) t.close();
    t.clear();
    // Read and write: the summary rewinds these same streams and reads the records back.
    t.open(ctx.path(table_name(c, b, i)), std::ios::in | std::ios::out | std::ios::trunc);
    if (!t.is_open())
      throw Fatal({"ERROR: cannot create the output table " + table_name(c, b, i)});
  };
  for (int b = 1; b <= c.n_box; ++b)
    for (int i = TableClass::kSsbio; i <= TableClass::kBench; ++i) create(b, i);
  for (int b = 1; b <= 2; ++b)
    for (int i = kFirstAdvice; i <= kLastAdvice; ++i) {
      if (ctx.fbar.on && b <= c.n_box)
        create(b, i);
      else  // an earlier run's advice table would pass for this run's
        std::remove(ctx.path(table_name(c, b, i)).c_str());
    }

  open_scenario_file(ctx);
}

void open_scenario_file(RunContext& ctx) {
  Cntrl& c = ctx.cntrl;
  const std::string name = trim_right(c.q_file.name);
  ctx.files.scenario_reader.reset();
  if (ctx.files.scenario.is_open()) ctx.files.scenario.close();
  ctx.files.scenario.clear();
  ctx.files.scenario.open(ctx.path(c.q_file.name));
  if (!ctx.files.scenario.is_open())
    throw Fatal({"ERROR: cannot open the scenario file " + name});
  ctx.files.scenario_reader = std::make_unique<FreeReader>(ctx.files.scenario, name, RealValues::kFiniteOnly);
  FreeReader& rd = *ctx.files.scenario_reader;
  if (!rd.skip_comments())
    throw Fatal({"ERROR: the scenario file " + name + " ends before the number of scenarios"});
  int n = 0;
  rd.read() >> n;
  if (n < 1)
    throw Fatal({"ERROR: the scenario file " + name + " gives " + std::to_string(n) +
                 " scenarios; at least 1 is needed"});
  c.n_scenarios = n;
}

}  // namespace hake
