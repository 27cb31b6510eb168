// The routines of release 2.01 on small fixtures: file kinds and binary limits, the plus-group
// age, the spawner-recruit step without the steepness form, the parameter table read back in
// later scenarios, and the scenario-file echo.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dynamics/stock_recruit.hpp"
#include "fixtures/run_context.hpp"
#include "fixtures/scratch_dir.hpp"
#include "inputs/getdata.hpp"
#include "inputs/input_files.hpp"
#include "inputs/projection_base.hpp"
#include "inputs/sr_inputs.hpp"
#include "projection/scenario.hpp"
#include "release/release.hpp"
#include "support/fatal.hpp"
#include "support/free_reader.hpp"

namespace hake {
namespace {

// The messages, layouts and limits expected below are those of release 2.01, so a build with
// kRelease201 false stops at compile time instead of failing test by test.
static_assert(kRelease201, "the release tests must be built against the 2.01 libraries");

// A run context over a scratch directory with a one-box, one-fleet setting of ages 1..2.
class Release201 : public testing::ScratchRunTest {
 protected:
  Release201() : ScratchRunTest("rel201") {}

  void SetUp() override { setup(1, 12); }

  // Tests that need other dimensions call this again after SetUp, so every value that depends on
  // the box or year count is set here and not in the constructor.
  void setup(int n_box, int years) {
    run_.boxes(n_box).sr_box(0).loops(3).seed(-777).model_type(1);
    run_.years(years, years + 2, 1970).weight_type(2).errortype(1).ages(1, 2, 2).fleets(1, 1).sex_fractions(1.0, 1.0);
    Cntrl& k = c();
    k.r_file.kind = 1;  // no file
    k.r_file.name = pad("none", kNameWidth);
    // Only age 2 is mature, so age 1 is purely the recruiting age and adds nothing to the spawning
    // stock.
    for (int b = 1; b <= 2; ++b) {
      k.maturity(b, 1) = 0.0;
      k.maturity(b, 2) = 1.0;
    }
    // Recruits of a year come from the spawners of the year before, so the recruitment years start
    // at 2 while the spawning years start at 1.
    k.rec_year(1) = 2;
    k.rec_year(2) = years;
    k.ssb_year(1) = 1;
    k.ssb_year(2) = years;
    // The dimensions must be set before this call, and the arrays behind st() are filled only
    // after it.
    run_.allocate();
    for (int b = 1; b <= 2; ++b)
      for (int a = 1; a <= 2; ++a) {
        st().m(b, a) = 0.2;
        for (int y = 1; y <= years; ++y) {
          st().w(b, 0, a, y) = 1000.0;
          st().w(b, 1, a, y) = 1000.0;
          st().f(b, a, y) = 0.1;
        }
      }
  }

  // Fills the five sr rows of box b. sr_inputs writes its results into the same rows, so tests set
  // them again before each call.
  void rows(int b, double code, double p1, double p2, double sigma, double rho) {
    st().sr(1, b) = code;
    st().sr(2, b) = p1;
    st().sr(3, b) = p2;
    st().sr(4, b) = sigma;
    st().sr(5, b) = rho;
  }

  // Reads the parameter table from disk, so a test must close files.srparms first or buffered
  // lines could be absent. A file that cannot be opened gives an empty vector, which the size
  // assertions catch.
  std::vector<std::string> table() const {
    std::ifstream f(dir + "/SR_PARMS.OUT");
    std::vector<std::string> lines;
    for (std::string l; std::getline(f, l);) lines.push_back(l);
    return lines;
  }

  std::vector<std::string> console_lines() const {
    std::vector<std::string> lines;
    std::istringstream s(out.str());
    for (std::string l; std::getline(s, l);) lines.push_back(l);
    return lines;
  }

