// The tool as a user runs it: reading a run directory (long records, the control file, a .STA
// file for the first year), and every refusal: a clear message naming the file, a non-zero
// status, and no output left behind.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "fixtures/control_file.hpp"
#include "report/run_data.hpp"
#include "report_fixture.hpp"
#include "support/fatal.hpp"

namespace hake::report {
namespace {

using testing::ScratchDir;
using testing::Synthetic;
namespace fs = std::filesystem;

bool has_leftovers(const fs::path& dir) {
  if (!fs::exists(dir)) return false;
  return !fs::is_empty(dir);
}

TEST(ReportTool, HelpAndBadCommandLines) {
  ScratchDir dir;
  const auto help = testing::run_tool_exe(dir, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: hakecast-report [--out DIR] [--control FILE] [options] [RUNDIR]", 0), 0u)
      << help.out;
  for (const char* option : {"--blim", "--bpa", "--btrigger", "--labels", "--units", "--advice-year",
                             "--tac", "--partial", "--console", "--fbar", "--fmsy", "--fpa", "--flim", "--fmsy2"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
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
  ScratchDir dir;
  Synthetic p;
  p.boxes = 2;
  p.scenarios = 2;
  testing::write_synthetic(dir, p);
  const auto r = testing::run_tool_exe(dir, "'" + dir.dir().string() + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  const fs::path out = dir.dir() / "report";
  for (const char* f :
       {"index.html", "decision-1.csv", "decision-1.txt", "tables-1.csv", "benchmarks-1.csv",
        "summaries-1.csv", "options-1.csv", "options-1.txt", "matrix-1.csv", "matrix-1.txt",
        "quadrants-1.csv", "decision-2.csv", "summaries-2.csv", "matrix-2.txt", "run-info.csv"})
    EXPECT_TRUE(fs::exists(out / f)) << f;
  // No --blim: no risk table; no control file, SR_PARMS.OUT or sel.OUT: no exports of them.
  for (const char* f : {"risk-1.csv", "sr-params.csv", "selectivity.csv"})
    EXPECT_FALSE(fs::exists(out / f)) << f;
  for (const auto& e : fs::directory_iterator(out)) {
    EXPECT_NE(e.path().extension(), ".tmp") << e.path();
    EXPECT_NE(e.path().extension(), ".svg") << e.path();
  }
  // The index links what was written, by relative names only, and says how to make figures.
  const std::string index = dir.read("report/index.html");
  EXPECT_NE(index.find("href=\"decision-2.csv\""), std::string::npos);
  EXPECT_EQ(index.find("href=\"/"), std::string::npos);
  EXPECT_NE(index.find("80% is used"), std::string::npos);  // no --control: default level said
  EXPECT_NE(index.find("hakecastr::save_figures(hakecastr::read_run("), std::string::npos);
  EXPECT_EQ(index.find("<img"), std::string::npos);

  EXPECT_EQ(index.find("id=\"catch-options\""), std::string::npos);  // no options/ folder

  // Figures the R package wrote into the folder are shown in their box's section, each stock
  // summary named by its scenario; the others, and names the package no longer writes, are not.
  dir.write("report/kobe-2.png", "png");
  dir.write("report/summary-2-1.png", "png");
  dir.write("report/sr-1.png", "png");
  dir.write("report/fan-1-SSBIO.png", "png");
  ASSERT_EQ(testing::run_tool_exe(dir, "'" + dir.dir().string() + "'").status, 0);
  const std::string with = dir.read("report/index.html");
  const std::size_t box2 = with.find("<h2>Box 2</h2>");
  ASSERT_NE(box2, std::string::npos);
  EXPECT_GT(with.find("<img src=\"kobe-2.png\""), box2);
  EXPECT_GT(with.find("<img src=\"summary-2-1.png\" alt=\"Stock summary: scenario 1, box 2\""), box2);
  EXPECT_LT(with.find("<img src=\"sr-1.png\" alt=\"Stock and recruitment, box 1\""), box2);
  EXPECT_EQ(with.find("<img src=\"fan-1-SSBIO.png\""), std::string::npos);
  EXPECT_EQ(with.find("<img src=\"kobe-1.png\""), std::string::npos);
  EXPECT_EQ(with.find("save_figures"), std::string::npos);
  // In a box's section its catch options come before its figures.
  EXPECT_LT(with.find("id=\"options-2\""), with.find("<img src=\"summary-2-1.png\""));
}

// The catch options that hakecast-options wrote into the run folder open the page as a table
// (options.csv, headings in words), options.txt linked; the report's own tables take their
// advice year unless --advice-year names another, and then the page says so above both.
TEST(ReportTool, CatchOptionsOfTheRunFolderOpenThePage) {
  ScratchDir dir;
  testing::write_synthetic(dir, Synthetic{});  // no control file: 1990-2014 all projected
  fs::create_directories(dir.dir() / "options");
  dir.write("options/options.csv",
            "key,basis,catch_total,p_ssb_below_blim_next,max_p_year,ssb_change_pct,extra\n"
            "fmsy,\"FMSY, 0.21\",1234.25,0.01,1995,5.44,x\n"
            "zero,\"Zero \"\"catch\"\"\",0,NA,NA,-20.19,y\n");
  const std::string run = "'" + dir.dir().string() + "'";
  ASSERT_EQ(testing::run_tool_exe(dir, run).status, 0);
  std::string html = dir.read("report/index.html");
  const std::size_t options = html.find("<h2 id=\"catch-options\">Catch options</h2>");
  ASSERT_NE(options, std::string::npos);
  EXPECT_LT(options, html.find("<p>Run directory:"));
  EXPECT_LT(options, html.find("<h2>Box 1</h2>"));
  EXPECT_NE(html.find("<a href=\"../options/options.csv\">"), std::string::npos);
  EXPECT_NE(html.find("<p>The advice sheet's basis rows"), std::string::npos);
  EXPECT_NE(html.find("<tr><th class=\"l\">Basis</th><th>Total catch</th><th>P(SSB&lt;Blim)</th><th>in</th>"
                      "<th>% SSB change</th><th>extra</th></tr>"),
            std::string::npos);
  EXPECT_NE(html.find("<tr><td class=\"l\">FMSY, 0.21</td><td>1234</td><td>0.0100</td><td>1995</td><td>5.4</td>"
                      "<td>x</td></tr>"),
            std::string::npos);
  EXPECT_NE(html.find("<td class=\"l\">Zero &quot;catch&quot;</td><td>0</td><td>NA</td><td>NA</td><td>-20.2</td>"),
            std::string::npos);
  // No year in the folder: the report keeps the second projection year.
  EXPECT_NE(html.find("<h3 id=\"options-1\">Catch options for 1991</h3>"), std::string::npos);
  EXPECT_NE(html.find("<p>The run's own scenarios"), std::string::npos);

  // options.txt names the year: the report's tables follow it, the text file is linked and the
  // table stays the HTML one.
  dir.write("options/options.txt", "Catch options for 2000, box 1 (hakecast-options)\n\nBasis  Catch\n");
  ASSERT_EQ(testing::run_tool_exe(dir, run).status, 0);
  html = dir.read("report/index.html");
  EXPECT_NE(html.find("<a href=\"../options/options.txt\">"), std::string::npos);
  EXPECT_EQ(html.find("<pre>Catch options for 2000"), std::string::npos);
  EXPECT_NE(html.find("<th>Total catch 2000</th><th>P(SSB&lt;Blim) 2001</th>"), std::string::npos);
  EXPECT_NE(html.find("<h3 id=\"options-1\">Catch options for 2000</h3>"), std::string::npos);
  EXPECT_NE(dir.read("report/run-info.csv").find("advice_year,2000\n"), std::string::npos);
  EXPECT_EQ(html.find("Two advice years"), std::string::npos);

  // --advice-year wins, and the page says above both tables that their years differ.
  ASSERT_EQ(testing::run_tool_exe(dir, "--advice-year 2003 " + run).status, 0);
  html = dir.read("report/index.html");
  const std::size_t two = html.find("<strong>Two advice years:</strong> the catch options of hakecast-options "
                                    "below are for 2000; the report's own catch options further down are for 2003");
  ASSERT_NE(two, std::string::npos);
  EXPECT_LT(two, html.find("<div class=\"scroll\"><table>"));
  EXPECT_NE(html.find("<h3 id=\"options-1\">Catch options for 2003</h3>"), std::string::npos);
  EXPECT_NE(html.find("at the top of the page are for 2000"), std::string::npos);

  // A table of a year the run does not project is refused, naming where the year came from.
  dir.write("options/options.txt", "Catch options for 2050, box 1 (hakecast-options)\n");
  const auto stale = testing::run_tool_exe(dir, run);
  EXPECT_EQ(stale.status, 1);
  EXPECT_NE(stale.err.find("the catch options in options/ are for 2050, not a projection year of the run "
                           "(1990 to 2014); give --advice-year"),
            std::string::npos)
      << stale.err;

  // A report written elsewhere links the folder from there.
  dir.write("options/options.txt", "Catch options for 2000, box 1 (hakecast-options)\n");
  const fs::path elsewhere = dir.dir() / "pages" / "report";
  ASSERT_EQ(testing::run_tool_exe(dir, "--out '" + elsewhere.string() + "' " + run).status, 0);
  EXPECT_NE(dir.read("pages/report/index.html").find("<a href=\"../../options/options.txt\">"),
            std::string::npos);
}

struct Refusal {
  const char* name;
  // Breaks a good two-box run directory; returns the text the message must contain.
  std::string (*spoil)(const ScratchDir&);
  const char* extra_args;
};

std::string cut_mid_record(const ScratchDir& d) {
  std::string t = d.read("SSBIO-1.OUT");
  t.resize(t.size() - 14);  // the last value and its line end
  d.write("SSBIO-1.OUT", t + "\n");
  return "SSBIO-1.OUT";
}
std::string cut_at_record(const ScratchDir& d) {
  std::string t = d.read("YIELD-1.OUT");
  t.resize(t.rfind('\n', t.size() - 2) + 1);  // drop the last record whole
  d.write("YIELD-1.OUT", t);
  return "YIELD-1.OUT";
}
std::string drop_bench_2(const ScratchDir& d) {
  fs::remove(d.dir() / "BENCH-2.OUT");
  return "BENCH-2.OUT";
}
std::string short_bench(const ScratchDir& d) {
  std::string t = d.read("BENCH-1.OUT");
  t.resize(t.rfind('\n', t.size() - 2) + 1);
  d.write("BENCH-1.OUT", t);
  return "BENCH-1.OUT";
}
std::string letters(const ScratchDir& d) {
  std::string t = d.read("Fapex-2.OUT");
  t.replace(t.find("0.", 20), 10, "abcdefghij");
  d.write("Fapex-2.OUT", t);
  return "Fapex-2.OUT";
}
std::string no_tables(const ScratchDir& d) {
  for (const auto& e : fs::directory_iterator(d.dir())) fs::remove(e.path());
  return "SSBIO-1.OUT";
}
std::string missing_class(const ScratchDir& d) {
  fs::remove(d.dir() / "RECRT-1.OUT");
  return "RECRT-1.OUT";
}
std::string missing_control(const ScratchDir&) { return "nothere.ctl"; }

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
    ScratchDir dir;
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

TEST(ReportTool, RefusesBadSettingsBeforeWritingAnything) {
  struct Case {
    const char* name;
    const char* args;
    const char* message;
  };
  const Case cases[] = {
      {"negative Blim", "--blim -3", "--blim -3: expected a positive number"},
      {"Blim not a number", "--blim 12t", "--blim 12t: expected a positive number"},
      {"zero Bpa of box 2", "--blim 5 --bpa2 0", "--bpa2 0: expected a positive number"},
      {"unknown unit of weight", "--units thousands,stone", "the unit of weights must be g, kg or t"},
      {"units without a comma", "--units kg", "expected the unit of numbers and of weights"},
      {"fewer labels than scenarios", "--labels one.txt", "names 1 scenarios; the run has 2"},
      {"labels file missing", "--labels none.txt", "cannot open the labels file none.txt"},
      {"advice year outside the projection", "--advice-year 1850", "--advice-year 1850 is not a projection year"},
      {"TAC not a number", "--tac x", "--tac x: expected a positive number"},
      {"hexadecimal Blim", "--blim 0x10", "--blim 0x10: expected a positive number"},
      {"Bpa below Blim", "--blim 30 --bpa 20", "--bpa 20 is below --blim 30"},
      {"Bpa of box 2 below its Blim", "--blim 10 --bpa 20 --blim2 30", "--bpa 20 is below --blim2 30"},
      {"labels file a folder", "--labels out", "the labels file out is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    testing::write_synthetic(dir, Synthetic{});
    dir.write("one.txt", "only one\n");
    const fs::path out = dir.dir() / "out";
    if (std::string(c.args).find("--labels out") != std::string::npos) fs::create_directories(out);
    const auto r = testing::run_tool_exe(dir, "cd '" + dir.dir().string() + "' && ", std::string(c.args) +
                                                  " --out '" + out.string() + "' .");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(has_leftovers(out));
  }
}

// A run that did not finish is refused, saying why, and reported as partial with --partial.
TEST(ReportTool, PartialRunsAreRefusedOrMarked) {
  struct Case {
    const char* name;
    void (*spoil)(const ScratchDir&);
    const char* extra;
    const char* reason;
  };
  const Case cases[] = {
      {"RUN-INCOMPLETE marker", [](const ScratchDir& d) { d.write("RUN-INCOMPLETE", ""); }, "",
       "a RUN-INCOMPLETE file is in"},
      {"no summaries",
       [](const ScratchDir& d) {
         for (const auto& e : fs::directory_iterator(d.dir()))
           if (e.path().extension() == ".STA") fs::remove(e.path());
       },
       "", "no .STA summaries"},
      {"one summary missing", [](const ScratchDir& d) { fs::remove(d.dir() / "SSBF40-1.STA"); }, "",
       "summaries missing: SSBF40-1.STA"},
      {"an error in the console log",
       [](const ScratchDir& d) { d.write("console.txt", " RUNNING\n ERROR: Inputs out of sequence\n"); },
       "--console console.txt", "console.txt, line 2: ERROR: Inputs out of sequence"},
      {"the last scenario cut short",
       [](const ScratchDir& d) {
         for (const char* c : {"SSBIO", "YIELD"}) {
           std::string t = d.read(std::string(c) + "-1.OUT");
           t.resize(t.rfind('\n', t.size() - 2) + 1);
           d.write(std::string(c) + "-1.OUT", t);
         }
       },
       "", "SSBIO-1.OUT is cut short: scenario 2 has 5 runs where scenario 1 has 6"},
      {"a line cut in the middle",
       [](const ScratchDir& d) {
         std::string t = d.read("Fapex-1.OUT");
         t.resize(t.size() - 20);
         d.write("Fapex-1.OUT", t);
       },
       "", "Fapex-1.OUT ends inside a line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    Synthetic p;
    p.boots = 5;
    testing::write_synthetic(dir, p);
    c.spoil(dir);
    const std::string common = std::string(c.extra) + " --blim 30000 .";
    const auto refused = testing::run_tool_exe(dir, "cd '" + dir.dir().string() + "' && ", common);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("did not finish"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find(c.reason), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--partial"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(dir.dir() / "report"));

    const auto taken = testing::run_tool_exe(dir, "cd '" + dir.dir().string() + "' && ", "--partial " + common);
    ASSERT_EQ(taken.status, 0) << taken.err;
    EXPECT_NE(dir.read("report/index.html").find("Partial run"), std::string::npos);
    EXPECT_NE(dir.read("report/index.html").find(c.reason), std::string::npos);
    for (const char* f : {"decision-1.txt", "risk-1.txt", "options-1.txt", "matrix-1.txt"})
      EXPECT_NE(dir.read(std::string("report/") + f).find("partial run"), std::string::npos) << f;
    EXPECT_NE(dir.read("report/run-info.csv").find("\npartial,yes\n"), std::string::npos);
  }
  // A finished run says so, also when its console shows the control-file prompt asking again.
  ScratchDir dir;
  testing::write_synthetic(dir, Synthetic{});
  dir.write("console.txt", " ERROR: The control file run.ct                         \n READING CONTROL FILE\n");
  const auto r = testing::run_tool_exe(dir, "--console '" + dir.path("console.txt") + "' '" + dir.dir().string() + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(dir.read("report/run-info.csv").find("\npartial,no\n"), std::string::npos);
  EXPECT_EQ(dir.read("report/index.html").find("Partial run"), std::string::npos);
}

TEST(ReportTool, AnOutputFolderThatCannotBeMadeIsAnError) {
  ScratchDir dir;
  testing::write_synthetic(dir, Synthetic{});
  dir.write("plain-file", "x");
  const auto r = testing::run_tool_exe(dir, "--out '" + dir.path("plain-file") + "/report' '" +
                                                dir.dir().string() + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("plain-file/report"), std::string::npos) << r.err;
}

// A run folder whose name starts with "-" follows "--"; the command the page shows for the
// figures survives a shell and R whatever the folder is called.
TEST(ReportTool, OddFolderNamesReachTheRscriptCommandIntact) {
  ScratchDir dir;
  const fs::path run = dir.dir() / "-it's \"odd\"";
  fs::create_directories(run);
  testing::write_synthetic(dir, Synthetic{});
  for (const auto& e : fs::directory_iterator(dir.dir()))
    if (e.is_regular_file()) fs::rename(e.path(), run / e.path().filename());
  const auto r = testing::run_tool_exe(dir, "cd '" + dir.dir().string() + "' && ", "-- '-it'\\''s \"odd\"'");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string html = dir.read("-it's \"odd\"/report/index.html");
  EXPECT_NE(html.find("<pre>Rscript -e &#39;hakecastr::save_figures(hakecastr::read_run(&quot;" +
                      (dir.dir() / "-it").string() + "&#39;\\&#39;&#39;s \\&quot;odd\\&quot;&quot;)"),
            std::string::npos)
      << html.substr(html.find("<pre>"), 300);
}

TEST(ReadRun, InfiniteValuesAreLeftOutLikeNaN) {
  ScratchDir dir;
  testing::write_synthetic(dir, Synthetic{});
  std::string ssb = dir.read("SSBIO-1.OUT");
  const std::size_t line2 = ssb.find('\n') + 1;  // run 1 of scenario 1
  ssb.replace(line2 + 12, 13, "    -Infinity");
  dir.write("SSBIO-1.OUT", ssb);
  LoadOptions opt;
  opt.dir = dir.dir().string();
  const RunData run = load_run(opt);
  EXPECT_TRUE(std::isnan(run.boxes[0].classes[kSsbio].value(1, 1, 0)));
}

TEST(ReadRun, RecordsLongerThanOneLineAreReadWhole) {
  ScratchDir dir;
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
  ScratchDir dir;
  Synthetic p;
  p.first_year = 1987;
  testing::write_synthetic(dir, p);
  LoadOptions opt;
  opt.dir = dir.dir().string();
  const RunData run = load_run(opt);
  EXPECT_TRUE(run.first_year_known);
  EXPECT_EQ(run.calendar(1), 1987);
  EXPECT_EQ(run.last_assessment, 0);  // cannot be known without the control file
  EXPECT_EQ(run.ci, 80.0);
  ASSERT_GE(run.notes.size(), 3u);
  EXPECT_NE(run.notes.front().find("1987 taken from SSBIO-1.STA"), std::string::npos);
}

TEST(ReadRun, ControlFileGivesYearsSplitAndLevel) {
  ScratchDir dir;
  hake::testing::ControlFile cf;
  cf.y0 = 1990;
  cf.y1 = 2009;
  cf.y2 = 2020;
  cf.ci = 90;
  cf.boots = 20;
  dir.write("run.ctl", cf.text());
  Synthetic p;
  p.years = 31;
  p.last_assessment = 20;
  testing::write_synthetic(dir, p);
  LoadOptions opt;
  opt.dir = dir.dir().string();
  opt.control = "run.ctl";  // relative: taken from the run directory, not the current one
  ASSERT_NE(fs::current_path(), dir.dir());
  const RunData run = load_run(opt);
  EXPECT_EQ(run.control_path, dir.path("run.ctl"));
  EXPECT_EQ(run.first_year, 1990);
  EXPECT_EQ(run.last_assessment, 20);
  EXPECT_EQ(run.first_projection(), 21);
  EXPECT_EQ(run.ci, 90.0);
  for (const auto& n : run.notes) EXPECT_EQ(n.find("--control"), std::string::npos) << n;

  // A scenario file that announces more scenarios than the tables hold: the run stopped early.
  dir.write("scen.txt", "! three options\n3\n");
  try {
    load_run(opt);
    ADD_FAILURE() << "tables with 2 of 3 scenarios were accepted";
  } catch (const Fatal& e) {
    std::string all;
    for (const auto& l : e.lines()) all += l + "\n";
    EXPECT_NE(all.find("2 of the 3 scenarios of " + dir.path("scen.txt") + " are complete"),
              std::string::npos) << all;
  }
  opt.partial = true;
  const RunData partial = load_run(opt);
  EXPECT_TRUE(partial.partial);
  EXPECT_EQ(partial.boxes.front().scenarios(), 2);
  opt.partial = false;
  fs::remove(dir.dir() / "scen.txt");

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
