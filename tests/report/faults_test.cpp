// The report under faults: a full disk, a file-size or memory limit and a planted link leave the
// previous report exactly as it was; a run that stopped (cut summaries, tables cut at different
// records as kill -9 leaves them) is refused first for that, and --partial reports its whole
// scenarios; the spawner-recruit table's run numbers come from the row's position.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "report_fixture.hpp"

namespace hake::report {
namespace {

using testing::ScratchDir;
using testing::Synthetic;
namespace fs = std::filesystem;

std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::ifstream f(e.path(), std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    files[e.path().filename().string()] = s.str();
  }
  return files;
}

// Names beside and in the output folder other than the report's own: staging left behind.
std::vector<std::string> strays(const fs::path& out, const std::map<std::string, std::string>& before) {
  std::vector<std::string> v;
  for (const auto& e : fs::directory_iterator(out.parent_path()))
    if (e.path().filename().string().find("staging") != std::string::npos) v.push_back(e.path().string());
  for (const auto& e : fs::directory_iterator(out))
    if (!before.count(e.path().filename().string())) v.push_back(e.path().string());
  return v;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// A report written, then written again (another Blim) under `limit`, a shell prefix that makes
// the second one fail: it must exit non-zero with the reason, and leave the first untouched.
void expect_rewrite_fails_cleanly(const ScratchDir& dir, const fs::path& out, const std::string& limit,
                                  const std::string& reason) {
  const std::string args = "--out " + quoted(out) + " " + quoted(dir.dir());
  ASSERT_EQ(testing::run_tool_exe(dir, "--blim 30000 " + args).status, 0);
  fs::create_directories(out.parent_path() / "user");
  std::ofstream(out / "summary-1-1.png") << "a figure";
  const auto before = snapshot(out);
  const auto r = testing::run_tool_exe(dir, limit, "--blim 45000 " + args);
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
  EXPECT_EQ(snapshot(out), before);
  EXPECT_TRUE(strays(out, before).empty()) << strays(out, before).front();
}

TEST(ReportFaults, AFileSizeLimitLeavesThePreviousReportIntact) {
  ScratchDir dir;
  Synthetic p;
  p.boots = 200;
  testing::write_synthetic(dir, p);
  // tables-1.csv is over 1 MB; the limit stops it at 200 blocks.
  expect_rewrite_fails_cleanly(dir, dir.dir() / "report", "trap '' XFSZ; ulimit -f 200; ",
                               "tables-1.csv: File too large");
}

TEST(ReportFaults, AFullFilesystemLeavesThePreviousReportIntact) {
  ScratchDir dir;
  Synthetic p;
  p.boots = 100;
  testing::write_synthetic(dir, p);
  // Room for one report and a half: the staged second one does not fit beside the first.
  ASSERT_EQ(testing::run_tool_exe(dir, "--blim 30000 --out " + quoted(dir.dir() / "sized") + " " +
                                           quoted(dir.dir())).status, 0);
  std::uintmax_t size = 0;
  for (const auto& e : fs::directory_iterator(dir.dir() / "sized")) size += e.file_size();
  const fs::path mnt = dir.dir() / "small";
  fs::create_directories(mnt);
  const std::string options = "size=" + std::to_string(size * 3 / 2 / 1024) + "k";
  if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, options.c_str()) != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                 << "); the file-size limit test covers a write that fails";
  struct Unmount {
    fs::path p;
    ~Unmount() { ::umount2(p.c_str(), MNT_DETACH); }
  } unmount{mnt};
  expect_rewrite_fails_cleanly(dir, mnt / "report", "", "No space left on device");
}

// An output folder that is a mount point of its own: the files are staged inside it, since they
// cannot be moved across filesystems.
TEST(ReportFaults, AnOutputFolderThatIsAMountPointIsWritten) {
  ScratchDir dir;
  testing::write_synthetic(dir, Synthetic{});
  const fs::path mnt = dir.dir() / "mounted";
  fs::create_directories(mnt);
  if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=16m") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << ")";
  struct Unmount {
    fs::path p;
    ~Unmount() { ::umount2(p.c_str(), MNT_DETACH); }
  } unmount{mnt};
  for (int pass = 0; pass < 2; ++pass) {
    const auto r = testing::run_tool_exe(dir, "--out " + quoted(mnt) + "/ " + quoted(dir.dir()));
    ASSERT_EQ(r.status, 0) << r.err;
  }
  EXPECT_TRUE(fs::exists(mnt / "index.html"));
  for (const auto& e : fs::directory_iterator(mnt))
    EXPECT_EQ(e.path().filename().string().find("staging"), std::string::npos) << e.path();
}

#if !defined(__SANITIZE_ADDRESS__)
TEST(ReportFaults, AMemoryLimitLeavesThePreviousReportIntact) {
  ScratchDir dir;
  Synthetic p;
  p.boots = 3000;
  p.scenarios = 3;
  p.years = 40;
  testing::write_synthetic(dir, p);
  // About 20 MB of tables to hold: 40 MB of address space starts the tool but does not hold them.
  expect_rewrite_fails_cleanly(dir, dir.dir() / "report", "ulimit -v 40000; ", "ERROR: out of memory");
}
#endif

