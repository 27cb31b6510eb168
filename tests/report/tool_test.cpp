// The tool as a user runs it: reading a run directory (long records, the control file, a .STA
// file for the first year), and every refusal: a clear message naming the file, a non-zero
// status, and no output left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "control/control_file.hpp"
#include "report/run_data.hpp"
#include "report_fixture.hpp"
#include "support/fatal.hpp"

namespace hake::report {
namespace {

using testing::Scratch;
using testing::Synthetic;
namespace fs = std::filesystem;

bool has_leftovers(const fs::path& dir) {
  if (!fs::exists(dir)) return false;
  return !fs::is_empty(dir);
}

TEST(ReportTool, HelpAndBadCommandLines) {
  Scratch dir;
  const auto help = testing::run_tool_exe(dir, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: hakecast-report [--out DIR] [--control FILE] [RUNDIR]", 0), 0u)
      << help.out;
  const auto unknown = testing::run_tool_exe(dir, "--colour");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("unknown option --colour"), std::string::npos);
  const auto two = testing::run_tool_exe(dir, "a b");
  EXPECT_EQ(two.status, 2);
  const auto bare = testing::run_tool_exe(dir, "--out");
  EXPECT_EQ(bare.status, 2);
  EXPECT_NE(bare.err.find("--out needs a value"), std::string::npos);
}

TEST(ReportTool, WritesEveryOutputOfATwoBoxRun) {
  Scratch dir;
  Synthetic p;
  p.boxes = 2;
  p.scenarios = 2;
  testing::write_synthetic(dir, p);
  const auto r = testing::run_tool_exe(dir, "'" + dir.dir().string() + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  const fs::path out = dir.dir() / "report";
  for (const char* f :
       {"index.html", "decision-1.csv", "decision-1.txt", "tables-1.csv", "benchmarks-1.csv",
        "kobe-1.svg", "decision-2.csv", "kobe-2.svg", "fan-2-SSBIO-s2.svg", "fan-1-Fapex-s1.svg",
        "fan-1-YIELD-s2.svg", "fan-2-RECRT-s1.svg"})
    EXPECT_TRUE(fs::exists(out / f)) << f;
  for (const auto& e : fs::directory_iterator(out))
    EXPECT_EQ(e.path().extension() == ".tmp", false) << e.path();
  // The index links what was written.
  const std::string index = dir.read("report/index.html");
  EXPECT_NE(index.find("href=\"decision-2.csv\""), std::string::npos);
  EXPECT_NE(index.find("src=\"fan-2-SSBIO-s2.svg\""), std::string::npos);
  EXPECT_NE(index.find("80% is used"), std::string::npos);  // no --control: default level said
}

struct Refusal {
  const char* name;
  // Breaks a good two-box run directory; returns the text the message must contain.
  std::string (*spoil)(const Scratch&);
  const char* extra_args;
};

std::string cut_mid_record(const Scratch& d) {
  std::string t = d.read("SSBIO-1.OUT");
  t.resize(t.size() - 14);  // the last value and its line end
  d.write("SSBIO-1.OUT", t + "\n");
  return "SSBIO-1.OUT";
}
std::string cut_at_record(const Scratch& d) {
  std::string t = d.read("YIELD-1.OUT");
  t.resize(t.rfind('\n', t.size() - 2) + 1);  // drop the last record whole
  d.write("YIELD-1.OUT", t);
  return "YIELD-1.OUT";
}
std::string drop_bench_2(const Scratch& d) {
  fs::remove(d.dir() / "BENCH-2.OUT");
  return "BENCH-2.OUT";
}
std::string short_bench(const Scratch& d) {
  std::string t = d.read("BENCH-1.OUT");
  t.resize(t.rfind('\n', t.size() - 2) + 1);
  d.write("BENCH-1.OUT", t);
  return "BENCH-1.OUT";
}
std::string letters(const Scratch& d) {
  std::string t = d.read("Fapex-2.OUT");
  t.replace(t.find("0.", 20), 10, "abcdefghij");
  d.write("Fapex-2.OUT", t);
  return "Fapex-2.OUT";
}
std::string no_tables(const Scratch& d) {
  for (const auto& e : fs::directory_iterator(d.dir())) fs::remove(e.path());
  return "SSBIO-1.OUT";
}
std::string missing_class(const Scratch& d) {
  fs::remove(d.dir() / "RECRT-1.OUT");
  return "RECRT-1.OUT";
}
std::string missing_control(const Scratch&) { return "nothere.ctl"; }

TEST(ReportTool, RefusesBrokenRunsNamingTheFileAndWritingNothing) {
  const Refusal cases[] = {
      {"directory without tables", no_tables, ""},
      {"a table cut short inside a record", cut_mid_record, ""},
      {"a table cut short at a record", cut_at_record, ""},
      {"benchmark table missing for box 2", drop_bench_2, ""},
      {"benchmark table with fewer runs", short_bench, ""},
      {"a value that is not a number", letters, ""},
      {"a class table missing", missing_class, ""},
      {"control file named but absent", missing_control, "--control nothere.ctl"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch dir;
    Synthetic p;
    p.boxes = 2;
    testing::write_synthetic(dir, p);
    const std::string named = c.spoil(dir);
    const fs::path out = dir.dir() / "out";
    const auto r = testing::run_tool_exe(
        dir, std::string(c.extra_args) + " --out '" + out.string() + "' '" + dir.dir().string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(named), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("ERROR"), std::string::npos) << r.err;
    EXPECT_FALSE(has_leftovers(out)) << r.err;
  }
}

TEST(ReportTool, AnOutputFolderThatCannotBeMadeIsAnError) {
  Scratch dir;
  testing::write_synthetic(dir, Synthetic{});
  dir.write("plain-file", "x");
  const auto r = testing::run_tool_exe(dir, "--out '" + dir.path("plain-file") + "/report' '" +
                                                dir.dir().string() + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("plain-file/report"), std::string::npos) << r.err;
}

TEST(ReadRun, RecordsLongerThanOneLineAreReadWhole) {
  Scratch dir;
  Synthetic p;
  p.years = 250;  // 200 values on the first line of a record, 50 on its continuation
  p.last_assessment = 240;
  p.boots = 3;
  testing::write_synthetic(dir, p);
  const std::string first = dir.read("SSBIO-1.OUT").substr(0, dir.read("SSBIO-1.OUT").find('\n'));
  ASSERT_EQ(first.size(), 12u + 200u * 13u);  // the layout really continues
  EXPECT_EQ(record_width(dir.path("SSBIO-1.OUT")), 250);
  LoadOptions opt;
  opt.dir = dir.dir().string();
  const RunData run = load_run(opt);
  const BoxData& box = run.boxes.front();
  EXPECT_EQ(run.years, 250);
  EXPECT_EQ(box.scenarios(), 2);
  EXPECT_EQ(box.boots(), 3);
  EXPECT_EQ(box.fleets(), 2);
  // The last value of the last record comes from its continuation line.
  const std::string text = dir.read("SSBIO-1.OUT");
  const std::string tail = text.substr(text.size() - 13, 12);
  EXPECT_EQ(box.classes[kSsbio].value(2, 3, 249), std::stod(tail));
}

TEST(ReadRun, FirstYearFromASummaryTableWhenNoControlFile) {
  Scratch dir;
  testing::write_synthetic(dir, Synthetic{});
  dir.write("SSBIO-1.STA",
            "   SCENARIO      YEAR    LOWER CL    MEDIAN    UPPER CL    AVERAGE      RUN 0    "
            "STD. DEV.\n    1         1987  0.1E+01 0.1E+01 0.1E+01 0.1E+01 0.1E+01 0.0E+00\n");
  LoadOptions opt;
  opt.dir = dir.dir().string();
  const RunData run = load_run(opt);
  EXPECT_TRUE(run.first_year_known);
  EXPECT_EQ(run.calendar(1), 1987);
  EXPECT_EQ(run.last_assessment, 0);  // cannot be known without the control file
  EXPECT_EQ(run.ci, 80.0);
  EXPECT_EQ(run.notes.size(), 3u);
}

TEST(ReadRun, ControlFileGivesYearsSplitAndLevel) {
  Scratch dir;
  hake::testing::ControlFile cf;
  cf.y0 = 1990;
  cf.y1 = 2009;
  cf.y2 = 2020;
  cf.ci = 90;
  dir.write("run.ctl", cf.text());
  Synthetic p;
  p.years = 31;
  p.last_assessment = 20;
  testing::write_synthetic(dir, p);
  LoadOptions opt;
  opt.dir = dir.dir().string();
  opt.control = dir.path("run.ctl");
  const RunData run = load_run(opt);
  EXPECT_EQ(run.first_year, 1990);
  EXPECT_EQ(run.last_assessment, 20);
  EXPECT_EQ(run.first_projection(), 21);
  EXPECT_EQ(run.ci, 90.0);
  EXPECT_TRUE(run.notes.empty());

  // A control file that disagrees with the tables is refused, naming both.
  cf.y2 = 2021;
  dir.write("run.ctl", cf.text());
  try {
    load_run(opt);
    ADD_FAILURE() << "a control file with one year too many was accepted";
  } catch (const Fatal& e) {
    EXPECT_NE(e.lines().front().find("SSBIO-1.OUT"), std::string::npos) << e.lines().front();
    EXPECT_NE(e.lines().front().find("run.ctl gives 32"), std::string::npos) << e.lines().front();
  }
}

}  // namespace
}  // namespace hake::report
