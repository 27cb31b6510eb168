// Byte layout of the per-run tables: class records with continuation lines, the benchmark
// header and data line, and which tables get records in which scenario and run.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

#include "control/openfiles.hpp"
#include "projection/tables.hpp"
#include "projection_fixture.hpp"

namespace hake {
namespace {

using testing::TestRun;

// Scenario and run take 6 columns each and every value 13, with four significant digits after a
// leading zero, so 1234.5678 becomes 0.1235E+04. A three-digit exponent drops the E to keep the
// width: 1e-120 is 0.1000-119.
TEST(ClassRecord, ColumnsAndNumberLayout) {
  const double v[] = {1234.5678, -1.0, 0.0, std::numeric_limits<double>::quiet_NaN(), 1e-120};
  std::string out;
  append_class_record(out, 2, 13, v, 5);
  EXPECT_EQ(out,
            "     2    13   0.1235E+04  -0.1000E+01   0.0000E+00          NaN   0.1000-119\n");
}

// A record of 201 values gives a line of 12 + 200 x 13 = 2612 characters and one of 13. An empty
// record still writes its scenario and run, and an exact multiple such as 400 adds no empty line
// at the end.
TEST(ClassRecord, ContinuationLinesEvery200Values) {
  struct Case {
    int n;
    std::vector<int> per_line;
  } cases[] = {{0, {0}}, {1, {1}}, {200, {200}}, {201, {200, 1}}, {250, {200, 50}},
               {400, {200, 200}}, {401, {200, 200, 1}}};
  for (const auto& cs : cases) {
    std::vector<double> v(static_cast<std::size_t>(cs.n), 2.0);
    std::string out;
    append_class_record(out, 1, 0, v.data(), cs.n);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t e; (e = out.find('\n', start)) != std::string::npos; start = e + 1)
      lines.push_back(out.substr(start, e - start));
    // After the loop start stands just past the last line end, so it equals the size only if
    // nothing follows that line end.
    ASSERT_EQ(start, out.size()) << "record must end with a line end";
    ASSERT_EQ(lines.size(), cs.per_line.size()) << cs.n;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::size_t prefix = i == 0 ? 12 : 0;  // scenario and run columns on the first only
      EXPECT_EQ(lines[i].size(), prefix + 13u * static_cast<std::size_t>(cs.per_line[i])) << cs.n;
      if (i > 0) {
        EXPECT_EQ(lines[i].substr(0, 13), "   0.2000E+01");
      }
    }
  }
}

// Labels and values share one layout, 6 columns for the run and 38 fields of 13, so each label
// stands over its value. The header comes without a line end, while the data line includes one,
// hence the extra character in its size.
TEST(BenchTable, HeaderLabelsAndDataLine) {
  const std::string h = bench_header();
  EXPECT_EQ(h.size(), 6u + 38u * 13u);
  EXPECT_EQ(h.substr(0, 6 + 26), " RUN #        F MSY         MSY ");
  // Skips the run column and the first 28 labels, leaving the last ten.
  EXPECT_EQ(h.substr(6 + 13 * 28), " F 90% Y/Rmax Y 90% Y/Rmax  90% Y/R max      S/R 90%      SSB 90%"
                                    "   F 75% Fmax   Y 75% Fmax Y/R 75% Fmax S/R 75% Fmax SSB 75% Fmax");
  std::vector<double> v(38);
  for (int i = 0; i < 38; ++i) v[static_cast<std::size_t>(i)] = i + 1;
  std::string line;
  append_bench_line(line, 7, v.data());
  EXPECT_EQ(line.substr(0, 32), "     7   0.1000E+01   0.2000E+01");
  EXPECT_EQ(line.size(), 6u + 38u * 13u + 1u);
  EXPECT_EQ(line.substr(line.size() - 14), "   0.3800E+02\n");
}

