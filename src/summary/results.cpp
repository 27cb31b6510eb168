// The summary phase: every table of every box read back from its start, the .STA summaries
// written, the tables closed.
#include "summary/results.hpp"

#include <string>

#include "summary/summarize.hpp"
#include "support/fatal.hpp"

namespace hake {

namespace {

// clear() comes first because seekg() does nothing on a stream whose fail flag is still set from
// earlier reading.
void rewind(std::fstream& table) {
  table.clear();
  table.seekg(0);
}

// The projections wrote these tables through a buffer: a full disk shows when it is flushed.
void flush_written(std::fstream& table, const std::string& name) {
  table.flush();
  // Stream error flags stay set, so this also catches a write that failed earlier, not just the
  // flush.
  if (!table) throw Fatal({"ERROR: cannot write the output table " + name});
}

}  // namespace

void results(RunContext& ctx) {
  const Cntrl& c = ctx.cntrl;
  ctx.console.message("COMPUTING SUMMARY STATISITICS");
  // summarize() takes n as the bootstrap runs alone and reads n + 1 rows, run 0 being the
  // deterministic one.
  const int n = c.n_boots;
  const int years = c.year(YearSlot::kLast);
  const int first_year = c.year(YearSlot::kFirstCalendar);

  for (int b = 1; b <= c.n_box; ++b) {
    auto& tables = ctx.files.tables[static_cast<std::size_t>(b)];
    const std::string suffix = "-" + std::to_string(b);
    auto table_name = [&](int i) { return c.class_code(i) + suffix + ".OUT"; };

    // The advice tables are there only when the run was asked for them.
    auto written = [&](int i) {
      return i < kFirstAdvice || tables[static_cast<std::size_t>(i)].is_open();
    };
    // The benchmark table is flushed and closed like the others but not read back, since its
    // summary is built from the records in memory.
    auto read_back = [&](int i) { return i != TableClass::kBench && written(i); };
    for (int i = TableClass::kSsbio; i <= kLastAdvice; ++i)
      if (written(i))
        flush_written(tables[static_cast<std::size_t>(i)],
                      std::string(kTableCodes[static_cast<std::size_t>(i)]) + suffix + ".OUT");
    // Rewinding has to wait until the flush check is done, because it clears the error flags that
    // check looks at.
    for (int i = TableClass::kSsbio; i <= kLastAdvice; ++i)
      if (read_back(i)) rewind(tables[static_cast<std::size_t>(i)]);

    ctx.console.message("SUMMARIZING BENCHMARKS");
    summarize(ctx, {.source = RowSource::benchmarks(b),
                    .name = kTableCodes[TableClass::kBench] + suffix + ".STA",
                    .columns = kBenchFields,
                    .runs = n,
                    .ci = c.ci,
                    .first_year = first_year});

    for (int i = TableClass::kSsbio; i <= kLastAdvice; ++i) {
      if (!read_back(i)) continue;
      const std::string& code = c.class_code(i);
      std::string label = code;
      // Codes are padded on the left to 8, so SSBIO is shown with three blanks before it; longer
      // codes stay whole.
      if (label.size() < 8) label.insert(0, 8 - label.size(), ' ');
      ctx.console.message("SUMMARIZING " + label);
      auto& table = tables[static_cast<std::size_t>(i)];
      const std::string out = code + suffix + ".STA";
      // This table has one column per fleet of the box and one block of rows, while the others
      // have a column per year and a block per scenario.
      if (i == TableClass::kFcurr) {
        summarize(ctx, {.source = RowSource::fleet_table(table, table_name(i), b),
                        .name = out,
                        .columns = c.n_gears(b),
                        .runs = n,
                        .ci = c.ci,
                        .first_year = first_year});
      } else {
        summarize(ctx, {.source = RowSource::year_table(table, table_name(i), b),
                        .name = out,
                        .columns = years,
                        .runs = n,
                        .blocks = c.n_scenarios,
                        .ci = c.ci,
                        .first_year = first_year});
      }
    }

    auto& ssb_table = tables[TableClass::kSsbio];
    for (const RelativeSummary& r : kRelativeSummaries) {
      ctx.console.message(r.message);
      // The SSBIO summary and each relative one leave the table positioned after the rows they
      // read, so it has to go back to the start each time.
      rewind(ssb_table);
      summarize(ctx, {.source = RowSource::year_table(ssb_table, table_name(TableClass::kSsbio), b),
                      .name = std::string(r.code) + suffix + ".STA",
                      .columns = years,
                      .runs = n,
                      .blocks = c.n_scenarios,
                      .divisor = r.divisor,
                      .ci = c.ci,
                      .first_year = first_year});
    }

    for (int i = TableClass::kSsbio; i <= kLastAdvice; ++i) {
      auto& t = tables[static_cast<std::size_t>(i)];
      // close() on a file that is not open sets the fail flag, so unopened advice tables have to
      // be skipped before the test below.
      if (!t.is_open()) continue;
      t.clear();  // reading back left end-of-file flags; every write was checked above
      t.close();
      if (!t)
        throw Fatal({"ERROR: cannot close the output table " +
                     std::string(kTableCodes[static_cast<std::size_t>(i)]) + suffix + ".OUT"});
    }
  }
}

}  // namespace hake
