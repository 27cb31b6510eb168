// The control phase on small scratch directories: settings and derived indices, the box and sex
// rules, every check with its message in order, the console transcript and the retry dialogue.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "control/control.hpp"
#include "fixtures/control_file.hpp"
#include "fixtures/run_context.hpp"
#include "fixtures/scratch_dir.hpp"
#include "support/fatal.hpp"

namespace hake {
namespace {

using hake::testing::ControlFile;
using hake::testing::ScratchDir;
using hake::testing::TestRun;
namespace fs = std::filesystem;

// Fixture for tests that run the whole control phase. A test writes files into the scratch
// directory, calls run or run_file with the lines a user would type, compares the returned error
// text, then looks at the settings through c() and the console through out(). Both accessors
// dereference run_, so they need an earlier run.
class ControlPhase : public ::testing::Test {
 protected:
  void write(const std::string& name, const std::string& text) { scratch_.write(name, text); }

  // Runs control with `answers` on standard input. Returns the error lines ("" when none).
  std::string run(const std::string& answers) {
    // Each call gets a fresh context, so one test can run control several times, while files
    // written to the scratch directory stay for the next call. The new TestRun is built before the
    // assignment destroys the old one.
    run_ = std::make_unique<TestRun>(scratch_, answers);
    // Start both penalties at 1 so that the zeros expected after a run can only come from control
    // setting them.
    run_->settings().sr_penalty(1) = 1;
    run_->settings().sr_penalty(2) = 1;
    // Only Fatal is turned into text; another exception type leaves this helper and fails the
    // test.
    try {
      control(run_->ctx);
    } catch (const Fatal& e) {
      EXPECT_NE(e.status(), 0);
      std::string s;
      // Lines are joined with a newline between them and none at the end, so a two-line message is
      // compared as "first\nsecond".
      for (const auto& l : e.lines()) s += (s.empty() ? "" : "\n") + l;
      return s;
    }
    return "";
  }
  std::string run_file(const ControlFile& cf, const std::string& extra_answers = "") {
    write("ctl.txt", cf.text());
    // The first typed line answers the file name prompt; extra_answers supplies what is read after
    // it, such as the ENTER at the sex-specific notice.
    return run("ctl.txt\n" + extra_answers);
  }

  Cntrl& c() { return run_->settings(); }
  std::string out() const { return run_->console(); }

