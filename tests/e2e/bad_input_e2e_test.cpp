// Both built programs on input they must refuse, and on runs that end early: each refusal is
// one message naming the value, and a run folder that did not finish holds RUN-INCOMPLETE and no
// summary, so nobody can take it for a finished run.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/control_file.hpp"
#include "fixtures/scratch_dir.hpp"
#include "projection/stock_fixture.hpp"

namespace hake {
namespace {

using hake::testing::ControlFile;
using hake::testing::RunResult;
using hake::testing::ScratchDir;
constexpr auto kProgram = ScratchDir::Use::kProgram;
using hake::testing::StockFixture;

// One program under test with the standard input it needs to get as far as reading the control
// file. Tests append further empty lines to the answers for later prompts.
struct Program {
  // Labels failures, and the full-disk test also compares it to leave out a program, so a changed
  // name must be changed there too.
  const char* name;
  std::string exe;
  // Release 3.00 asks for the control file; 2.01 reads "proj.ctl" without asking.
  std::string answers;
};

const Program kPrograms[] = {{"new-hakecast", HAKE_NEW_EXE, "proj.ctl\n"},
                             {"hakecast", HAKE_OLD_EXE, ""}};

// Gives an empty string when there was no output, because back() on an empty vector is undefined;
// the caller's comparison then fails with a readable message.
std::string last_line(const RunResult& r) {
  const auto l = r.lines();
  return l.empty() ? std::string() : l.back();
}

// What a folder holds after a run that did not finish: the marker naming the cause, and no
// summary of any run.
void expect_incomplete(const ScratchDir& s, const std::string& cause, const std::string& who) {
  // A failed assertion returns from this helper only, so the calling test goes on, for instance
  // with its next program.
  ASSERT_TRUE(s.exists("RUN-INCOMPLETE")) << who;
  EXPECT_NE(s.read("RUN-INCOMPLETE").find(cause), std::string::npos)
      << who << ": " << s.read("RUN-INCOMPLETE");
  // Every summary in the folder counts, not just those this run could have written. The tests that
  // put an earlier summary there first depend on this.
  for (const auto& e : std::filesystem::directory_iterator(s.dir()))
    EXPECT_NE(e.path().extension(), ".STA") << who << ": " << e.path();
}

// --- Control files ---------------------------------------------------------------------------

struct BadControl {
  // Names the case in the test output through PrintTo.
  const char* what;
  // A plain function pointer, so the lambdas in the table cannot capture anything; each edit works
  // on the ControlFile it is given.
  void (*edit)(ControlFile&);
  // Written without the leading space that the console puts before it. The marker file is searched
  // for the same text.
  const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadControl. Without it a failing parameter would be shown as raw bytes.
void PrintTo(const BadControl& c, std::ostream* os) { *os << c.what; }

class BadControlFile : public ::testing::TestWithParam<BadControl> {};

TEST_P(BadControlFile, EachProgramStopsWithTheMessageBeforeAnyTableIsOpened) {
  const BadControl& c = GetParam();
  for (const Program& p : kPrograms) {
    ScratchDir s("ctl", kProgram);
    ControlFile cf;
    // Starts from the default control file for each program, so that the single edit is the only
    // thing wrong with it.
    c.edit(cf);
    // Only the control file is written, none of the files it names. If a bad value were let
    // through, the run would stop later at a missing file, and the last line would not match.
    s.write("proj.ctl", cf.text());
    const RunResult r = s.run(p.exe, p.answers + "\n");
    EXPECT_EQ(last_line(r), std::string(" ") + c.message) << p.name << "\n" << r.out;
    EXPECT_NE(r.status, 0) << p.name;
    EXPECT_FALSE(s.exists("SSBIO-1.OUT")) << p.name;
    expect_incomplete(s, c.message, p.name);
  }
}

// Where a limit is tested, the values sit right at it: 10000 follows the last allowed year 9999, 0
// and 100 are the excluded ends of the confidence level, and -1 and 100000 lie one outside 0 to
// 99999 bootstrap runs. The long file name has 31 characters, one more than is kept, and the
// message quotes its first 30.
const BadControl kBadControls[] = {
    {"projection ends before the data", [](ControlFile& f) { f.y2 = 2005; },
     "ERROR: Last projection year 2005 precedes the last assessment year 2009"},
    {"data end before they start", [](ControlFile& f) { f.y1 = 1985; },
     "ERROR: Last assessment year 1985 precedes the first assessment year 1990"},
    {"calendar year of five digits", [](ControlFile& f) { f.y2 = 10000; },
     "ERROR: Last projection year is 10000; calendar years must not go beyond 9999"},
    {"selectivity years reversed",
     [](ControlFile& f) {
       // Both years lie within the assessment years 1990 to 2009, so only their order can be
       // refused. The recruitment and spawning-stock cases are built the same way.
       f.s1 = 2009;
       f.s2 = 2005;
     },
     "ERROR: Selectivity years 2009 to 2005 are reversed: the first year must not follow the last"},
    {"recruitment years reversed",
     [](ControlFile& f) {
       f.r1 = 2008;
       f.r2 = 1991;
     },
     "ERROR: Recruitment years 2008 to 1991 are reversed: the first year must not follow the last"},
    {"spawning-stock years reversed",
     [](ControlFile& f) {
       f.b1 = 2007;
       f.b2 = 1990;
     },
     "ERROR: Spawning-stock years 2007 to 1990 are reversed: the first year must not follow the "
     "last"},
    {"confidence level 0", [](ControlFile& f) { f.ci = 0; },
     "ERROR: Confidence level is 0; it must lie strictly between 0 and 100 (percent)"},
    {"confidence level 100", [](ControlFile& f) { f.ci = 100; },
     "ERROR: Confidence level is 100; it must lie strictly between 0 and 100 (percent)"},
    {"confidence level negative", [](ControlFile& f) { f.ci = -80; },
     "ERROR: Confidence level is -80; it must lie strictly between 0 and 100 (percent)"},
    {"confidence level NaN", [](ControlFile& f) { f.ci_text = "NaN"; },
     "ERROR: cannot read proj.ctl at line 6: 'NaN' is not a finite number"},
    {"confidence level infinite", [](ControlFile& f) { f.ci_text = "-Infinity"; },
     "ERROR: cannot read proj.ctl at line 6: '-Infinity' is not a finite number"},
    {"plus-group age infinite", [](ControlFile& f) { f.plus[0] = "inf"; },
     "ERROR: cannot read proj.ctl at line 20: 'inf' is not a finite number"},
    {"negative bootstrap runs", [](ControlFile& f) { f.boots = -1; },
     "ERROR: Number of bootstrap runs is -1; it must lie between 0 and 99999"},
    {"too many bootstrap runs", [](ControlFile& f) { f.boots = 100000; },
     "ERROR: Number of bootstrap runs is 100000; it must lie between 0 and 99999"},
    {"file name longer than kept",
     [](ControlFile& f) { f.files[1] = "abundance-estimates-of-2009.dat"; },
     "ERROR: The name beginning 'abundance-estimates-of-2009.da' in the control file proj.ctl has "
     "31 characters; at most 30 are kept"},
};

// The prefix makes the suite name Table/BadControlFile, which keeps these cases apart from the
// plain tests of BadControlFile below; GoogleTest does not allow one suite to mix fixture classes.
INSTANTIATE_TEST_SUITE_P(Table, BadControlFile, ::testing::ValuesIn(kBadControls));

TEST(BadControlFile, TypedNameLongerThanKeptIsRefused) {
  ScratchDir s("ctl", kProgram);
  // Only the new program asks for the name, so there is no loop over both. With 31 characters the
  // name is one too long, and it is refused without a control file being present.
  const RunResult r = s.run(HAKE_NEW_EXE, std::string(31, 'c') + "\n");
  EXPECT_EQ(last_line(r), " ERROR: The name beginning '" + std::string(30, 'c') +
                              "' typed for the control file has 31 characters; at most 30 are kept")
      << r.out;
}

TEST(BadControlFile, ByteOrderMarkBeforeTheFirstCommentIsSkipped) {
  for (const Program& p : kPrograms) {
    ScratchDir s("bom", kProgram);
    // These three bytes are the byte order mark in UTF-8. They come before the first character of
    // the file, so a reader that kept them would not see the first line as a comment.
    s.write("proj.ctl", "\xEF\xBB\xBF" + ControlFile{}.text());
    const RunResult r = s.run(p.exe, p.answers + "\n");
    // The control file is read to its end; the run stops later, at the missing scenario file.
    EXPECT_NE(r.out.find(" OPENING OUTPUT FILES"), std::string::npos) << p.name << r.out;
    EXPECT_EQ(last_line(r), " ERROR: cannot open the scenario file scen.txt") << p.name;
  }
}

// --- Input files -----------------------------------------------------------------------------

constexpr int kProj = 5;  // projection years of the stock fixture

StockFixture stock() {
  StockFixture fx;
  fx.boots = 2;
  fx.scenarios = "1\n" + StockFixture::block({{1, 5e5}}, kProj) +
                 StockFixture::block({{1, 0.3}}, kProj);
  return fx;
}

struct BadFile {
  const char* what;
  const char* file;
  // Many patterns begin with a space so that they match from the start of a number: " 80" is not
  // found inside 180.
  const char* from;  // first occurrence replaced
  const char* to;
  const char* message;
};

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.what; }

class BadInputFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadInputFile, EachProgramStopsWithTheMessage) {
  const BadFile& c = GetParam();
  for (const Program& p : kPrograms) {
    ScratchDir s("input", kProgram);
    // Built anew for each program, so that the second one does not get a text that was already
    // edited.
    auto files = stock().files();
    std::string& text = files.at(c.file);
    const auto at = text.find(c.from);
    // Stops the case when the fixture no longer contains the pattern; replace() at npos would
    // throw instead.
    ASSERT_NE(at, std::string::npos) << c.what;
    text.replace(at, std::string(c.from).size(), c.to);
    s.write(files);
    const RunResult r = s.run(p.exe, p.answers + "\n\n\n");
    EXPECT_EQ(last_line(r), std::string(" ") + c.message) << p.name << "\n" << r.out;
    EXPECT_NE(r.status, 0) << p.name;
    expect_incomplete(s, c.message, p.name);
  }
}

// The two short records follow from what is cut. The catch-limit record has 7 values; its last
// three are replaced by one, which leaves 5. The F-limit record loses its last four and the
// closing 0 line, which leaves 3 values at the end of the file.
const BadFile kBadFiles[] = {
    {"abundance NaN", "naa.txt", " 1000", " NaN",
     "ERROR: cannot read naa.txt at line 1: 'NaN' is not a finite number"},
    {"fishing mortality infinite", "faa.txt", "0.25", "inf",
     "ERROR: cannot read faa.txt at line 1: 'inf' is not a finite number"},
    {"weight infinite", "waa.txt", "0.5", "-INF",
     "ERROR: cannot read waa.txt at line 1: '-INF' is not a finite number"},
    {"catch NaN", "caa.txt", " 80", " nan",
     "ERROR: cannot read caa.txt at line 1: 'nan' is not a finite number"},
    {"discard NaN", "discard.txt", " 0 0 0 0", " 0 nan 0 0",
     "ERROR: cannot read discard.txt at line 1: 'nan' is not a finite number"},
    {"natural mortality infinite", "m.txt", "0.2", "Infinity",
     "ERROR: cannot read m.txt at line 1: 'Infinity' is not a finite number"},
    {"selectivity modifier NaN", "selmod.txt", " 0.5", " NAN",
     "ERROR: cannot read selmod.txt at line 1: 'NAN' is not a finite number"},
    {"spawner-recruit NaN", "sr.txt", " 1000", " nan",
     "ERROR: cannot read sr.txt at line 1: 'nan' is not a finite number"},
    {"catch limit NaN", "proj.scn", " 500000", " nan",
     "ERROR: cannot read proj.scn at line 2: 'nan' is not a finite number"},
    {"F limit infinite", "proj.scn", " 0.3", " +inf",
     "ERROR: cannot read proj.scn at line 4: '+inf' is not a finite number"},
    {"no scenarios", "proj.scn", "1\n", "0\n",
     "ERROR: the scenario file proj.scn gives 0 scenarios; at least 1 is needed"},
    {"negative scenario count", "proj.scn", "1\n", "-2\n",
     "ERROR: the scenario file proj.scn gives -2 scenarios; at least 1 is needed"},
    {"short record before a comment", "proj.scn", " 500000 500000 500000\n",
     " 500000\n# F limits\n",
     "ERROR: scenario 1, catch-limit record at line 2 of proj.scn has 5 values; it needs 7 (box, "
     "fleet and 5 projection years)"},
    {"short record at the end of the file", "proj.scn", " 0.3 0.3 0.3 0.3\n0\n", "\n",
     "ERROR: scenario 1, F-limit record at line 4 of proj.scn has 3 values; it needs 7 (box, "
     "fleet and 5 projection years)"},
};

INSTANTIATE_TEST_SUITE_P(Table, BadInputFile, ::testing::ValuesIn(kBadFiles));

TEST(InputFiles, ByteOrderMarkAtTheStartOfATextFileIsSkipped) {
  for (const Program& p : kPrograms) {
    ScratchDir plain("bom", kProgram), marked("bom", kProgram);
    auto files = stock().files();
    plain.write(files);
    const RunResult a = plain.run(p.exe, p.answers + "\n\n\n");
    // The marks are added only after the plain folder has been written, so the two folders differ
    // in nothing but these bytes.
    for (const char* name : {"naa.txt", "proj.scn"}) files.at(name).insert(0, "\xEF\xBB\xBF");
    marked.write(files);
    const RunResult b = marked.run(p.exe, p.answers + "\n\n\n");
    ASSERT_EQ(a.status, 0) << p.name << a.out;
    EXPECT_EQ(b.out, a.out) << p.name;
    EXPECT_EQ(marked.read("SSBIO-1.STA"), plain.read("SSBIO-1.STA")) << p.name;
  }
}

// --- Outputs of runs that end early ------------------------------------------------------------

TEST(RunOutputs, CompletedRunLeavesNoMarkerAndAFailedRunNoSummaryOfTheEarlierOne) {
  for (const Program& p : kPrograms) {
    ScratchDir s("stale", kProgram);
    auto files = stock().files();
    s.write(files);
    const RunResult good = s.run(p.exe, p.answers + "\n\n\n");
    ASSERT_EQ(good.status, 0) << p.name << good.out;
    // Shows that there is a summary to remove; without this the check after the failed run could
    // pass for lack of one.
    EXPECT_TRUE(s.exists("SSBIO-1.STA")) << p.name;
    EXPECT_FALSE(s.exists("RUN-INCOMPLETE")) << p.name;

    // The same folder, a run that fails in its second scenario: the tables are part-written.
    files.at("proj.scn") = "2\n" + StockFixture::block({{1, 5e5}}, kProj) +
                           StockFixture::block({{1, 0.3}}, kProj) + StockFixture::block({}, kProj) +
                           "1 1 x\n";
    s.write(files);
    const RunResult bad = s.run(p.exe, p.answers + "\n\n\n");
    EXPECT_NE(bad.status, 0) << p.name;
    EXPECT_NE(s.read("SSBIO-1.OUT"), "") << p.name;
    expect_incomplete(s, "ERROR: cannot read proj.scn at line 7: 'x' is not a number", p.name);
  }
}

TEST(RunOutputs, FailedWriteOfATableIsFatalAndNamesIt) {
  // The device is a Linux feature, so the test is skipped on systems without it.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  struct Case {
    const char* file;
    bool new_only;  // release 2.01 writes no selectivity listing
    const char* message;
  };
  const Case cases[] = {
      {"SSBIO-1.OUT", false, "ERROR: cannot write the output table SSBIO-1.OUT"},
      {"SR_PARMS.OUT", false, "ERROR: Cannot write the spawner-recruit parameter table SR_PARMS.OUT"},
      {"sel.OUT", true, "ERROR: cannot write sel.OUT"},
  };
  for (const Case& c : cases)
    for (const Program& p : kPrograms) {
      // The name is a char pointer, so it is made a string to compare the text and not the
      // addresses.
      if (c.new_only && std::string(p.name) != "new-hakecast") continue;
      ScratchDir s("full", kProgram);
      s.write(stock().files());
      // A device that takes the file open but refuses every byte: a full disk.
      std::filesystem::create_symlink("/dev/full", s.path(c.file));
      const RunResult r = s.run(p.exe, p.answers + "\n\n\n");
      // A small table can fit in a stream's buffer, so the refusal may surface only when the
      // buffer is flushed or the file is closed. Even then the message must be the last console
      // line.
      EXPECT_EQ(last_line(r), std::string(" ") + c.message) << p.name << "\n" << r.out;
      EXPECT_NE(r.status, 0) << p.name;
      expect_incomplete(s, c.message, p.name);
    }
}