  // Returns the message lines of a Fatal thrown by f, or an empty vector when f finishes, so empty
  // means accepted. Any other exception passes through and fails the test.
  template <class Fn>
  std::vector<std::string> fatal_lines(Fn&& f) {
    try {
      f();
    } catch (const Fatal& e) {
      return e.lines();
    }
    return {};
  }
};

TEST_F(Release201, KindFlagsOfTheInputs) {
  // Natural mortality: flag 1 reads nothing; -1 and 2 ask for a binary file (missing here).
  struct Case {
    int flag;
    bool reads_nothing;
  } cases[] = {{1, true}, {-1, false}, {2, false}};
  for (const Case& k : cases) {
    c().m_file.kind = k.flag;
    c().m_file.name = pad("natmort.bin", kNameWidth);
    EXPECT_EQ(file_kind(k.flag) == FileKind::None, k.reads_nothing) << k.flag;
    if (k.reads_nothing) continue;
    // The constructor alone must raise the error, since nothing is read from the record
    // afterwards.
    const auto lines = fatal_lines([&] { ResultsRecord rec(ctx(), c().m_file, 1); });
    ASSERT_EQ(lines.size(), 1u) << k.flag;
    EXPECT_NE(lines[0].find("natmort.bin"), std::string::npos) << k.flag;
  }
  EXPECT_EQ(file_kind(0), FileKind::Text);
}

TEST_F(Release201, TextOnlyInputsRefuseTheAbsentFlagToo) {
  // Weights are read before anything else can fail; flag 1 is refused like any non-zero flag.
  for (int flag : {1, -1, 2}) {
    // Abundance and fishing mortality get the flag that reads nothing, so the refusal can only
    // come from the weights.
    c().n_file.kind = 1;
    c().f_file.kind = 1;
    c().w_file.kind = flag;
    // Drops the output of the previous flag, so that back() below sees the heading printed in this
    // pass.
    out.str("");
    const auto lines = fatal_lines([&] { read_inputs(ctx(), 1, 1); });
    EXPECT_EQ(lines, (std::vector<std::string>{"ERROR: Weights at age may only be provided through an",
                                               "       ASC-ii file"}))
        << flag;
    EXPECT_EQ(console_lines().back(), " READING HISTORICAL WEIGHTS") << flag;
  }
}

TEST_F(Release201, BinaryWorkingTableOfAgesToThirtyAndFiftyYears) {
  struct Case {
    int last_age, years;
    bool sr_layout;
    const char* refusal;  // nullptr: accepted
  } cases[] = {
      {30, 50, false, nullptr},
      {31, 50, false, "ERROR: binary file x.bin: ages must lie within 0..30"},
      {30, 51, false, "ERROR: binary file x.bin: at most 50 assessment years can be read"},
      {30, 60, false, "ERROR: binary file x.bin: at most 50 assessment years can be read"},
      {30, 45, true, nullptr},
      {30, 46, true, "ERROR: binary file x.bin: a spawner-recruit record holds at most 45 assessment years"},
  };
  FileSetting fs;
  fs.kind = 2;
  fs.name = pad("x.bin", kNameWidth);
  // The cases sit on both sides of each limit. With the spawner-recruit layout 46 years are
  // refused although they are within the general 50, and age 31 is refused while the years are
  // still allowed.
  for (const Case& k : cases) {
    Cntrl cn;
    cn.n_box = 1;
    cn.age(1, 1) = 0;
    cn.age(2, 1) = k.last_age;
    cn.year(2) = k.years;
    const auto lines = fatal_lines([&] { check_binary_limits(cn, fs, k.sr_layout); });
    if (k.refusal == nullptr)
      EXPECT_TRUE(lines.empty()) << k.last_age << " " << k.years;
    else
      EXPECT_EQ(lines, std::vector<std::string>{k.refusal}) << k.last_age << " " << k.years;
  }
}

TEST_F(Release201, SixtyYearBinaryAbundanceIsRefusedBeforeItIsRead) {
  // Sixty years exceed the 50 that a binary file may hold, and the arrays are allocated anew to
  // match.
  setup(1, 60);
  // A file long enough for the record: the refusal comes from the limits, not from reading.
  scratch.write("naa.bin", std::string(4 * 2 * 60, '\0'));
  c().n_file.kind = 2;
  c().n_file.name = pad("naa.bin", kNameWidth);
  const auto lines = fatal_lines([&] { read_inputs(ctx(), 1, 1); });
  EXPECT_EQ(lines, std::vector<std::string>{
                       "ERROR: binary file naa.bin: at most 50 assessment years can be read"});
}

// The results fit a p7 of 6 counting as half a year: 10.9 becomes 10.4 and is cut to 10, whereas
// cutting first would give 9.5 and then 9. In the same way 10.4 becomes 9.9 and gives 9. The plus
// argument is a lower bound, so 12 wins over 10, and it is also the answer when the curve age is
// NaN.
TEST(Release201PlusGroup, MonthTakenOffBeforeTheCutToWholeYears) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double t, p7;
    int plus;
    double expected;
  } cases[] = {
      {10.9, 6.0, 8, 10.0}, {10.9, 0.0, 8, 10.0}, {10.4, 6.0, 8, 9.0}, {10.5, 6.0, 8, 10.0},
      {10.9, 6.0, 12, 12.0}, {nan, 6.0, 8, 8.0},  {3.2, 6.0, 2, 2.0},
  };
  for (const Case& k : cases)
    EXPECT_EQ(plus_group_age_from_curve(k.t, k.p7, k.plus), k.expected) << k.t << " " << k.p7;
}