  ScratchDir scratch_{"control"};
  // Null until the first call of run.
  std::unique_ptr<TestRun> run_;
};

TEST_F(ControlPhase, OneBoxSettingsAndDerivedIndices) {
  ControlFile cf;
  ASSERT_EQ(run_file(cf), "");
  EXPECT_EQ(c().n_box, 1);
  // One loop more than the boots setting: 10 gives 11, and 0 still gives 1.
  EXPECT_EQ(c().n_loops, 11);
  EXPECT_EQ(c().ci, 80.0);
  EXPECT_EQ(c().seed, -12345);
  EXPECT_EQ(c().weight_type, 1);
  EXPECT_EQ(c().errortype, 1);
  // Calendar years become indices counted from the first year: 1990 is 1, 2009 is 2009 - 1990 + 1
  // = 20, 2020 is 31. The fourth element keeps the calendar year itself, which allows converting
  // back.
  EXPECT_EQ(c().year(1), 1);
  EXPECT_EQ(c().year(2), 20);
  EXPECT_EQ(c().year(3), 31);
  EXPECT_EQ(c().year(4), 1990);
  // The first subscript picks the first or the oldest age, the second the box. The first age is
  // filled for both boxes even in a one-box run.
  EXPECT_EQ(c().age(1, 1), 1);
  EXPECT_EQ(c().age(1, 2), 1);
  EXPECT_EQ(c().age(2, 1), 10);
  EXPECT_EQ(c().age(2, 2), 0);  // unset in a one-box run
  // Same conversion as for the years: 2005 gives 16 and 2009 gives 20.
  EXPECT_EQ(c().sel_type(1), 16);
  EXPECT_EQ(c().sel_type(2), 20);
  EXPECT_EQ(c().rec_year(1), 2);
  EXPECT_EQ(c().rec_year(2), 19);
  // Both ends count: indices 2 to 19 make 18 recruitment years.
  EXPECT_EQ(c().n_rec, 18);
  EXPECT_EQ(c().ssb_year(1), 1);
  EXPECT_EQ(c().ssb_year(2), 18);
  EXPECT_EQ(c().n_gears(1), 2);
  EXPECT_EQ(c().age_plus(1), 12);  // 12.9 truncated
  // The loop runs over the whole age range, not just 1 to 10, to show that ages the file gives no
  // value for stay at 0.
  for (int a = 0; a <= kMaxAge; ++a)
    EXPECT_EQ(c().maturity(1, a), a >= 1 && a <= 10 ? ControlFile::maturity(1, a) : 0.0) << a;
  for (int g = 0; g <= 2; ++g) {
    const Growth& gw = c().growth(1, g);
    EXPECT_EQ(gw.type, 1);
    EXPECT_EQ(gw.p[1], ControlFile::growth(1, g, 1));
    EXPECT_EQ(gw.p[2], ControlFile::growth(1, g, 2));
    // The eighth value is in twelfths and is added to the third. For slot 0 of box 1 that is 103 +
    // 108 / 12 = 112.
    EXPECT_EQ(gw.p[3], ControlFile::growth(1, g, 3) + ControlFile::growth(1, g, 8) / 12.0);
    for (std::size_t k = 4; k <= 7; ++k)
      EXPECT_EQ(gw.p[k], ControlFile::growth(1, g, static_cast<int>(k)));
  }
  EXPECT_EQ(c().growth(1, 3).type, 0);  // slots beyond the fleets are not read
  EXPECT_EQ(c().q_file.kind, 0);
  EXPECT_EQ(c().n_file.kind, 1);
  // Names are stored padded with blanks, data files to 50 characters and the control file to 30,
  // so a comparison with the bare name would fail.
  EXPECT_EQ(c().q_file.name, pad("scen.txt", 50));
  EXPECT_EQ(c().d_file.name, pad("d.txt", 50));
  EXPECT_EQ(c().control_name, pad("ctl.txt", 30));
  EXPECT_EQ(c().sr_penalty(1), 0);
  EXPECT_EQ(c().sr_penalty(2), 0);
  // One entry per loop, subscripted from 1, each starting at 0.
  ASSERT_EQ(c().bad.size(), 11u);
  for (int r = 1; r <= 11; ++r) EXPECT_EQ(c().bad(r), 0);
}

TEST_F(ControlPhase, ConsoleTranscriptOfAnOrdinaryRun) {
  ControlFile cf;
  ASSERT_EQ(run_file(cf), "");
  // The whole output is compared, so an additional or missing line fails too. Integers are
  // right-aligned in 12 columns, and the recruitment years appear as calendar years, not as the
  // indices stored in the settings.
  EXPECT_EQ(out(),
            " ENTER THE NAME OF CONTROL FILE: \n"
            "\n\n\n\n"
            " READING CONTROL FILE\n"
            " RECRUITMENT YEARS        1991        2008        1990        2007\n"
            " N_gears           1           2\n"
            " Plus-age           1          12\n");
}

TEST_F(ControlPhase, OneBoxRulesOverrideTheFile) {
  ControlFile cf;
  cf.model_type = 3;  // a one-box file with model type 3 is an ordinary run
  cf.yr_box = 2;
  cf.sex_type = 2;
  cf.sex1 = 0.3;
  // No line is supplied for an ENTER pause, so if the sex-specific notice were shown the run would
  // stop with an input error here.
  ASSERT_EQ(run_file(cf), "");
  EXPECT_EQ(c().model_type, 1);
  EXPECT_EQ(c().sr_box, 0);
  EXPECT_EQ(c().yr_box, 1);
  EXPECT_EQ(c().sex_fraction(1), 1.0);
  EXPECT_EQ(c().sex_fraction(2), 1.0);
  EXPECT_EQ(out().find("NOTE"), std::string::npos);
}

TEST_F(ControlPhase, TwoBoxesKeepModelTypeAndIgnoreSexGroups) {
  ControlFile cf;
  cf.n_box = 2;
  cf.model_type = 2;
  cf.sex_type = 2;
  cf.sex1 = 0.3;
  cf.gears[1] = 3;
  cf.plus[1] = "11";
  // Model type 2 with two boxes is not a sex-specific run, so sex_type 2 and sex1 0.3 are read but
  // leave sr_box at 0 and both fractions at 1.
  ASSERT_EQ(run_file(cf), "");
  EXPECT_EQ(c().model_type, 2);
  EXPECT_EQ(c().yr_box, 2);
  EXPECT_EQ(c().sr_box, 0);
  EXPECT_EQ(c().sex_fraction(1), 1.0);
  EXPECT_EQ(c().sex_fraction(2), 1.0);
  EXPECT_EQ(c().age(2, 2), 10);
  EXPECT_EQ(c().n_gears(2), 3);
  EXPECT_EQ(c().growth(2, 3).p[1], ControlFile::growth(2, 3, 1));  // 4 growth slots in box 2
  EXPECT_EQ(c().maturity(2, 10), ControlFile::maturity(2, 10));
  EXPECT_NE(out().find(" N_gears           2           3\n Plus-age           2          11\n"),
            std::string::npos);
}

TEST_F(ControlPhase, SexSpecificRunShowsTheNoticeAndSplitsRecruits) {
  ControlFile cf;
  cf.n_box = 2;
  cf.model_type = 3;
  cf.sex_type = 5;  // above 3 is stored as 3
  cf.sex1 = 0.4;
  cf.old2 = 12;  // the sexes may have different oldest ages
  // The notice waits for one line and ignores what it says.
  ASSERT_EQ(run_file(cf, "anything typed here\n"), "");
  // Model type 3 is stored as 1; after the run, sr_box holds the sex type that was entered, here 5
  // limited to 3.
  EXPECT_EQ(c().model_type, 1);
  EXPECT_EQ(c().sr_box, 3);
  EXPECT_EQ(c().sex_fraction(1), 0.4);
  // Written as a subtraction because EXPECT_EQ compares doubles exactly, and 1.0 - 0.4 need not be
  // the same double as 0.6.
  EXPECT_EQ(c().sex_fraction(2), 1.0 - 0.4);
  EXPECT_EQ(c().age(2, 2), 12);
  // The text before and after the notice is included to pin its place: after the file is opened
  // and before the years are reported. The blanks after ctl.txt are the padding of the stored
  // name.
  const std::string notice =
      " READING CONTROL FILE\n"
      "\n\n\n\n"
      " NOTE: You have set the model type to a value of 3 in file ctl.txt                       \n"
      "       making this a sex-specific run.\n"
      "\n"
      "       Press ENTER key to continue or CONTROL-C to abort.\n"
      "\n"
      " RECRUITMENT YEARS";
  EXPECT_NE(out().find(notice), std::string::npos) << out();
}

TEST_F(ControlPhase, StandardInputEndingAtTheEnterPause) {
  ControlFile cf;
  cf.n_box = 2;
  cf.model_type = 3;
  // The only input line is used up by the file name, so the pause meets end of input. An empty
  // line would have been enough to continue.
  EXPECT_EQ(run_file(cf, ""),
            "ERROR: standard input ended before ENTER was pressed to continue");
}

struct CheckCase {
  const char* what;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*edit)(ControlFile&);
  const char* message;
  int answers_for_notice;  // 1 when the notice reads a line
};

// GoogleTest finds this by argument-dependent lookup and prints the case's description instead of
// its raw bytes, so it must stay in the same namespace as CheckCase.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.what; }

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one from ControlPhase.
class ControlChecks : public ControlPhase, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ControlChecks, StopsWithTheExactMessage) {
  const CheckCase& k = GetParam();
  ControlFile cf;
  k.edit(cf);
  // ENTER is supplied only where the notice comes before the check. With 0, a notice shown too
  // early would change the message to the one about standard input ending.
  EXPECT_EQ(run_file(cf, k.answers_for_notice ? "\n" : ""), k.message) << k.what;
}