// Starts `exe` in `dir` with standard input on a pipe that stays open, waits until its console
// shows `prompt`, then sends `sig`. Returns the wait status.
int signal_at_prompt(const std::string& exe, const std::filesystem::path& dir,
                     const std::string& answers, const std::string& prompt, int sig) {
  // The program reads from in[0], and the test keeps in[1] for writing.
  int in[2];
  if (::pipe(in) != 0) return -1;
  const std::filesystem::path out = dir / "console.txt";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::close(in[1]);
    // Opened before the change of directory, so a relative path would still mean the same file.
    // The console goes to a file because the parent polls it for the prompt.
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
    // _exit ends the child without running the test process's exit handlers or flushing its copied
    // buffers. Status 127 is not death by a signal, so the caller's check fails.
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    ::execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  // The write end stays open until the program has ended. Closing it here would give end of input
  // at the prompt, and the program would no longer be waiting when the signal arrives.
  if (!answers.empty() && ::write(in[1], answers.data(), answers.size()) < 0) return -1;
  // Waits at most 600 * 50 ms = 30 s. If the prompt never shows, the signal is sent all the same,
  // so that the wait below does not hang on a program still waiting for input.
  for (int i = 0; i < 600; ++i) {
    // Opened afresh on each pass. Until the child has created the file the open fails, the text is
    // empty and the loop goes on.
    std::ifstream f(out);
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (text.find(prompt) != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(pid, sig);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(in[1]);
  // This is the raw status from waitpid, not an exit code; it has to be taken apart with macros
  // such as WIFSIGNALED.
  return status;
}

TEST(RunOutputs, InterruptedRunLeavesTheMarkerNamingTheSignal) {
  for (const Program& p : kPrograms) {
    for (const int sig : {SIGINT, SIGTERM}) {
      ScratchDir s("signal", kProgram);
      ControlFile cf;  // a sex-specific run waits for ENTER after its notice
      cf.n_box = 2;
      cf.model_type = 3;
      s.write("proj.ctl", cf.text());
      // Planted so that expect_incomplete also shows that an interrupted run leaves no summary of
      // an earlier run behind.
      s.write("BENCH-1.STA", "a summary of an earlier run\n");
      const int status = signal_at_prompt(p.exe, s.dir(), p.answers, "Press ENTER key", sig);
      // The program must die of the signal itself. One that caught it, wrote the marker and then
      // exited with a code would fail here, since its parent could not tell that it was
      // interrupted.
      ASSERT_TRUE(WIFSIGNALED(status)) << p.name << " status " << status;
      EXPECT_EQ(WTERMSIG(status), sig) << p.name;
      expect_incomplete(s, sig == SIGINT ? "interrupted by SIGINT" : "terminated by SIGTERM",
                        p.name);
    }
  }
}

}  // namespace
}  // namespace hake