// Two boxes with different fleet counts, years 1..3: records written for (s, k) and read back.
TEST(RunRecords, TablesFilledByScenarioAndRun) {
  const testing::ScratchDir scratch("tables");
  scratch.write("s.scn", "2\n");
  TestRun h(scratch);
  testing::basic_settings(h, 2, 2, 3, 1, 3, 2, 1).loops(3);
  Cntrl& c = h.ctx.cntrl;
  c.q_file.name = pad("s.scn", kNameWidth);
  openfiles(h.ctx);
  Statistics& st = h.ctx.stats;
  create_project_arrays(c, st);
  // Pairs of scenario and run index. The index starts at 1 but the tables show it less one, so k =
  // 1 appears as run 0.
  const std::pair<int, int> runs[] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
  for (auto [s, k] : runs) {
    // The run arrays are allocated afresh for each pair and released after its records are
    // written, so every value has to be set again inside the loop.
    allocation(c, st);
    for (int b = 1; b <= 2; ++b) {
      for (int y = 1; y <= 3; ++y) {
        // The digits spell out scenario, run, box and year: scenario 2, run 1, box 2, year 3 gives
        // 2123, so a misplaced value shows where it came from.
        const double base = 1000.0 * s + 100.0 * k + 10.0 * b + y;
        st.ssb(b, y) = base;
        st.sum_yld(b, y) = base + 0.1;
        st.fbiomass(b, y) = base + 0.2;
        st.biomass(b, y) = base + 0.3;
        st.ssn(b, y) = base + 0.4;
        // The youngest age supplies the recruits. The added 0.7 rounds up in print, so 1111.7
        // appears as 0.1112E+04.
        st.n(b, 1, y) = base + 0.7;
        st.n(b, 2, y) = -1;  // not the youngest age: never written
        st.f100(b, y) = base + 0.6;
      }
      // Fleet 2 is filled for box 2 as well, although that box has one fleet, so Fcurr-2.OUT shows
      // that only the box's own fleets are written.
      for (int g = 1; g <= 2; ++g) st.f_current(k, b, g) = 0.1 * g + b;
      if (s == 1)
        for (int j = 1; j <= 38; ++j) st.benchmarks(k, b, j) = 100.0 * b + j;
    }
    write_run_records(h.ctx, s, k);
    release_run_arrays(st);
  }
  // The tables are still open in h, so buffered records must reach the files before they are read
  // back.
  for (auto& box : h.ctx.files.tables)
    for (auto& f : box) f.flush();
  EXPECT_EQ(scratch.read("SSBIO-2.OUT"),
            "     1     0   0.1121E+04   0.1122E+04   0.1123E+04\n"
            "     1     1   0.1221E+04   0.1222E+04   0.1223E+04\n"
            "     2     0   0.2121E+04   0.2122E+04   0.2123E+04\n"
            "     2     1   0.2221E+04   0.2222E+04   0.2223E+04\n");
  EXPECT_EQ(scratch.read("RECRT-1.OUT").substr(0, 52),
            "     1     0   0.1112E+04   0.1113E+04   0.1114E+04\n");
  // Fcurr: scenario 1 only, n_gears(b) values.
  EXPECT_EQ(scratch.read("Fcurr-1.OUT"),
            "     1     0   0.1100E+01   0.1200E+01\n"
            "     1     1   0.1100E+01   0.1200E+01\n");
  EXPECT_EQ(scratch.read("Fcurr-2.OUT"),
            "     1     0   0.2100E+01\n"
            "     1     1   0.2100E+01\n");
  const std::string bench = scratch.read("BENCH-2.OUT");
  EXPECT_EQ(bench.substr(0, bench.find('\n')), bench_header());
  // The header and one line for each of the two runs of scenario 1; scenario 2 adds none.
  EXPECT_EQ(std::count(bench.begin(), bench.end(), '\n'), 3);
  // Run index 2 prints as run 1, and the first benchmark of box 2 is 100 x 2 + 1 = 201.
  EXPECT_NE(bench.find("\n     1   0.2010E+03"), std::string::npos);
  for (const char* code : {"YIELD", "BIO_f", "BIO_t", "SSNUM", "Fapex"}) {
    const std::string t = scratch.read(std::string(code) + "-1.OUT");
    // Unlike the Fcurr and BENCH tables, these get a record for every pair, two scenarios by two
    // runs.
    EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 4) << code;
  }
  // The last year of the last pair for box 1: 2213 + 0.6 rounds to 2214.
  EXPECT_NE(scratch.read("Fapex-1.OUT").find("   0.2214E+04\n"), std::string::npos);
}

}  // namespace
}  // namespace hake