// Each row changes the valid default file just enough to trip one check, or two where the order
// matters. Setting reads cuts the file right after the group under test: if the check ran later,
// the end-of-file message would appear instead. A cut at 20 groups ends the file within the growth
// slots of box 1.
const CheckCase kChecks[] = {
    {"no boxes", [](ControlFile& f) { f.n_box = 0; },
     "ERROR: inappropriate number of areas/stocks/sexes", 0},
    {"three boxes, read before group 3",
     [](ControlFile& f) {
       f.n_box = 3;
       // Only the model type and the number of boxes remain in the file.
       f.reads = 2;
     },
     "ERROR: inappropriate number of areas/stocks/sexes", 0},
    {"sex type 0 stops before the notice",
     [](ControlFile& f) {
       f.n_box = 2;
       f.model_type = 3;
       f.sex_type = 0;
     },
     "ERROR: A sex-specific analysis is indicated, but a non-positive sex type was entered", 0},
    {"sex-1 fraction of exactly 1",
     [](ControlFile& f) {
       f.n_box = 2;
       f.model_type = 3;
       f.sex1 = 1.0;
     },
     "ERROR: There must be a finite fraction of sex 2", 1},
    {"sex-1 fraction of exactly 0",
     [](ControlFile& f) {
       f.n_box = 2;
       f.model_type = 3;
       f.sex1 = 0.0;
     },
     "ERROR: There must be a finite fraction of sex 1", 1},
    {"selectivity year before the first year, before group 14 is read",
     [](ControlFile& f) {
       f.s1 = 1985;
       // Group 13 holds the selectivity years, the last group this check needs.
       f.reads = 13;
     },
     "ERROR: First year given for selectivity computations precedes first year in data", 0},
    {"different number of fisheries for each sex",
     [](ControlFile& f) {
       f.n_box = 2;
       f.model_type = 3;
       f.gears[1] = 3;
     },
     "ERROR: Different number of fisheries for each sex.", 1},
    {"oldest ages differ in a two-box run",
     [](ControlFile& f) {
       f.n_box = 2;
       f.model_type = 1;
       // The same ages, 10 and 12, are accepted when the model type is 3.
       f.old2 = 12;
     },
     "ERROR: Oldest age must be the same for both stocks/areas", 0},
    {"last selectivity year after the last year",
     [](ControlFile& f) { f.s2 = 2010; },
     "ERROR: Last year given for selectivity computations greater than last year in data", 0},
    {"oldest-age check comes before the selectivity check",
     [](ControlFile& f) {
       f.n_box = 2;
       f.old2 = 12;
       f.s2 = 2010;
     },
     "ERROR: Oldest age must be the same for both stocks/areas", 0},
    {"last recruitment year after the last year, one box",
     [](ControlFile& f) { f.r2 = 2010; },
     "ERROR: Years specified for recruitment computations outside range", 0},
    {"last recruitment year after the last year, two boxes",
     [](ControlFile& f) {
       f.n_box = 2;
       f.r2 = 2010;
     },
     "ERROR: Years specified for recruitment computations outside range", 0},
    {"first recruitment year before the first year",
     [](ControlFile& f) { f.r1 = 1989; },
     "ERROR: Years specified for recruitment computations outside range", 0},
    {"spawning-stock years outside",
     [](ControlFile& f) { f.b1 = 1989; },
     "ERROR: Years specified for spawning biomass computations outside range", 0},
    {"first pair is checked in full before the second recruitment year",
     [](ControlFile& f) {
       // Both years are wrong here. The spawning message shows that the two first years, r1 and
       // b1, are tested before the two last years.
       f.b1 = 1989;
       f.r2 = 2010;
     },
     "ERROR: Years specified for spawning biomass computations outside range", 0},
    {"selectivity check comes before the year checks",
     [](ControlFile& f) {
       f.s2 = 2010;
       f.r1 = 1980;
     },
     "ERROR: Last year given for selectivity computations greater than last year in data", 0},
    {"file ending before all groups",
     [](ControlFile& f) { f.reads = 20; },
     "ERROR: End of file reached before all required inputs have\n"
     "       been read (you are missing something in this file).",
     0},
    {"more than 100 fleets", [](ControlFile& f) { f.gears[0] = 101; },
     "ERROR: Number of fleets of box 1 must lie between 0 and 100", 0},
    {"oldest age above 100",
     [](ControlFile& f) {
       f.old1 = 101;
       // Group 12 holds the ages, so the range must be tested before anything further is read.
       f.reads = 12;
     },
     "ERROR: Ages must lie between 0 and 100, the first age not above the oldest age", 0},
    {"negative first age", [](ControlFile& f) { f.first_age = -1; },
     "ERROR: Ages must lie between 0 and 100, the first age not above the oldest age", 0},
    {"first age above the oldest", [](ControlFile& f) { f.first_age = 11; },
     "ERROR: Ages must lie between 0 and 100, the first age not above the oldest age", 0},
    {"plus-group age that no integer holds", [](ControlFile& f) { f.plus[0] = "1e12"; },
     "ERROR: Plus-group age out of range in the control file", 0},
};