TEST_F(Release201, CodesSevenAndEightAreConstantRecruitment) {
  struct Case {
    double code;
    int type;
    int penalty;
  } cases[] = {{-7, 7, 0}, {-8, 8, 0}, {-17, 7, 1}, {-18, 8, 1}};
  // A code below -10 carries the penalty flag as an extra ten: -17 gives type 7 with penalty 1,
  // while -7 gives type 7 with penalty 0.
  for (const Case& k : cases) {
    setup(1, 12);
    in.str("-1 -1\n");
    // str() replaces the text but leaves the stream's end-of-file state, so it has to be cleared
    // for the next case.
    in.clear();
    // Starts from zero, so a penalty of 1 can only come from decoding the code.
    c().sr_penalty(1) = 0;
    ctx().inputs.read_recruit_penalty = 0;
    ctx().files.srparms.close();
    c().opensrfile = 1;  // reading mode: nothing is fitted, so only the decoding acts
    rows(1, k.code, 5000.0, 0.5, 0.4, 0.0);
    sr_inputs(ctx(), 1, 1);
    EXPECT_EQ(c().sr_type(1), k.type) << k.code;
    EXPECT_EQ(c().do_steepness(1), 0) << k.code;
    EXPECT_EQ(c().sr_penalty(1), k.penalty) << k.code;
    EXPECT_EQ(st().sr(2, 1), 5000.0) << k.code;
    EXPECT_EQ(st().sr(3, 1), 0.5) << k.code;
    // Whatever the spawning stock, the prediction is the first parameter.
    for (double s : {0.0, 0.3, 7.0, 1e6}) {
      // Year 5 is set because the recruits asked for below are those of year 6.
      st().ssb(1, 5) = s;
      // An impossible value, so a call that leaves R untouched fails.
      double R = -1.0;
      recruits(ctx(), R, 1, 6);
      EXPECT_EQ(R, 5000.0) << k.code << " S " << s;
    }
  }
}

TEST_F(Release201, GivenParametersShowRowsTwoAndThreeInTwelveTwoFields) {
  setup(2, 12);
  // Box 1's rows decide the form for both boxes; box 2's small parameter stays fixed-point.
  struct Case {
    double b1p1, b1p2, b2p1, b2p2;
    const char* row;
  } cases[] = {
      {2.5e6, 1.2e5, 0.004, 3.0,
       "    0             7   2500000.00    120000.00         0.40         0.30          1         0.00         3.00         0.25         0.10"},
      {0.0052, 1.2e5, 250.0, 3.0,
       "    0             7  0.52000D-02  0.12000D+06         0.40         0.30          1  0.25000D+03  0.30000D+01         0.25         0.10"},
      {1e9, 1.0, 2.0, 3.0,
       "    0             7 ************         1.00         0.40         0.30          1         2.00         3.00         0.25         0.10"},
  };
  // In the first case 0.004 prints as 0.00 because box 1's large values choose fixed point. In the
  // second, box 1's 0.0052 puts even box 2's 250 in exponent form. In the third, 1e9 with two
  // decimals needs 13 characters, so the field of 12 fills with asterisks.
  for (const Case& k : cases) {
    // Closing the file and resetting opensrfile starts the table over, which is why each case
    // finds just a header and one row.
    ctx().files.srparms.close();
    c().opensrfile = 0;
    rows(1, -7, k.b1p1, k.b1p2, 0.4, 0.3);
    rows(2, -1, k.b2p1, k.b2p2, 0.25, 0.1);
    in.str("yes\n");
    in.clear();
    sr_inputs(ctx(), 1, 1);
    ctx().files.srparms.close();
    const auto t = table();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0], srparms_header());
    EXPECT_EQ(t[1], k.row);
  }
}

