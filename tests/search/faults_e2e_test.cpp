// hakecast-search under faults and at the edges of its settings: a TERM ends the program run
// and removes the scratch folder; only the files a run needs are copied; the F found does not
// depend on --f-max; a precision finer than the doubles ends with the answer at full precision.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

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

// The first child process of `parent`, from /proc; 0 when it has none.
pid_t child_of(pid_t parent) {
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(e.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t ppid = 0;
    rest >> state >> ppid;
    if (ppid == parent) return static_cast<pid_t>(std::stol(name));
  }
  return 0;
}

TEST(SearchFaults, TermEndsTheProgramRunAndRemovesTheScratchFolder) {
  ScratchDir dir("search", ScratchDir::Use::kProgram);
  auto files = search_stock_files();
  files["stock.ctl"] = search_control("# search test stock", 1, 3000, 2012);  // runs long enough
  dir.write(files);
  const fs::path tmp = dir.dir().parent_path() / "tmp";
  fs::create_directories(tmp);
  const pid_t search = ::fork();
  ASSERT_GE(search, 0);
  if (search == 0) {
    ::setenv("TMPDIR", tmp.c_str(), 1);
    if (::chdir(dir.dir().c_str()) != 0) ::_exit(126);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(HAKE_SEARCH_EXE, HAKE_SEARCH_EXE, "stock.ctl", "--blim", "1.5", "--risk", "0.1",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  pid_t program = 0;
  for (int i = 0; i < 500 && program == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    program = child_of(search);
  }
  ASSERT_NE(program, 0) << "the search started no program run";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_EQ(::kill(search, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(search, &status, 0), search);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_TRUE(fs::is_empty(tmp)) << fs::directory_iterator(tmp)->path();
  errno = 0;
  EXPECT_EQ(::kill(program, 0), -1);  // no program left running
  EXPECT_EQ(errno, ESRCH);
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