// Makes one test per row, numbered by position, so inserting a row renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Table, ControlChecks, ::testing::ValuesIn(kChecks));

TEST_F(ControlPhase, AcceptedOddValues) {
  ControlFile cf;
  // Zero is let through although 1985 is refused as earlier than 1990. The usual conversion still
  // applies: 0 - 1990 + 1 = -1989.
  cf.s1 = 0;  // no selectivity years
  cf.s2 = 0;
  cf.boots = 0;
  ASSERT_EQ(run_file(cf), "");
  EXPECT_EQ(c().sel_type(1), -1989);
  EXPECT_EQ(c().sel_type(2), -1989);
  EXPECT_EQ(c().n_loops, 1);
  EXPECT_EQ(c().bad.size(), 1u);
}

TEST_F(ControlPhase, ValueOfTheWrongTypeNamesTheFileAndLine) {
  write("ctl.txt", "1\n2.5\n");
  EXPECT_EQ(run("ctl.txt\n"), "ERROR: cannot read ctl.txt at line 2: '2.5' is not an integer");
}

TEST_F(ControlPhase, CommentMarkerInColumnTwoIsData) {
  // A marker counts only in the first column. The blank before # makes this line data, and it then
  // fails as an integer.
  write("ctl.txt", "1\n #1\n");
  EXPECT_EQ(run("ctl.txt\n"), "ERROR: cannot read ctl.txt at line 2: '#1' is not an integer");
}

