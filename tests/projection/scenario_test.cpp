// Scenario file: the count, the two blocks per scenario, comments, continuation lines, the
// later record winning, clearing between scenarios, and the errors for records out of range.
#include <gtest/gtest.h>

#include <filesystem>

#include "control/openfiles.hpp"
#include "projection/scenario.hpp"
#include "projection_fixture.hpp"
#include "support/fatal.hpp"

namespace hake {
namespace {

using testing::ScratchDir;
using testing::TestRun;

// Drives the scenario reader through text files. The open call writes the text as proj.scn, has
// openfiles read the scenario count from it, and makes the projection arrays. Tests then call
// read_scenario, which reads on from where the last call stopped, so scenario 1 has to be read
// before scenario 2. The q and fm helpers look up the resulting catch limits and F limits by box,
// fleet and projection year, where year 1 is the first year after y2.
struct ScenarioFile : ::testing::Test {
  // Two boxes, 2 and 1 fleets, three projection years (years 4..6).
  void open(const std::string& text, int n_box = 2, int y2 = 3, int y3 = 6) {
    h.reset();  // a second open starts over in the same folder
    scratch.write("proj.scn", text);
    h = std::make_unique<TestRun>(scratch);
    testing::basic_settings(*h, n_box, y2, y3, 1, 4, 2, n_box == 2 ? 1 : 0);
    Cntrl& c = h->ctx.cntrl;
    // The name must be set before openfiles runs, since openfiles finds the scenario file through
    // it.
    c.q_file.name = pad("proj.scn", kNameWidth);
    openfiles(h->ctx);
    create_project_arrays(c, h->ctx.stats);
  }
  double q(int b, int g, int p) { return h->ctx.stats.quota(b, g, p); }
  double fm(int b, int g, int p) { return h->ctx.stats.fmax(b, g, p); }
  // Gives the first line of the Fatal message, or an empty string if the scenario reads without
  // error, so a test expecting an error fails when none is raised.
  std::string error_of(int s) {
    try {
      read_scenario(h->ctx, s);
    } catch (const Fatal& e) {
      return e.lines().at(0);
    }
    return "";
  }
  // Declared before h, so it is destroyed after h and outlives the run that has files open in the
  // folder.
  ScratchDir scratch{"scn"};
  std::unique_ptr<TestRun> h;
};

// Only the first number on the count line matters; the words after it are ignored.
TEST_F(ScenarioFile, CountAfterLeadingCommentsAndConsoleLines) {
  open("! first\n# second\n* third\n  2  extra words\n0\n0\n0\n0\n");
  EXPECT_EQ(h->ctx.cntrl.n_scenarios, 2);
  EXPECT_EQ(h->out.str(), " OPENING OUTPUT FILES\n\n");
}

// The blank line ends the skipping of comments, and the read of the count then passes over it to
// find 3 on the next line.
TEST_F(ScenarioFile, BlankLineBeforeCountIsDataAndCountContinuesBelow) {
  open("# c\n\n3\n");
  EXPECT_EQ(h->ctx.cntrl.n_scenarios, 3);
}

// With three projection years a record is box, fleet and three values. The first block of a
// scenario holds catch limits and the second F limits; a box number of 0 or -1 ends a block, and
// whatever follows it on that line is ignored.
TEST_F(ScenarioFile, BlocksWithCommentsContinuationAndLaterRecordWinning) {
  open(
      "2\n"
      "# scenario 1 catch limits\n"
      "1 1 10 20 30\n"
      "! a comment between records\n"
      "1 2 1.5\n"
      "  2.5, 3.5\n"        // the record runs over to the next line
      "1 1 11 21 31 ignored\n"  // same box and fleet: the later record wins
      "* before the terminator\n"
      "-1 9 9 9\n"
      "# F limits\n"
      "2 1 -0.75 0.2 -999\n"
      "0\n"
      "# scenario 2: only F limits for box 1 fleet 2\n"
      "0\n"
      "1 2 0.3 0.3 0.3\n"
      "0\n");
  read_scenario(h->ctx, 1);
  EXPECT_EQ(q(1, 1, 1), 11);
  EXPECT_EQ(q(1, 1, 3), 31);
  EXPECT_EQ(q(1, 2, 2), 2.5);
  EXPECT_EQ(q(1, 2, 3), 3.5);
  // Box 2 has a record in the F-limit block only, so its catch limit stays 0.
  EXPECT_EQ(q(2, 1, 1), 0);
  EXPECT_EQ(fm(2, 1, 1), -0.75);
  EXPECT_EQ(fm(2, 1, 3), -999);
  EXPECT_EQ(fm(1, 1, 1), 0);
  read_scenario(h->ctx, 2);
  // Nothing carries over from scenario 1.
  EXPECT_EQ(q(1, 1, 1), 0);
  EXPECT_EQ(q(1, 2, 2), 0);
  EXPECT_EQ(fm(2, 1, 1), 0);
  EXPECT_EQ(fm(1, 2, 2), 0.3);
}

// A line holding only spaces counts as blank too, both between records and before a terminator.
TEST_F(ScenarioFile, BlankLinesBetweenRecordsArePassedOver) {
  open("1\n\n1 1 1 2 3\n\n\n0\n   \n2 1 4 5 6\n\n-1\n");
  read_scenario(h->ctx, 1);
  EXPECT_EQ(q(1, 1, 3), 3);
  EXPECT_EQ(fm(2, 1, 2), 5);
}

// With y2 equal to y3 a record is just box and fleet, with no values to follow. Scenario 1 then
// uses up the whole file, so asking for a second scenario fails in its catch-limit block; a reader
// that took too much or too little would fail elsewhere.
TEST_F(ScenarioFile, NoProjectionYearsTakesBoxAndFleetOnly) {
  open("1\n1 1\n1 2\n0\n2 1\n0\n", 2, 3, 3);
  read_scenario(h->ctx, 1);
  EXPECT_EQ(error_of(2).find("ends inside the catch-limit block of scenario 2") != std::string::npos,
            true);
}

TEST_F(ScenarioFile, MoreScenariosInFileThanCountLeavesTheRestUnread) {
  open("1\n0\n0\nthis is not read\n");
  read_scenario(h->ctx, 1);
  EXPECT_EQ(h->ctx.cntrl.n_scenarios, 1);
}

TEST_F(ScenarioFile, RecordsOutsideTheRunStopWithScenarioAndLine) {
  struct Case {
    std::string text;
    int scenario;
    std::string expect;
  } cases[] = {
      {"1\n3 1 1 1 1\n0\n0\n", 1,
       "ERROR: scenario 1, catch-limit record at line 2 of proj.scn: box 3 is not 1..2"},
      {"1\n0\n# c\n2 2 1 1 1\n0\n", 1,
       "ERROR: scenario 1, F-limit record at line 4 of proj.scn: fleet 2 of box 2 is not 1..1"},
      {"2\n0\n0\n1 0 1 1 1\n0\n0\n", 2,
       "ERROR: scenario 2, catch-limit record at line 4 of proj.scn: fleet 0 of box 1 is not 1..2"},
      {"2\n0\n0\n1 101 1 1 1\n0\n0\n", 2,
       "ERROR: scenario 2, catch-limit record at line 4 of proj.scn: fleet 101 of box 1 is not 1..2"},
  };
  for (const auto& cs : cases) {
    open(cs.text);
    // Scenario 1 has to be consumed first to bring the reader to the blocks of scenario 2.
    if (cs.scenario == 2) read_scenario(h->ctx, 1);
    EXPECT_EQ(error_of(cs.scenario), cs.expect) << cs.text;
  }
}

TEST_F(ScenarioFile, SecondBoxRejectedInOneBoxRun) {
  open("1\n2 1 5 5 5\n0\n0\n", 1);
  EXPECT_NE(error_of(1).find("box 2 is not 1..1"), std::string::npos);
}

// The only record of scenario 2 is complete, but the file ends before a terminator, so the message
// names the block.
TEST_F(ScenarioFile, FileEndingBeforeTheLastBlockNamesTheFile) {
  open("2\n0\n0\n1 1 1 2 3\n");
  read_scenario(h->ctx, 1);
  EXPECT_EQ(error_of(2),
            "ERROR: the scenario file proj.scn ends inside the catch-limit block of scenario 2");
}

TEST_F(ScenarioFile, RecordCutShortByTheEndOfFileIsAnInputError) {
  open("1\n1 1 1 2\n");
  EXPECT_NE(error_of(1).find("proj.scn"), std::string::npos);
}

// The first record lacks its third value and takes the 0 below it. The next record therefore still
// belongs to the catch-limit block, the following 0 ends that block, and the last 0 leaves the
// F-limit block empty.
TEST_F(ScenarioFile, ShortRecordTakesItsMissingValuesFromTheNextLines) {
  // The format has no record ends: a short record swallows the terminator and what follows.
  open("1\n1 1 5 6\n0\n1 2 7 7 7\n0\n0\n");
  read_scenario(h->ctx, 1);
  EXPECT_EQ(q(1, 1, 2), 6);
  EXPECT_EQ(q(1, 1, 3), 0);  // taken from the intended terminator
  EXPECT_EQ(q(1, 2, 1), 7);  // the F-limit record read as a catch limit
  EXPECT_EQ(fm(1, 2, 1), 0);
}

TEST(OpenFiles, CreatesNineTablesPerBoxAndEmptiesOldOnes) {
  for (int n_box : {1, 2}) {
    const ScratchDir scratch("open");
    const std::string dir = scratch.str();
    scratch.write("s.scn", "1\n");
    // An existing table must be emptied, not appended to; it is also one of the nine counted for
    // box 1.
    scratch.write("SSBIO-1.OUT", "old contents\n");
    TestRun h(scratch);
    testing::basic_settings(h, n_box, 3, 5, 1, 4, 1, 1);
    h.ctx.cntrl.q_file.name = pad("s.scn", kNameWidth);
    openfiles(h.ctx);
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().extension() == ".OUT") ++count;
    EXPECT_EQ(count, 9 * n_box);
    EXPECT_TRUE(std::filesystem::exists(dir + "/BENCH-" + std::to_string(n_box) + ".OUT"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/Fcurr-1.OUT"));
    EXPECT_EQ(std::filesystem::file_size(dir + "/SSBIO-1.OUT"), 0u);
    EXPECT_EQ(h.ctx.cntrl.n_scenarios, 1);
  }
}

// The count must be a whole number, so 1.5 is refused just as a word is. For these two cases only
// the file name in the message is checked.
TEST(OpenFiles, ScenarioFileProblemsAreInputErrorsNamingTheFile) {
  struct Case {
    const char* text;  // nullptr: no file
    const char* expect;
  } cases[] = {
      {nullptr, "ERROR: cannot open the scenario file q.scn"},
      {"# only comments\n! here\n", "ERROR: the scenario file q.scn ends before the number of scenarios"},
      {"two\n", "q.scn"},
      {"1.5\n", "q.scn"},
  };
  for (const auto& cs : cases) {
    const ScratchDir scratch("openerr");
    if (cs.text) scratch.write("q.scn", cs.text);
    TestRun h(scratch);
    testing::basic_settings(h, 1, 3, 5, 1, 4, 1);
    h.ctx.cntrl.q_file.name = pad("q.scn", kNameWidth);
    try {
      openfiles(h.ctx);
      // Reached only if openfiles returns normally; without it a missing error would pass
      // unnoticed.
      ADD_FAILURE() << "no error for " << (cs.text ? cs.text : "(missing)");
    } catch (const Fatal& e) {
      EXPECT_NE(e.lines().at(0).find(cs.expect), std::string::npos) << e.lines().at(0);
    }
  }
}

}  // namespace
}  // namespace hake
