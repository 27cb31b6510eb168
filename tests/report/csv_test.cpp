// The long CSV against the tables it came from: every value of every table, read back from the
// CSV, equals the number written in the table text; the benchmark CSV names its 38 fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <tuple>

#include "report/reference.hpp"
#include "report/report.hpp"
#include "report/run_data.hpp"
#include "report_fixture.hpp"

namespace hake::report {
namespace {

using testing::ScratchDir;
using testing::Synthetic;

// The table text taken apart by blanks alone: (scenario, run, column) -> value text.
std::map<std::tuple<int, int, int>, std::string> table_cells(const std::string& text, int width) {
  std::map<std::tuple<int, int, int>, std::string> cells;
  std::istringstream in(text);
  std::string tok;
  int scenario = 0, run = 0, col = width;
  while (in >> tok) {
    if (col == width) {
      scenario = std::stoi(tok);
      in >> tok;
      run = std::stoi(tok);
      col = 0;
      continue;
    }
    cells[{scenario, run, col++}] = tok;
  }
  return cells;
}

double number(const std::string& s) {
  if (s == "NA" || s == "NaN") return std::nan("");
  return std::strtod(s.c_str(), nullptr);
}

bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

TEST(TidyCsv, EveryTableValueRoundTrips) {
  ScratchDir dir;
  Synthetic p;
  p.scenarios = 3;
  p.boots = 4;
  p.years = 205;  // records continue past 200 values
  p.last_assessment = 195;
  p.fleets = 3;
  p.first_year = 1970;
  testing::write_synthetic(dir, p);
  // Extremes the layout must carry: a negative value, zero, a three-digit exponent, NaN.
  std::string ssb = dir.read("SSBIO-1.OUT");
  ssb.replace(12, 13, "  -0.1000E+01");
  ssb.replace(25, 13, "   0.0000E+00");
  ssb.replace(38, 13, "   0.1234+100");
  ssb.replace(51, 13, "          NaN");
  dir.write("SSBIO-1.OUT", ssb);

  LoadOptions opt;
  opt.dir = dir.dir().string();
  const RunData run = load_run(opt);
  const Outputs out = build_report(run, Settings{});
  std::string csv;
  for (const auto& o : out)
    if (o.name == "tables-1.csv") csv = output_text(o);
  ASSERT_FALSE(csv.empty());

  static const char* codes[] = {"SSBIO", "YIELD", "BIO_f", "BIO_t", "SSNUM", "RECRT", "Fapex", "Fcurr"};
  std::map<std::string, std::map<std::tuple<int, int, int>, std::string>> tables;
  for (const char* c : codes)
    tables[c] = table_cells(dir.read(std::string(c) + "-1.OUT"), std::string(c) == "Fcurr" ? 3 : 205);

  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "box,class,unit,scenario,label,run,year,fleet,value");
  std::size_t rows = 0;
  while (std::getline(in, line)) {
    const auto f = testing::split_csv(line);
    ASSERT_EQ(f.size(), 9u) << line;
    const bool fleet = f[1] == "Fcurr";
    EXPECT_EQ(f[0], "1");
    EXPECT_EQ(fleet ? f[6] : f[7], "NA") << line;
    EXPECT_EQ(f[4], "scenario " + f[3]);
    const int col = fleet ? std::stoi(f[7]) - 1 : std::stoi(f[6]) - 1970;
    const auto& cells = tables.at(f[1]);
    const auto it = cells.find({std::stoi(f[3]), std::stoi(f[5]), col});
    ASSERT_NE(it, cells.end()) << line;
    std::string text = it->second;
    if (text == "0.1234+100") text = "0.1234E+100";
    EXPECT_TRUE(same(number(f[8]), number(text))) << line << " vs " << it->second;
    ++rows;
  }
  std::size_t cells = 0;
  for (const auto& t : tables) cells += t.second.size();
  EXPECT_EQ(rows, cells);  // nothing dropped, nothing added
  EXPECT_NE(csv.find("1,SSBIO,thousand t,1,scenario 1,0,1970,NA,-1\n"), std::string::npos);
  EXPECT_NE(csv.find("1,SSBIO,thousand t,1,scenario 1,0,1973,NA,NA\n"), std::string::npos);
  EXPECT_NE(csv.find("\n1,Fapex,per year,"), std::string::npos);
  EXPECT_NE(csv.find("\n1,YIELD,t,"), std::string::npos);
}

TEST(TidyCsv, RunInfoCountsTheRowsOfEveryTidyFileCompressedOrNot) {
  // Above 1,000 runs the files with a row per run are compressed; their counts are of the rows
  // inside. Two boxes with the advice tables: every kind of file the report writes.
  ScratchDir dir;
  Synthetic p;
  p.boots = kGzipAbove + 1;
  p.boxes = 2;
  p.years = 6;
  p.last_assessment = 3;
  p.advice = true;
  testing::write_synthetic(dir, p);
  LoadOptions opt;
  opt.dir = dir.dir().string();
  opt.console = dir.path("console.log");
  dir.write("console.log", " FBAR AGES 2 TO 4\n");
  RunData run = load_run(opt);
  Settings s;
  s.levels[0].blim = s.levels[1].blim = 1.0;
  apply_reference_points(run, s);
  const Outputs out = build_report(run, s);
  std::string info;
  for (const auto& o : out)
    if (o.name == "run-info.csv") info = output_text(o);
  int counted = 0, compressed = 0;
  for (const auto& o : out) {
    const bool gz = o.name.size() > 7 && o.name.compare(o.name.size() - 7, 7, ".csv.gz") == 0;
    if (!gz && (o.name.size() < 4 || o.name.compare(o.name.size() - 4, 4, ".csv") != 0)) continue;
    EXPECT_EQ(o.gzip, gz) << o.name;
    const std::string text = output_text(o);
    const auto rows = std::count(text.begin(), text.end(), '\n') - 1;
    EXPECT_NE(info.find("\nrows_" + o.name + "," + std::to_string(rows) + "\n"), std::string::npos)
        << o.name << "\n" << info;
    ++counted;
    compressed += gz;
  }
  EXPECT_EQ(counted, 2 * 8 + 1);  // per box 8 tidy files, and run-info.csv
  EXPECT_EQ(compressed, 2 * 2);   // tables and benchmarks of each box
  // Its own count last, so that a cut at any line end loses it.
  const auto lines = std::count(info.begin(), info.end(), '\n');
  EXPECT_EQ(info.substr(info.rfind('\n', info.size() - 2) + 1), "rows_run-info.csv," + std::to_string(lines - 1) + "\n");
}

TEST(TidyCsv, BenchmarksHaveNamedFieldsInRecordOrder) {
  ScratchDir dir;
  Synthetic p;
  p.boots = 5;
  p.bad_msy_runs = {2};
  testing::write_synthetic(dir, p);
  LoadOptions opt;
  opt.dir = dir.dir().string();
  const RunData run = load_run(opt);
  std::string csv;
  for (const auto& o : build_report(run, Settings{}))
    if (o.name == "benchmarks-1.csv") csv = output_text(o);
  std::istringstream in(csv);
  std::string header, line;
  std::getline(in, header);
  const auto names = testing::split_csv(header);
  ASSERT_EQ(names.size(), 40u);
  EXPECT_EQ(names[2], "F_MSY");
  EXPECT_EQ(names[7], "SSB_MSY");
  EXPECT_EQ(names[17], "SSB_F01");
  EXPECT_EQ(names[39], "SSB_F75Fmax");
  int run_no = 0;
  while (std::getline(in, line)) {
    const auto f = testing::split_csv(line);
    ASSERT_EQ(f.size(), 40u);
    EXPECT_EQ(f[1], std::to_string(run_no));
    for (int field = 1; field <= 38; ++field)
      EXPECT_EQ(number(f[static_cast<std::size_t>(field + 1)]), run.boxes[0].benchmark(run_no, field));
    ++run_no;
  }
  EXPECT_EQ(run_no, 6);
}

}  // namespace
}  // namespace hake::report