TEST_F(ControlPhase, RetryDialogueUntilAFileOpens) {
  ControlFile cf;
  write("ctl.txt", cf.text());
  // A directory exists under this name but cannot serve as a control file, so it must lead to the
  // same retry as a missing file.
  fs::create_directories(scratch_.dir() / "adir");
  // The quotes around the third answer are removed before the file is opened and the name is
  // stored.
  ASSERT_EQ(run("missing.txt\nadir\n'ctl.txt'\n"), "");
  const std::string retry =
      "\n\n\n\n"
      " ERROR: The control file missing.txt                   \n"
      " is not in the current directory or is being used by another process.\n"
      " Use CONTROL-C to abort or enter a new name: \n";
  const std::string retry2 =
      "\n\n\n\n"
      " ERROR: The control file adir                          \n"
      " is not in the current directory or is being used by another process.\n"
      " Use CONTROL-C to abort or enter a new name: \n";
  // Everything before the reading message is compared: the first prompt appears once, followed by
  // one retry block for each name that failed.
  EXPECT_EQ(out().substr(0, out().find(" READING")),
            " ENTER THE NAME OF CONTROL FILE: \n\n\n\n\n" + retry + retry2);
  EXPECT_EQ(c().control_name, pad("ctl.txt", 30));
}

TEST_F(ControlPhase, StandardInputEndingAtThePrompts) {
  EXPECT_EQ(run(""), "ERROR: standard input ended before the name of the control file was entered");
  // Empty lines are not taken as a name; the prompt goes on reading until input ends.
  EXPECT_EQ(run("\n\n"),
            "ERROR: standard input ended before the name of the control file was entered");
  // Once a name has been tried and failed, the end of input is reported with a different message.
  EXPECT_EQ(run("nothere\n"),
            "ERROR: standard input ended before a new name of the control file was entered");
}

