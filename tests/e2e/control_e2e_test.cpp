// The built program from its start to the end of the control phase: banner, prompt and retry
// dialogue, the sex-specific notice, every check's message with a non-zero exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/control_file.hpp"
#include "fixtures/scratch_dir.hpp"

namespace hake {
namespace {

using hake::testing::ControlFile;
using hake::testing::RunResult;
using hake::testing::ScratchDir;
constexpr auto kProgram = ScratchDir::Use::kProgram;

// The paths of the two built programs come from macros that the build has to define; without them
// this file does not compile.
const std::string kNewExe = HAKE_NEW_EXE;
const std::string kOldExe = HAKE_OLD_EXE;

constexpr std::size_t kPrompt = 24;  // 8 empty lines, 13 banner lines, 3 empty lines

// The console lines from the control-file prompt on.
std::vector<std::string> after_banner(const RunResult& r) {
  // Exactly 24 lines or fewer mean the prompt never came. The result is then empty, so a
  // comparison fails with a readable difference instead of reading past the end.
  const auto l = r.lines();
  return l.size() > kPrompt ? std::vector<std::string>(l.begin() + kPrompt, l.end())
                            : std::vector<std::string>{};
}

// Clamped to the length of v, so output that stops early gives a shorter vector and a plain
// mismatch.
std::vector<std::string> head(const std::vector<std::string>& v, std::size_t n) {
  return std::vector<std::string>(v.begin(), v.begin() + static_cast<long>(std::min(n, v.size())));
}

TEST(ProgramStart, BannerPromptAndEmptySelectivityFileWithoutAControlFile) {
  ScratchDir s("run", kProgram);
  const RunResult r = s.run(kNewExe, "");
  const auto l = r.lines();
  // A fatal check, since the fixed indices below go up to 24.
  ASSERT_GT(l.size(), kPrompt);
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(l[i], "") << i;
  // One blank, a plus sign, 73 dashes and a plus sign make 76 characters, the width every banner
  // line must have. The side bars therefore stand at indices 1 and 75.
  const std::string border = " +" + std::string(73, '-') + "+";
  EXPECT_EQ(l[8], border);
  EXPECT_EQ(l[20], border);
  for (std::size_t i = 8; i <= 20; ++i) {
    EXPECT_EQ(l[i].size(), 76u) << "banner line " << i - 7 << ": " << l[i];
    EXPECT_EQ(l[i][0], ' ');
    if (i > 8 && i < 20) {
      EXPECT_EQ(l[i][1], '|');
      EXPECT_EQ(l[i][75], '|');
    }
  }
  EXPECT_EQ(l[9], " | Program HAKECAST, Version 3.00 (September 1, 2010)                      |");
  EXPECT_EQ(l[10], " |" + std::string(73, ' ') + "|");
  EXPECT_EQ(l[11], " | A companion tool for COHORTIX that projects the abundance and mortality |");
  EXPECT_EQ(l[12], " | of one or two populations. Accomodates the overlap and diffusion models |");
  EXPECT_EQ(l[13], " | of stock intermixing and sex-specific analyses.                         |");
  EXPECT_EQ(l[14], l[10]);
  for (std::size_t i = 21; i < 24; ++i) EXPECT_EQ(l[i], "") << i;
  EXPECT_EQ(l[24], " ENTER THE NAME OF CONTROL FILE: ");
  // Standard input ended at the prompt: one clear line, a failure status.
  EXPECT_EQ(l.back(), " ERROR: standard input ended before the name of the control file was entered");
  EXPECT_NE(r.status, 0);
  // Existence comes first, so that the empty text below stands for an empty file and not an absent
  // one.
  ASSERT_TRUE(s.exists("sel.OUT"));
  EXPECT_EQ(s.read("sel.OUT"), "");
}

// With no input the run ends at the prompt, so the old contents must be gone before any control
// file is named.
TEST(ProgramStart, SelectivityFileIsEmptiedAtStart) {
  ScratchDir s("run", kProgram);
  s.write("sel.OUT", "old contents\n");
  s.run(kNewExe, "");
  EXPECT_EQ(s.read("sel.OUT"), "");
}

TEST(ProgramStart, EarlierReleaseNamesItselfInTheSameBox) {
  ScratchDir s("run", kProgram);
  const RunResult r = s.run(kOldExe, "");
  const auto l = r.lines();
  ASSERT_GT(l.size(), 20u);
  EXPECT_EQ(l[9], " | Program HAKECAST, Version 2.01 (October 15, 2002)                       |");
  EXPECT_EQ(l[9].size(), 76u);
  // Only the newer program creates this file at the start.
  EXPECT_FALSE(s.exists("sel.OUT"));
}

TEST(ControlDialogue, RetryWithAMissingFileThenAGoodOne) {
  ScratchDir s("run", kProgram);
  ControlFile cf;
  s.write("proj.ctl", cf.text());
  // Three answers: a name that does not exist, an empty line and a quoted name. The empty line
  // brings neither a second error nor another request, and the quotes are not part of the file
  // name.
  const RunResult r = s.run(kNewExe, "missing.ctl\n\n'proj.ctl'\n");
  const std::vector<std::string> want = {
      " ENTER THE NAME OF CONTROL FILE: ",
      "", "", "", "",
      "", "", "", "",
      " ERROR: The control file missing.ctl                   ",
      " is not in the current directory or is being used by another process.",
      " Use CONTROL-C to abort or enter a new name: ",
      " READING CONTROL FILE",
      " RECRUITMENT YEARS        1991        2008        1990        2007",
      " N_gears           1           2",
      " Plus-age           1          12"};
  // Only the leading lines are compared, since the run goes on past the control phase and its
  // later output is not fixed here.
  EXPECT_EQ(head(after_banner(r), want.size()), want) << r.out;
}

// Model type 3 makes a run sex-specific only together with two boxes. With one box there is no
// notice, so the input holds no extra line to answer it.
TEST(ControlDialogue, OneBoxWithModelTypeThreeIsAnOrdinaryRun) {
  ScratchDir s("run", kProgram);
  ControlFile cf;
  cf.model_type = 3;
  s.write("run.ctl", cf.text());
  const RunResult r = s.run(kNewExe, "run.ctl\n");
  const std::vector<std::string> want = {" ENTER THE NAME OF CONTROL FILE: ",
                                         "", "", "", "",
                                         " READING CONTROL FILE",
                                         " RECRUITMENT YEARS        1991        2008        1990        2007",
                                         " N_gears           1           2",
                                         " Plus-age           1          12"};
  EXPECT_EQ(head(after_banner(r), want.size()), want) << r.out;
  EXPECT_EQ(r.out.find("NOTE:"), std::string::npos);
}

TEST(ControlDialogue, SexSpecificNoticeReadsOneLine) {
  ScratchDir s("run", kProgram);
  ControlFile cf;
  cf.n_box = 2;
  cf.model_type = 3;
  cf.sex1 = 1.0;  // stops after the notice, so the run ends inside the control phase
  s.write("sex.ctl", cf.text());
  // The second line answers the notice; its text does not matter.
  const RunResult r = s.run(kNewExe, "sex.ctl\nwhatever is typed\n");
  const std::vector<std::string> want = {
      " ENTER THE NAME OF CONTROL FILE: ",
      "", "", "", "",
      " READING CONTROL FILE",
      "", "", "", "",
      " NOTE: You have set the model type to a value of 3 in file sex.ctl                       ",
      "       making this a sex-specific run.",
      "",
      "       Press ENTER key to continue or CONTROL-C to abort.",
      "",
      " ERROR: There must be a finite fraction of sex 2"};
  // The whole remaining output is compared, not just its head, because nothing may follow the
  // error. A fraction of 1.0 for sex 1 leaves none for sex 2.
  EXPECT_EQ(after_banner(r), want) << r.out;
  EXPECT_NE(r.status, 0);
}

// Values are read as a free-form stream: a group goes on over line ends, commas, empty lines and
// comment lines starting with !, # or *, and text after its last value is ignored. The three years
// 1980, 1999 and 2010 show most of this at once.
TEST(ControlDialogue, GroupsSpreadOverLinesWithCommentsBetween) {
  ScratchDir s("run", kProgram);
  std::string t = "! model type\n1\n# boxes\n  2\n* runs\n3\n90.\n12345\n0\n1\n2\n0.5\n0\n";
  t += "1980,\n1999\n\n  2010  last projection year\n! ages\n0 8 8\n0 0\n";
  t += "1981 1998\n1980 1997\n1\n";
  for (int b = 1; b <= 2; ++b) {
    // The first value is the box's number of fleets, echoed as N_gears. The form 9*1.0 repeats 1.0
    // nine times, once for each age from 0 to 8.
    t += "! box\n1\n8.5\n9*1.0\n";
    t += "1 60 0.2 -0.5\n 1 0.01 3 6 0\n";  // slot 0 over two lines
    // The same nine values as slot 0, here on one line with a trailing word that must not be taken
    // for a value.
    t += "1 60 0.2 -0.5 1 0.01 3 6 0 remark\n";
  }
  // Ten pairs of a number and a file name, quoted or bare. None of the named files is written, so
  // the run may fail later.
  t += "0 'scen.txt'\n-1 n.dat\n-1 f.dat\n0 w.txt\n-1 c\n-1 m\n-1 s\n-1 r\n-1 t\n-1 d\n";
  s.write("spread.ctl", t);
  const RunResult r = s.run(kNewExe, "spread.ctl\n");
  const std::vector<std::string> want = {" ENTER THE NAME OF CONTROL FILE: ",
                                         "", "", "", "",
                                         " READING CONTROL FILE",
                                         " RECRUITMENT YEARS        1981        1998        1980        1997",
                                         " N_gears           1           1",
                                         " Plus-age           1           8",
                                         " N_gears           2           1",
                                         " Plus-age           2           8"};
  EXPECT_EQ(head(after_banner(r), want.size()), want) << r.out;
  // A value lost or swallowed in the layout above would leave the reader short and bring up this
  // message. Other errors are allowed.
  EXPECT_EQ(r.out.find("ERROR: End of file"), std::string::npos) << r.out;
}

// One faulty setting and the message that must end the run.
struct StopCase {
  const char* what;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*edit)(ControlFile&);
  // Written without the leading blank of each console line; the test adds it.
  std::vector<std::string> message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StopCase. It makes a failure show the case's label instead of raw bytes.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.what; }

class ControlStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(ControlStops, LastLinesAreTheMessageAndTheStatusIsNonZero) {
  const StopCase& c = GetParam();
  ScratchDir s("run", kProgram);
  ControlFile cf;
  c.edit(cf);
  s.write("stop.ctl", cf.text());
  // The empty second line answers the sex-specific notice in the cases that show it.
  const RunResult r = s.run(kNewExe, "stop.ctl\n\n");
  const auto l = r.lines();
  // Fatal, because the iterator arithmetic below would otherwise step before the first line.
  ASSERT_GE(l.size(), c.message.size());
  const std::vector<std::string> tail(l.end() - static_cast<long>(c.message.size()), l.end());
  std::vector<std::string> want;
  for (const auto& m : c.message) want.push_back(" " + m);
  EXPECT_EQ(tail, want) << r.out;
  EXPECT_NE(r.status, 0) << c.what;
  // The message belongs on standard output alone.
  EXPECT_EQ(r.err, "");
}

const StopCase kStops[] = {
    {"number of boxes", [](ControlFile& f) { f.n_box = 3; },
     {"ERROR: inappropriate number of areas/stocks/sexes"}},
    {"non-positive sex type",
     [](ControlFile& f) {
       // Both settings are needed to make the run sex-specific; the sex type alone would not bring
       // up this check.
       f.n_box = 2;
       f.model_type = 3;
       f.sex_type = -1;
     },
     {"ERROR: A sex-specific analysis is indicated, but a non-positive sex type was entered"}},
    {"no fraction of sex 1",
     [](ControlFile& f) {
       // The opposite end of the notice test's 1.0: there sex 2 is left without a share, here sex
       // 1.
       f.n_box = 2;
       f.model_type = 3;
       f.sex1 = 0.0;
     },
     {"ERROR: There must be a finite fraction of sex 1"}},
    {"selectivity year before the data",
     [](ControlFile& f) { f.s1 = 1985; },
     {"ERROR: First year given for selectivity computations precedes first year in data"}},
    {"fisheries differ between the sexes",
     [](ControlFile& f) {
       // Box 1 keeps the fixture's two fleets, so one fleet in box 2 makes the counts differ.
       f.n_box = 2;
       f.model_type = 3;
       f.gears[1] = 1;
     },
     {"ERROR: Different number of fisheries for each sex."}},
    {"oldest ages differ",
     [](ControlFile& f) {
       // A second box is needed for there to be two oldest ages to compare.
       f.n_box = 2;
       f.old2 = 9;
     },
     {"ERROR: Oldest age must be the same for both stocks/areas"}},
    {"selectivity year after the data", [](ControlFile& f) { f.s2 = 2011; },
     {"ERROR: Last year given for selectivity computations greater than last year in data"}},
    {"recruitment years", [](ControlFile& f) { f.r2 = 2010; },
     {"ERROR: Years specified for recruitment computations outside range"}},
    {"spawning-stock years", [](ControlFile& f) { f.b2 = 2010; },
     {"ERROR: Years specified for spawning biomass computations outside range"}},
    {"file ends early", [](ControlFile& f) { f.reads = 25; },
     {"ERROR: End of file reached before all required inputs have",
      "       been read (you are missing something in this file)."}},
    {"letters where a number is due", [](ControlFile& f) { f.plus[0] = "x"; },
     {"ERROR: cannot read stop.ctl at line 20: 'x' is not a number"}},
    {"too many fleets", [](ControlFile& f) { f.gears[0] = 101; },
     {"ERROR: Number of fleets of box 1 must lie between 0 and 100"}},
};

// The instances are numbered by their place in the table, so a case added in the middle shifts the
// names of those after it.
INSTANTIATE_TEST_SUITE_P(Table, ControlStops, ::testing::ValuesIn(kStops));

}  // namespace
}  // namespace hake