TEST_F(Release201, SexSpecificRowsRepeatBoxOnesColumnsForBoxTwo) {
  setup(2, 12);
  c().sr_box = 3;
  c().sex_fraction(1) = c().sex_fraction(2) = 0.5;
  c().r_file.kind = 0;  // a text file holds box 1's record only
  // Box 2's own rows are zero, so the values expected in its columns can only have come from box
  // 1.
  rows(2, 0, 0, 0, 0, 0);
  const std::string box1 = "          1   2500000.00    120000.00         0.40         0.00";
  // The table numbers the runs from 0, so r = 1 and r = 2 appear as rows 0 and 1 under a single
  // header.
  for (int r = 1; r <= 2; ++r) {
    rows(1, -1, 2.5e6, 1.2e5, 0.4, 0.0);
    sr_inputs(ctx(), r, 1);
  }
  ctx().files.srparms.close();
  const auto t = table();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[1], "    0   " + box1 + box1);
  EXPECT_EQ(t[2], "    1   " + box1 + box1);
}

TEST_F(Release201, LaterScenariosUseTheFitRoundedToTwoDecimals) {
  setup(1, 12);
  // Noiseless Beverton-Holt history; box 1's positive code asks for a fit.
  for (int y = 1; y <= 12; ++y) st().n(1, 2, y) = 100.0 + 97.0 * ((y * 7) % 12);
  // For t = 2 the spawners are 100 + 97 * 7 = 779, giving about 939.7 recruits. As 7 and 12 share
  // no factor, the spawner values are all different, which gives the fit a spread of points.
  for (int t = 2; t <= 12; ++t) st().n(1, 1, t) = 1000.0 * st().n(1, 2, t - 1) / (st().n(1, 2, t - 1) + 50.0);
  double fitted[6] = {};
  rows(1, 1, 0, 0, 0.3, 0.6);
  sr_inputs(ctx(), 1, 1);
  // Keeps the full-precision fit of scenario 1 before the rows are overwritten.
  for (int k = 2; k <= 5; ++k) fitted[k] = st().sr(k, 1);
  EXPECT_NEAR(fitted[2], 1000.0, 0.1);
  ctx().files.srparms.close();
  c().opensrfile = 1;

  // The parameters go back to zero, so whatever scenario 2 ends up with must come from the table.
  rows(1, 1, 0, 0, 0.3, 0.6);
  sr_inputs(ctx(), 1, 2);
  for (int k = 2; k <= 5; ++k) {
    // Rounding to two decimals moves a value by at most 0.005; the extra 1e-9 allows for
    // floating-point error.
    EXPECT_NEAR(st().sr(k, 1), fitted[k], 0.005 + 1e-9) << "row " << k;
    EXPECT_EQ(st().sr(k, 1), std::round(fitted[k] * 100.0) / 100.0) << "row " << k;
  }
}

TEST_F(Release201, ScenarioRecordsEchoTheirLeadingInteger) {
  // Years 4 and 5 are projected, so each record carries two values. The years must be set before
  // the projection arrays are created.
  c().year(2) = 3;
  c().year(3) = 5;
  create_project_arrays(c(), st());
  std::istringstream scn(
      "# catch limits\n1 1 10 20\n* fleet 1 again, values on the next line\n1 1\n 30 40\n0 ignored\n"
      "! F limits\n1 1 0.2 0.3\n-1\n");
  ctx().files.scenario_reader = std::make_unique<FreeReader>(scn, "proj.scn");
  read_scenario(ctx(), 1);
  // One echo per record, including the 0 that ends the catch block and the closing -1. Comment
  // lines and the continued values 30 40 echo nothing.
  EXPECT_EQ(console_lines(), (std::vector<std::string>{" 1", " 1", " 0", " 1", " -1"}));
  // The second record for the same fleet replaces the 10 and 20 of the first.
  EXPECT_EQ(st().quota(1, 1, 1), 30.0);
  EXPECT_EQ(st().quota(1, 1, 2), 40.0);
  EXPECT_EQ(st().fmax(1, 1, 2), 0.3);
}

}  // namespace
}  // namespace hake