TEST_F(ControlPhase, GroupsSpreadOverLinesWithCommentsBetween) {
  ControlFile cf;
  // Same settings as the default file, written with the values spread out, repeat counts,
  // remarks after the values and comments between the groups.
  std::string t = "1\n! between\n1\n10 runs\n80.0\n-12345\n0\n2\n1\n.5\n1\n";
  // A group goes on over line ends and blank lines until all its values are found.
  t += "1990\n2009\n\n2020\n";
  t += "# ages\n1,10\n2005 , 2009\n1991 2008\n1990\n2007\n1\n";
  // The D exponent is accepted as in Fortran, so this is 12.9, truncated to 12 like the default.
  t += "2\n12.9D0\n";
  // These are the values of ControlFile::maturity for box 1, from (10 + 1) / 1000 = 0.011 to (10 +
  // 10) / 1000 = 0.020, so the two runs can be compared exactly.
  t += "0.011 0.012 0.013 0.014\n0.015 0.016 0.017 0.018 0.019 0.020\n";
  for (int g = 0; g <= 2; ++g) {
    t += "*\n1\n";
    for (int k = 1; k <= 8; ++k) t += std::to_string(ControlFile::growth(1, g, k)) + "\n";
  }
  // File names may be bare, in single quotes or in double quotes, and the kind and name may stand
  // on separate lines.
  t += "0 scen.txt\n! x\n1 'n.dat'\n1 \"f.dat\"\n1 w.txt\n1 c.txt\n1 m.txt\n1 s.txt\n1 r.txt\n";
  t += "1 t.txt\n1\nd.txt\n! trailing comments\n# are never read\n";
  write("ctl.txt", t);
  ASSERT_EQ(run("ctl.txt\n"), "");
  // The settings are moved out because the next run replaces the context that c() refers to.
  Cntrl spread = std::move(c());
  // Drop the first context now; inside run it would be destroyed only after the second had been
  // built.
  run_.reset();
  ASSERT_EQ(run_file(cf), "");
  EXPECT_EQ(spread.year(2), c().year(2));
  EXPECT_EQ(spread.year(3), c().year(3));
  EXPECT_EQ(spread.age(2, 1), c().age(2, 1));
  EXPECT_EQ(spread.sel_type(2), c().sel_type(2));
  EXPECT_EQ(spread.ssb_year(2), c().ssb_year(2));
  EXPECT_EQ(spread.age_plus(1), 12);
  for (int a = 1; a <= 10; ++a) EXPECT_EQ(spread.maturity(1, a), c().maturity(1, a)) << a;
  for (int g = 0; g <= 2; ++g)
    for (std::size_t k = 1; k <= 7; ++k) EXPECT_EQ(spread.growth(1, g).p[k], c().growth(1, g).p[k]);
  EXPECT_EQ(spread.n_file.name, c().n_file.name);
  EXPECT_EQ(spread.f_file.name, c().f_file.name);
  EXPECT_EQ(spread.d_file.name, c().d_file.name);
  EXPECT_EQ(spread.d_file.kind, 1);
}

