// A fitted run of 10,001 runs (10,000 bootstrap runs) through the program, the report and the
// search, as advice is given: from run 10,000 on the parameter table writes the run number as
// asterisks, the later scenarios read it back, and the tools read the rows by position. The
// report is held to its memory bound. Minutes long: labelled "long".
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "search/search_fixture.hpp"

namespace hake::testing {
namespace {

constexpr int kBoots = 10000;

// The search stock with its spawner-recruit relation fitted in every run (code 1, Beverton-Holt)
// and three scenarios of F 0.1, 0.3 and 0.5.
std::map<std::string, std::string> fitted_stock() {
  auto files = search_stock_files();
  files["stock.ctl"] = search_control("# fitted, 10,000 bootstrap runs", 1, kBoots, 2012);
  files["sr.txt"] = " 1 1 1000 500 0.5 0.3 0.0\n";
  std::string scn = "3\n";
  for (const char* f : {"0.1", "0.3", "0.5"}) {
    scn += "1 1";
    for (int y = 0; y < kProjectionYears; ++y) scn += " 1e6";
    scn += "\n0\n1 1";
    for (int y = 0; y < kProjectionYears; ++y) scn += std::string(" ") + f;
    scn += "\n-1\n";
  }
  files["proj.scn"] = scn;
  return files;
}

// Lines of a gzip-compressed file.
std::vector<std::string> gz_lines(const std::string& path) {
  std::vector<std::string> lines;
  gzFile f = gzopen(path.c_str(), "rb");
  if (f == nullptr) return lines;
  std::string text;
  char buf[1 << 16];
  for (int n; (n = gzread(f, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  gzclose(f);
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Runs `command` in a child that writes the peak resident memory (kB) of what it started into
// `peak_file`; returns the command's exit status.
int run_measured(const std::string& command, const std::string& peak_file) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int raw = std::system(command.c_str());
    rusage use{};
    ::getrusage(RUSAGE_CHILDREN, &use);
    std::ofstream(peak_file) << use.ru_maxrss << "\n";
    ::_exit(WIFEXITED(raw) ? WEXITSTATUS(raw) : 255);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Scale, AFittedRunOf10001RunsThroughProgramReportAndSearch) {
  ScratchDir dir("scale", ScratchDir::Use::kProgram);
  dir.write(fitted_stock());

  const RunResult run = dir.run(HAKE_NEW_EXE, "stock.ctl\n", 1800);
  ASSERT_EQ(run.out.find("ERROR"), std::string::npos) << run.out.substr(run.out.size() > 2000 ? run.out.size() - 2000 : 0);
  ASSERT_TRUE(dir.exists("SSBIO-1.STA"));
  const std::string sr = dir.read("SR_PARMS.OUT");
  EXPECT_EQ(sr.substr(sr.rfind('\n', sr.size() - 2) + 1, 5), " ****") << "run 10,000's number";

  // The report, its peak memory measured.
  const std::string peak = dir.path("peak.txt");
  const std::string report = "cd '" + dir.str() + "' && '" + HAKE_REPORT_EXE +
                             "' --control stock.ctl --blim 1.5 . > report.log 2>&1";
  ASSERT_EQ(run_measured(report, peak), 0) << dir.read("report.log");
  const long peak_kb = std::stol(dir.read("peak.txt"));
  EXPECT_LT(peak_kb, 300L * 1024L) << "peak resident memory of the report, kB";

  // Per-run files compressed; every run present, numbered by position.
  const auto params = gz_lines(dir.path("report/sr-params.csv.gz"));
  ASSERT_EQ(params.size(), static_cast<std::size_t>(kBoots + 2));
  EXPECT_EQ(params.back().rfind("10000,1,1,", 0), 0u) << params.back();
  const auto tables = gz_lines(dir.path("report/tables-1.csv.gz"));
  const std::size_t years = 12, runs = kBoots + 1;
  EXPECT_EQ(tables.size(), 1 + 3 * runs * years * 7 + runs);
  EXPECT_FALSE(dir.exists("report/tables-1.csv"));

  // The search: two values a program run, a coarse precision.
  const RunResult search = run_search_tool(dir, "--blim 1.5 --risk 0.1 --per-run 2 --precision 0.2");
  EXPECT_EQ(search.status, 0) << search.out << search.err;
  EXPECT_NE(search.out.find("Found: "), std::string::npos) << search.out;
}

}  // namespace
}  // namespace hake::testing