TEST(ReportFaults, APlantedLinkIsNeverFollowed) {
  ScratchDir dir;
  testing::write_synthetic(dir, Synthetic{});
  const fs::path out = dir.dir() / "report";
  fs::create_directories(out);
  dir.write("victim.txt", "not to be touched\n");
  for (const char* name : {".tables-1.csv.tmp", ".index.html.tmp", "tables-1.csv.tmp"})
    fs::create_symlink(dir.path("victim.txt"), out / name);
  ASSERT_EQ(testing::run_tool_exe(dir, quoted(dir.dir())).status, 0);
  EXPECT_EQ(dir.read("victim.txt"), "not to be touched\n");
}

// Drops the last `lines` lines of a file, or with `mid_line` cuts it inside its last line.
void cut(const ScratchDir& dir, const std::string& name, int lines, bool mid_line) {
  std::string t = dir.read(name);
  for (int i = 0; i < lines; ++i) t.resize(t.rfind('\n', t.size() - 2) + 1);
  if (mid_line) t.resize(t.size() - 7);
  dir.write(name, t);
}

TEST(ReportFaults, ACutSummaryIsRefusedLikeACutTable) {
  struct Case {
    const char* file;
    int lines;
    bool mid_line;
    const char* says;
  };
  for (const Case& c : {Case{"SSBIO-1.STA", 0, true, "SSBIO-1.STA ends inside a line"},
                        Case{"Fapex-1.STA", 3, false, "Fapex-1.STA is cut short: 47 of its 50 lines"},
                        Case{"BENCH-1.STA", 2, false, "BENCH-1.STA is cut short: 36 of its 38 lines"}}) {
    ScratchDir dir(c.file);
    testing::write_synthetic(dir, Synthetic{});
    cut(dir, c.file, c.lines, c.mid_line);
    const auto r = testing::run_tool_exe(dir, quoted(dir.dir()));
    EXPECT_EQ(r.status, 1) << c.file;
    EXPECT_NE(r.err.find("did not finish"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.dir() / "report"));
    const auto partial = testing::run_tool_exe(dir, "--partial " + quoted(dir.dir()));
    EXPECT_EQ(partial.status, 0) << partial.err;
  }
}

// kill -9 leaves every table cut where its own buffer last went out: mid-line, in different
// scenarios, and no summaries.
TEST(ReportFaults, AKilledRunIsRefusedForItsMarkerFirstAndPartialKeepsItsWholeScenarios) {
  ScratchDir dir;
  Synthetic p;
  p.scenarios = 3;
  p.summaries = false;
  testing::write_synthetic(dir, p);
  dir.write("RUN-INCOMPLETE", "Cause: killed\n");
  cut(dir, "SSBIO-1.OUT", 5, true);   // scenario 3 begun
  cut(dir, "YIELD-1.OUT", 25, false); // scenario 2 cut at a line end: one whole scenario
  cut(dir, "RECRT-1.OUT", 0, true);   // the last line of scenario 3 cut
  dir.write("BENCH-1.OUT", dir.read("BENCH-1.OUT") + " 21 junk\n");  // a shape error, seen later
  const auto refused = testing::run_tool_exe(dir, quoted(dir.dir()));
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("did not finish:\nhakecast-report:   a RUN-INCOMPLETE file is in"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(refused.err.find("junk"), std::string::npos) << refused.err;

  cut(dir, "BENCH-1.OUT", 1, false);
  const auto taken = testing::run_tool_exe(dir, "--partial " + quoted(dir.dir()));
  ASSERT_EQ(taken.status, 0) << taken.err;
  const std::string info = dir.read("report/run-info.csv");
  EXPECT_NE(info.find("\nscenarios,1\n"), std::string::npos) << info;
  EXPECT_NE(info.find("\npartial,yes\n"), std::string::npos);
  EXPECT_NE(info.find("\nbootstrap_runs,20\n"), std::string::npos);
  const std::string txt = dir.read("report/options-1.txt");
  EXPECT_NE(txt.find("YIELD-1.OUT is cut short: scenario 2 has"), std::string::npos) << txt;
}

// From run 10,000 on the run number does not fit its 4 columns and is written as asterisks.
TEST(ReportFaults, SpawnerRecruitRowsAreNumberedByTheirPosition) {
  ScratchDir dir;
  testing::write_synthetic(dir, Synthetic{});
  std::string sr = " RUN #    SR_TYPE        PARM 1       PARM 2    STD. DEV.        RHO   \n";
  for (int r = 0; r <= 20; ++r)
    sr += std::string(" ") + (r < 10 ? "   " + std::to_string(r) : std::string("****")) +
          "            1      1000.0000       0.2000        0.5000        0.1000\n";
  dir.write("SR_PARMS.OUT", sr);
  const auto r = testing::run_tool_exe(dir, quoted(dir.dir()));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string csv = dir.read("report/sr-params.csv");
  EXPECT_NE(csv.find("\n9,1,1,1000,0.2,0.5,0.1\n10,1,1,1000,0.2,0.5,0.1\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\n20,1,1,1000,0.2,0.5,0.1\n"), std::string::npos) << csv;
}

}  // namespace
}  // namespace hake::report