TEST_F(ControlPhase, FileNamesWithSlashesAndLongNames) {
  ControlFile cf;
  cf.files[1] = "data/n.dat";  // quoted by the generator: read whole
  cf.files[2] = "abcdefghijklmnopqrstuvwxyz0123";  // exactly the 30 characters kept
  std::string t = cf.text();
  // Unquote the weight file and give it a path: cut at the slash.
  const std::string from = "1 'w.txt'";
  // The search text must match the generator's output exactly: if it were not found, replace would
  // throw std::out_of_range.
  t.replace(t.find(from), from.size(), "1 in/w.txt");
  write("ctl.txt", t);
  ASSERT_EQ(run("ctl.txt\n"), "");
  EXPECT_EQ(c().n_file.name, pad("data/n.dat", 50));
  EXPECT_EQ(c().f_file.name, pad("abcdefghijklmnopqrstuvwxyz0123", 50));
  // In an unquoted name the slash ends the record, so only the part before it is kept.
  EXPECT_EQ(c().w_file.name, pad("in", 50));

  // One character more would be cut and could name another file.
  cf.files[2] += "4";
  // The text is generated again, so the slash edit above is gone and the 31-character name is the
  // only thing wrong.
  write("ctl.txt", cf.text());
  EXPECT_EQ(run("ctl.txt\n"),
            "ERROR: The name beginning 'abcdefghijklmnopqrstuvwxyz0123' in the control file "
            "ctl.txt has 31 characters; at most 30 are kept");
}

TEST_F(ControlPhase, SlashInAGroupLeavesItemsAtZero) {
  ControlFile cf;
  std::string t = cf.text();
  const std::string from = "1990 2007";
  // The pair occurs only in the group of recruitment and spawning years. The slash ends that group
  // after 1990, so 2007 is never read.
  t.replace(t.find(from), from.size(), "1990 / 2007");
  write("ctl.txt", t);
  // The last spawning-stock year comes from an empty item: 0, before the first.
  EXPECT_EQ(run("ctl.txt\n"),
            "ERROR: Spawning-stock years 1990 to 0 are reversed: the first year must not follow "
            "the last");
}

// The record reader on its own.
TEST(Readit, SkipsCommentsAndLeavesUnreadItems) {
  std::istringstream in("! c\n# c\n* c\n1 2 'name with blanks' 3\n! c\n4 / 9\n");
  TestRun run;
  RunContext& ctx = run.ctx;
  FreeReader src(in, "ctl");
  // The 77 lies beyond the two integers requested and shows that readit writes no further than its
  // count.
  int ints[3] = {0, 0, 77};
  double reals[2] = {0, 0};
  std::string texts[2] = {"keep", "keep"};
  // Asks for two integers, no reals and one text. The 3 left on the line is dropped: the next call
  // starts on a new line and gets 4.
  readit(ctx, src, 2, 0, 1, ints, reals, texts);
  EXPECT_EQ(ints[0], 1);
  EXPECT_EQ(ints[1], 2);
  EXPECT_EQ(ints[2], 77);
  EXPECT_EQ(texts[0], pad("name with blanks", 30));
  EXPECT_EQ(texts[1], "keep");
  // The slash ends the record after 4, so the 9 is not read and the text requested here keeps the
  // value from the first call.
  readit(ctx, src, 0, 2, 1, ints, reals, texts);
  EXPECT_EQ(reals[0], 4.0);
  EXPECT_EQ(reals[1], 0.0);
  EXPECT_EQ(texts[0], pad("name with blanks", 30));
  try {
    readit(ctx, src, 1, 0, 0, ints, reals, texts);
    // Without this the test would pass if readit returned normally. FAIL returns from the test, so
    // the handler below is not involved.
    FAIL() << "no end-of-file stop";
  } catch (const Fatal& e) {
    // ASSERT rather than EXPECT, because the next lines index both elements.
    ASSERT_EQ(e.lines().size(), 2u);
    EXPECT_EQ(e.lines()[0], "ERROR: End of file reached before all required inputs have");
    EXPECT_EQ(e.lines()[1], "       been read (you are missing something in this file).");
    EXPECT_NE(e.status(), 0);
  }
}

}  // namespace
}  // namespace hake
