// hakecast-search under faults and at the edges of its settings: a stop signal ends the program
// run and removes the scratch folder; only the files a run needs are copied; the F found does not
// depend on --f-max; a precision finer than the doubles ends with the answer at full precision.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "search/search_fixture.hpp"

namespace hake::testing {
namespace {

namespace fs = std::filesystem;

// The value found, from result.csv.
double found_value(const ScratchDir& dir) {
  std::istringstream in(dir.read("search/result.csv"));
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  std::istringstream f(line);
  std::string field;
  for (int i = 0; i < 4; ++i) std::getline(f, field, ',');
  return std::stod(field);
}

// A stop ends the program run and removes the scratch folder before the message, whether it
// comes from the user (TERM, QUIT) or from a terminal gone away (HUP, with nothing left to
// read standard error).
TEST(SearchFaults, AStopSignalEndsTheProgramRunAndRemovesTheScratchFolder) {
  struct Case {
    int signal;
    const char* name;
    bool closed_stderr;
  };
  const Case cases[] = {{SIGTERM, "SIGTERM", false}, {SIGQUIT, "SIGQUIT", false}, {SIGHUP, "SIGHUP", true}};
  for (const Case& c : cases) {
    ScratchDir dir(c.name, ScratchDir::Use::kProgram);
    auto files = search_stock_files();
    files["stock.ctl"] = search_control("# search test stock", 1, 3000, 2012);  // runs long enough
    dir.write(files);
    const Stopped s =
        stop_during_run(dir, HAKE_SEARCH_EXE, {"stock.ctl", "--blim", "1.5", "--risk", "0.1"}, c.signal, c.closed_stderr);
    EXPECT_TRUE(s.exited) << c.name << " ended it by signal " << s.killed_by;
    EXPECT_EQ(s.status, 128 + c.signal) << c.name;
    EXPECT_FALSE(s.program_left) << c.name;
    EXPECT_FALSE(s.scratch_left) << c.name;
    if (!c.closed_stderr) {
      EXPECT_NE(s.err.find(std::string("hakecast-search: stopped by signal ") + std::to_string(c.signal) + " (" +
                           c.name + "); the program run under way was ended and the scratch folder removed"),
                std::string::npos)
          << s.err;
    }
    EXPECT_FALSE(dir.exists("search")) << c.name;
  }
}

TEST(SearchFaults, OnlyTheFilesARunNeedsAreCopied) {
  ScratchDir dir("search", ScratchDir::Use::kProgram);
  dir.write(search_stock_files());
  dir.write("backup-of-everything.bin", std::string(1 << 20, 'x'));
  const RunResult r = run_search_tool(dir, "--blim 1.5 --risk 0.1 --keep-work");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::size_t at = r.out.find("scratch folder: ");
  ASSERT_NE(at, std::string::npos) << r.out;
  const fs::path scratch = r.out.substr(at + 16, r.out.find('\n', at) - at - 16);
  EXPECT_TRUE(fs::exists(scratch / "work" / "naa.txt"));
  EXPECT_FALSE(fs::exists(scratch / "work" / "backup-of-everything.bin"));
  EXPECT_FALSE(fs::exists(scratch / "work" / "answers.txt"));
  fs::remove_all(scratch);
}

// The rule that stops at zero once looked at a fraction of --f-max: a high cap reported F 0.
TEST(SearchFaults, TheFFoundDoesNotDependOnFMax) {
  double found[2] = {0, 0};
  const char* caps[2] = {"2", "100000"};
  for (int i = 0; i < 2; ++i) {
    ScratchDir dir(std::string("fmax-") + caps[i], ScratchDir::Use::kProgram);
    dir.write(search_stock_files());
    const RunResult r = run_search_tool(dir, std::string("--vary f --blim 1.5 --risk 0.1 --f-max ") + caps[i]);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    found[i] = found_value(dir);
  }
  EXPECT_GT(found[0], 0.05);
  EXPECT_NEAR(found[1], found[0], 0.01 * found[0] + 1e-12);
}

TEST(SearchFaults, APrecisionFinerThanTheDoublesEndsWithTheAnswer) {
  ScratchDir dir("search", ScratchDir::Use::kProgram);
  dir.write(search_stock_files());
  const RunResult r = run_search_tool(dir, "--blim 1.5 --risk 0.1 --precision 1e-300");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Found: "), std::string::npos) << r.out;
  EXPECT_GT(found_value(dir), 0.0);
}

TEST(SearchFaults, AnOutputFolderThatCannotBeWrittenStopsBeforeTheFirstRun) {
  ScratchDir dir("search", ScratchDir::Use::kProgram);
  dir.write(search_stock_files());
  dir.write("plain.txt", "a file, not a folder\n");
  const RunResult r = run_search_tool(dir, "--blim 1.5 --risk 0.1 --out plain.txt/result");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--out plain.txt/result: cannot create the folder"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("program run 1"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace hake::testing
