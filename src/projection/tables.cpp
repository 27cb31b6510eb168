// Writes each usable run's records into the tables the summary reads back.
#include "projection/tables.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "control/openfiles.hpp"
#include "dynamics/advice.hpp"
#include "support/fatal.hpp"
#include "support/number_format.hpp"

namespace hake {

namespace {

// The stream is tested right after the insertion, so a failed write stops the run with the name of
// its table. A stream that has failed stays failed, so an error from an earlier write to it is
// caught here too.
void put(std::fstream& f, const std::string& text, const Cntrl& c, int b, int i) {
  f << text;
  if (!f) throw Fatal({"ERROR: cannot write the output table " + table_name(c, b, i)});
}

// One record of each advice table of box b. The catch adds the discards to the yield as held,
// before either is rounded for the tables.
void write_advice_records(RunContext& ctx, int b, int s, int run, std::vector<double>& v) {
  const Cntrl& c = ctx.cntrl;
  const int ny = c.year(YearSlot::kLast);
  auto& files = ctx.files.tables[static_cast<std::size_t>(b)];
  std::string rec;
  // The class number i picks the quantity, the open file and the name put() reports, so the three
  // stay in step. The total catch is reached through the default case.
  for (int i = kFirstAdvice; i <= kLastAdvice; ++i) {
    for (int y = 1; y <= ny; ++y) {
      double x = 0.0;
      switch (i) {
        case TableClass::kFbarTotal: x = fbar_total(ctx, b, y, ctx.fbar); break;
        case TableClass::kFbarLanded: x = fbar_landed(ctx, b, y, ctx.fbar); break;
        case TableClass::kDiscards: x = discarded_weight(ctx, b, y); break;
        default: x = ctx.stats.sum_yld(b, y) + discarded_weight(ctx, b, y); break;
      }
      v[static_cast<std::size_t>(y - 1)] = x;
    }
    rec.clear();
    append_class_record(rec, s, run, v.data(), ny);
    put(files[static_cast<std::size_t>(i)], rec, c, b, i);
  }
}

}  // namespace

// Appends to out without clearing it, so callers clear their buffer between records. The line
// break is written before a value, not after one: with 200 values there is no empty continuation
// line, and with 201 the last value stands alone on the second line.
void append_class_record(std::string& out, int scenario, int run, const double* values, int n) {
  out += ' ';
  out += format_i(scenario, 5);
  out += ' ';
  out += format_i(run, 5);
  for (int i = 0; i < n; ++i) {
    if (i > 0 && i % kValuesPerLine == 0) out += '\n';
    out += ' ';
    out += format_e(values[i], 12, 4);
  }
  out += '\n';
}

// " RUN #" is six characters, the same as the blank and five-column run number of
// append_bench_line, and each label fills the 12 columns of its value.
std::string bench_header() {
  std::string h = " RUN #";
  for (const BenchFieldDef& field : kBenchRecord) {
    h += ' ';
    h += right_align(field.label, 12);
  }
  return h;
}

void append_bench_line(std::string& out, int run, const double* values) {
  out += ' ';
  out += format_i(run, 5);
  for (int i = 0; i < kBenchFields; ++i) {
    out += ' ';
    out += format_e(values[i], 12, 4);
  }
  out += '\n';
}

// k counts from 1 and the run number written is k - 1, so k = 1 is run 0.
void write_run_records(RunContext& ctx, int s, int k) {
  const Cntrl& c = ctx.cntrl;
  const Statistics& st = ctx.stats;
  const int ny = c.year(YearSlot::kLast);
  const int run = k - 1;
  // One buffer serves the yearly, per-gear and benchmark records in turn, so it is sized for the
  // longest of the three.
  std::vector<double> v(static_cast<std::size_t>(std::max(ny, std::max(gmax(c), kBenchFields))));
  std::string rec;
  for (int b = 1; b <= c.n_box; ++b) {
    auto& files = ctx.files.tables[static_cast<std::size_t>(b)];
    for (int i = TableClass::kSsbio; i <= TableClass::kFapex; ++i) {
      for (int y = 1; y <= ny; ++y) {
        double x = 0.0;
        switch (i) {
          case TableClass::kSsbio: x = st.ssb(b, y); break;
          case TableClass::kYield: x = st.sum_yld(b, y); break;
          case TableClass::kBioF: x = st.fbiomass(b, y); break;
          case TableClass::kBioT: x = st.biomass(b, y); break;
          case TableClass::kSsnum: x = st.ssn(b, y); break;
          case TableClass::kRecrt: x = st.n(b, c.age(1, b), y); break;
          default: x = st.f100(b, y); break;
        }
        v[static_cast<std::size_t>(y - 1)] = x;
      }
      rec.clear();
      append_class_record(rec, s, run, v.data(), ny);
      put(files[static_cast<std::size_t>(i)], rec, c, b, i);
    }
    if (ctx.fbar.on) write_advice_records(ctx, b, s, run, v);
    // Current F and the benchmarks are looked up by run and box, not by scenario, so they are
    // written during scenario 1 alone. The skip has to stay below the class and advice tables,
    // which need a record for each scenario.
    if (s != 1) continue;
    for (int g = 1; g <= c.n_gears(b); ++g) v[static_cast<std::size_t>(g - 1)] = st.f_current(k, b, g);
    rec.clear();
    append_class_record(rec, 1, run, v.data(), c.n_gears(b));
    put(files[TableClass::kFcurr], rec, c, b, TableClass::kFcurr);
    rec.clear();
    // The header goes out together with the line of run 0, ahead of the later runs' lines.
    if (k == 1) rec = bench_header() + '\n';
    for (int j = 1; j <= kBenchFields; ++j) v[static_cast<std::size_t>(j - 1)] = st.benchmarks(k, b, j);
    append_bench_line(rec, run, v.data());
    put(files[TableClass::kBench], rec, c, b, TableClass::kBench);
  }
}

}  // namespace hake
