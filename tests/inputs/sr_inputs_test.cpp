// The spawner-recruit input step: code decoding, the two console questions, the text
// adjustment, the steepness form, and the parameter table written in the first scenario and
// read back in the later ones.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "benchmarks/per_recruit.hpp"
#include "estimation/sr_fit.hpp"
#include "inputs/getdata.hpp"
#include "fixtures/run_context.hpp"
#include "fixtures/scratch_dir.hpp"
#include "inputs/input_fixture.hpp"
#include "inputs/sr_inputs.hpp"
#include "support/fatal.hpp"
#include "support/free_reader.hpp"

namespace hake {
namespace {

// One or two boxes, ages 1..2 (age 1 immature, age 2 mature with weight 1000 and spawning month
// 0, so ssb(b,y) = n(b,2,y)), data from 1970, recruitment years 1971..1981. No spawner-recruit
// file by default: each test puts the rows of `sr` in place as the reader would have.
class SrInputsTest : public testing::ScratchRunTest {
 protected:
  SrInputsTest() : ScratchRunTest("srinputs") {}

  void SetUp() override { setup(1, 12); }

  void setup(int n_box, int years, int sr_box = 0) {
    const double sex = sr_box > 0 ? 0.5 : 1.0;
    run_.boxes(n_box).sr_box(sr_box).loops(3).seed(-777).model_type(1);
    run_.years(years, years + 1, 1970).weight_type(2).errortype(1).ages(1, 2, 2).fleets(1, 1).sex_fractions(sex, sex);
    Cntrl& k = c();
    k.r_file.kind = -1;
    for (int b = 1; b <= 2; ++b) {
      k.maturity(b, 1) = 0.0;
      k.maturity(b, 2) = 1.0;
    }
    k.rec_year(1) = 2;
    k.rec_year(2) = years;
    k.ssb_year(1) = 1;
    k.ssb_year(2) = years;
    allocate();
  }

  void allocate() {
    run_.allocate();
    for (int b = 1; b <= 2; ++b)
      for (int a = 1; a <= 2; ++a) {
        st().m(b, a) = 0.2;
        for (int y = 1; y <= c().year(2); ++y) {
          st().w(b, 0, a, y) = 1000.0;
          st().w(b, 1, a, y) = 1000.0;
          st().f(b, a, y) = 0.1;
        }
      }
  }

  // Rows 1..5 of box b as the reader leaves them.
  void rows(int b, double code, double p1, double p2, double sigma, double rho) {
    st().sr(1, b) = code;
    st().sr(2, b) = p1;
    st().sr(3, b) = p2;
    st().sr(4, b) = sigma;
    st().sr(5, b) = rho;
  }

  // Noiseless history of box b: stocks S(y), recruits R(t) = rel(S(t-1)).
  void history(int b, const std::function<double(double)>& rel) {
    for (int y = 1; y <= c().year(2); ++y) st().n(b, 2, y) = 100.0 + 97.0 * ((y * 7) % 12);
    for (int t = 2; t <= c().year(2); ++t) st().n(b, 1, t) = rel(st().n(b, 2, t - 1));
  }

  void answers(const std::string& text) {
    in.str(text);
    in.clear();
  }

  // Spawning stock per recruit at F = 0 of this setup, over 1000: survivors to age 2 closed
  // as a plus group, all mature, weight 1000.
  static double phi0() { return std::exp(-0.2) / (1.0 - std::exp(-0.2)); }

  // The driver's end of a scenario.
  void end_scenario(int s) {
    if (s == 1) c().opensrfile = 1;
    ctx().files.srparms.close();
  }

  std::vector<std::string> table() const {
    std::ifstream f(dir + "/SR_PARMS.OUT");
    std::vector<std::string> lines;
    std::string l;
    while (std::getline(f, l)) lines.push_back(l);
    return lines;
  }

  std::vector<std::string> console_lines() const {
    std::vector<std::string> lines;
    std::istringstream s(out.str());
    std::string l;
    while (std::getline(s, l)) lines.push_back(l);
    return lines;
  }

  int count(const std::string& line) const {
    int n = 0;
    for (const auto& l : console_lines()) n += l == line;
    return n;
  }

  static const Fatal* caught(const std::function<void()>& f, std::unique_ptr<Fatal>& keep) {
    try {
      f();
    } catch (const Fatal& e) {
      keep = std::make_unique<Fatal>(e);
    }
    return keep.get();
  }
};

const std::string kPenaltyLines[] = {
    " ENTER THE FIRST AND LAST YEARS OF THE RANGE OF RECRUITMENT OBSERVATIONS THAT",
    " WILL BE USED TO DEFINE THE MAXIMUM RECRUITMENT PENALTY (ENTER ANY NEGATIVE ",
    " VALUE TO USE THE MAXIMUM OBSERVED RECRUITMENT): "};
const std::string kWarning1 =
    " WARNING: Spawner recruit curve specified for area/stock 1 differs from that";
const std::string kEstimating = " ESTIMATING SPAWNER-RECRUIT PARAMETERS";

TEST_F(SrInputsTest, TextRecordAdjustsTheDeviationOfTheInnovations) {
  struct Case {
    int kind;  // -1 none, 0 text, 1 binary
    double sigma, minimum;
  };
  const double adjusted = 0.6 * std::sqrt(0.75);
  const Case cases[] = {{0, adjusted, adjusted}, {1, 0.6, 0.0}, {-1, 0.6, 0.0}};
  for (const Case& k : cases) {
    SCOPED_TRACE("kind " + std::to_string(k.kind));
    st().sr_mse_minimum(1) = 0.0;
    c().r_file.kind = k.kind;
    rows(1, -1, 2.5e6, 1.2e5, 0.6, 0.5);
    st().sr(6, 1) = 0.1;
    sr_inputs(ctx(), 1, 1);
    EXPECT_DOUBLE_EQ(st().sr(4, 1), k.sigma);
    EXPECT_EQ(st().sr_mse_minimum(1), k.minimum);
    EXPECT_EQ(st().sr(1, 1), -1.0);  // the sign is the reader's business
    EXPECT_EQ(c().sr_type(1), 1);
    EXPECT_EQ(st().sr(2, 1), 2.5e6);
    end_scenario(2);
  }
  EXPECT_NEAR(adjusted, 0.5196152, 1e-7);
  EXPECT_EQ(out.str().find("ENTER"), std::string::npos);  // no question for code -1

  // A deviation that the adjustment leaves at zero sets no minimum.
  st().sr_mse_minimum(1) = 0.125;
  c().r_file.kind = 0;
  rows(1, -1, 2.5e6, 1.2e5, 0.6, 1.0);
  sr_inputs(ctx(), 1, 1);
  EXPECT_EQ(st().sr(4, 1), 0.0);
  EXPECT_EQ(st().sr_mse_minimum(1), 0.125);
}

TEST_F(SrInputsTest, AutocorrelationBeyondOneIsRefused) {
  c().r_file.kind = 0;
  rows(1, -1, 2.5e6, 1.2e5, 0.6, 1.5);
  std::unique_ptr<Fatal> keep;
  const Fatal* e = caught([&] { sr_inputs(ctx(), 1, 1); }, keep);
  ASSERT_NE(e, nullptr);
  EXPECT_NE(e->status(), 0);
  EXPECT_NE(e->lines()[0].find("autocorrelation"), std::string::npos);
}

TEST_F(SrInputsTest, CodesAreDecoded) {
  struct Case {
    double code;
    int type, penalty, steepness;
  };
  const Case cases[] = {{1, 1, 0, 0},     {-2, 2, 0, 0},   {2.5, 3, 0, 0},   {-2.49, 2, 0, 0},
                        {6, 6, 0, 0},     {0, 0, 0, 0},    {9, 9, 0, 0},     {11, 1, 1, 0},
                        {-12, 2, 1, 0},   {-7, 1, 0, 1},   {8, 2, 0, 1},     {17, 1, 1, 1},
                        {-18, 2, 1, 1},   {10, 10, 0, 0},  {20.4, 10, 1, 0}, {15, 5, 1, 0}};
  ctx().inputs.read_recruit_penalty = 1;  // the question belongs to another test
  for (const Case& k : cases) {
    SCOPED_TRACE("code " + std::to_string(k.code));
    c().sr_penalty(1) = 0;
    c().do_steepness(1) = 0;
    st().sr(1, 1) = k.code;
    decode_sr_codes(ctx());
    EXPECT_EQ(c().sr_type(1), k.type);
    EXPECT_EQ(c().sr_penalty(1), k.penalty);
    EXPECT_EQ(c().do_steepness(1) != 0, k.steepness != 0);
  }
  // sr_penalty, once on, is not cleared by a later code without it.
  c().sr_penalty(1) = 1;
  st().sr(1, 1) = 1;
  decode_sr_codes(ctx());
  EXPECT_EQ(c().sr_penalty(1), 1);
}

TEST_F(SrInputsTest, CodesAboveTwentyStop) {
  for (double code : {21.0, -20.5, 35.0, 1e300, std::nan("")}) {
    SCOPED_TRACE(code);
    st().sr(1, 1) = code;
    std::unique_ptr<Fatal> keep;
    const Fatal* e = caught([&] { decode_sr_codes(ctx()); }, keep);
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e->status(), 0);
    EXPECT_NE(e->lines()[0].find("above 20"), std::string::npos) << e->lines()[0];
  }
}

TEST_F(SrInputsTest, PenaltyYearsAreClampedToTheRecruitmentYears) {
  // Data from 1970, recruitment years 1975..2000 (indices 6..31).
  setup(1, 31);
  c().rec_year(1) = 6;
  c().rec_year(2) = 31;
  struct Case {
    const char* answer;
    int first, last;
  };
  const Case cases[] = {{"1980 2010", 11, 31},   {"-1 -1", -1970, -1970}, {"1972,1990", 6, 21},
                        {"1990 1985", 21, 21},  {"2005 2008", 31, 31},   {"1960 1990", -9, 21},
                        {"-5 1980", -1974, 11}, {"1969 1970", 0, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.answer);
    out.str("");
    answers(std::string(k.answer) + "\n");
    ctx().inputs.read_recruit_penalty = 0;
    ask_penalty_years(ctx());
    EXPECT_EQ(c().rec_penalty(1), k.first);
    EXPECT_EQ(c().rec_penalty(2), k.last);
    EXPECT_EQ(ctx().inputs.read_recruit_penalty, 1);
    const auto lines = console_lines();
    ASSERT_EQ(lines.size(), 14u);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)], "");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(11 + i)], kPenaltyLines[i]);
  }
}

TEST_F(SrInputsTest, PenaltyRangeEndingBeforeItStartsIsRefused) {
  answers("1980 -1\n");
  std::unique_ptr<Fatal> keep;
  const Fatal* e = caught([&] { ask_penalty_years(ctx()); }, keep);
  ASSERT_NE(e, nullptr);
  EXPECT_NE(e->status(), 0);
  EXPECT_EQ(e->lines()[0].rfind("ERROR: The last year of the recruitment penalty range", 0), 0u);
}

TEST_F(SrInputsTest, PenaltyQuestionIsAskedOncePerProgramRun) {
  setup(2, 12);
  answers("1975 1978\nyes\nY\n");
  for (int r = 1; r <= 2; ++r) {
    rows(1, -11, 1000, 50, 0.4, 0);
    rows(2, -12, 30, 0.01, 0.4, 0);
    sr_inputs(ctx(), r, 1);
  }
  EXPECT_EQ(count(kPenaltyLines[0]), 1);
  EXPECT_EQ(count(kWarning1), 2);  // types 1 and 2 differ in every run
  EXPECT_EQ(c().sr_penalty(1), 1);
  EXPECT_EQ(c().sr_penalty(2), 1);
  EXPECT_EQ(c().rec_penalty(1), 6);
  EXPECT_EQ(c().rec_penalty(2), 9);
  // The warning follows the penalty question, each after its 11 empty lines.
  const auto lines = console_lines();
  ASSERT_GE(lines.size(), 27u);
  EXPECT_EQ(lines[13], kPenaltyLines[2]);
  for (int i = 14; i < 25; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)], "");
  EXPECT_EQ(lines[25], kWarning1);
  EXPECT_EQ(lines[26], "          specified for area/stock 2. Do you wish to continue (yes/no)?");
}

TEST_F(SrInputsTest, CurveWarningStopsOnNo) {
  setup(2, 12);
  struct Case {
    const char* answer;
    bool stops;
  };
  const Case cases[] = {{"no", true}, {"N", true}, {"'nope'", true}, {"yes", false},
                        {"maybe", false}, {"Y", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.answer);
    answers(std::string(k.answer) + "\n");
    rows(1, -1, 1000, 50, 0.4, 0);
    rows(2, -3, 30, 20, 0.4, 0);
    std::unique_ptr<Fatal> keep;
    const Fatal* e = caught([&] { sr_inputs(ctx(), 1, 1); }, keep);
    if (k.stops) {
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->status(), 0);
      EXPECT_TRUE(e->lines().empty());
    } else {
      EXPECT_EQ(e, nullptr);
    }
    end_scenario(2);
  }
  // Equal types ask nothing.
  out.str("");
  rows(2, -1, 30, 20, 0.4, 0);
  sr_inputs(ctx(), 1, 1);
  EXPECT_EQ(count(kWarning1), 0);
}

TEST_F(SrInputsTest, TableHeaderAndRowForms) {
  EXPECT_EQ(srparms_header(),
            " RUN #    SR_TYPE         PARM 1       PARM 2    STD. DEV.       RHO   ");
  setup(2, 12);
  c().sr_type(1) = 1;
  c().sr_type(2) = 1;
  st().sr(4, 1) = 0.5196152422706632;
  st().sr(5, 1) = 0.5;
  st().sr(4, 2) = 0.25;
  st().sr(5, 2) = -0.125;
  struct Case {
    double p11, p21, p12, p22;
    const char* row;
  };
  const Case cases[] = {
      // Box 1's first parameter below 0.01 puts both boxes in exponent form.
      {0.0052, 500.0, 2.5e6, 1.2e5,
       "    4             1  0.52000D-02  0.50000D+03         0.5196         0.5000          1"
       "  0.25000D+07  0.12000D+06         0.2500        -0.1250"},
      // So does its second parameter; box 2's small values alone do not.
      {2.5e6, 0.00999, 1e9, 0.001,
       "    4             1  0.25000D+07  0.99900D-02         0.5196         0.5000          1"
       "  0.10000D+10  0.10000D-02         0.2500        -0.1250"},
      {2.5e6, 1.2e5, 0.0052, 0.001,
       "    4             1   2500000.0000    120000.0000         0.5196         0.5000          1"
       "         0.0052         0.0010         0.2500        -0.1250"},
      // The single-precision 0.01 is just below 0.01: 0.01 itself stays fixed, and a value too
      // wide for the fixed field is a field of asterisks.
      {0.01, 3.0, 1e9, 2.0,
       "    4             1         0.0100         3.0000         0.5196         0.5000          1"
       " **************         2.0000         0.2500        -0.1250"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.row);
    const double p1[3] = {0, k.p11, k.p12}, p2[3] = {0, k.p21, k.p22};
    EXPECT_EQ(srparms_row(ctx(), 5, p1, p2), k.row);
  }
}

TEST_F(SrInputsTest, SecondScenarioReadsTheTableWithoutRefitting) {
  setup(2, 12);
  // Box 1's positive code asks for a fit of both boxes.
  auto put_rows = [&] {
    rows(1, 1, 0, 0, 0.3, 0.6);
    rows(2, -1, 2.5e6, 1.2e5, 0.2, 0.4);
  };
  history(1, [](double s) { return 1000.0 * s / (s + 50.0); });
  history(2, [](double s) { return 2000.0 * s / (s + 80.0); });
  double fitted[3][3][6] = {};
  for (int r = 1; r <= 2; ++r) {
    put_rows();
    sr_inputs(ctx(), r, 1);
    for (int b = 1; b <= 2; ++b)
      for (int k = 2; k <= 5; ++k) fitted[r][b][k] = st().sr(k, b);
  }
  EXPECT_EQ(count(kEstimating), 1);  // after the fit of the first usable run only
  const auto lines = console_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), kEstimating);
  EXPECT_NEAR(fitted[1][1][2], 1000.0, 0.1);
  EXPECT_NEAR(fitted[1][1][3], 50.0, 0.01);
  EXPECT_NEAR(fitted[1][2][2], 2000.0, 0.2);
  EXPECT_NEAR(fitted[1][2][3], 80.0, 0.01);
  EXPECT_EQ(fitted[1][1][5], 0.0);
  end_scenario(1);

  const auto written = table();
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[0], srparms_header());
  EXPECT_EQ(written[1].substr(0, 5), "    0");
  EXPECT_EQ(written[2].substr(0, 5), "    1");

  // Scenario 2: the rows come from the table, rounded as written; no random numbers are drawn.
  out.str("");
  const RandomState before = ctx().rng;
  const int seed = c().seed;
  for (int r = 1; r <= 2; ++r) {
    put_rows();
    c().sr_type(1) = 0;
    sr_inputs(ctx(), r, 2);
    EXPECT_EQ(c().sr_type(1), 1);
    for (int b = 1; b <= 2; ++b)
      for (int k = 2; k <= 5; ++k) {
        EXPECT_NEAR(st().sr(k, b), fitted[r][b][k], 0.5e-4 + 1e-9) << "box " << b << " row " << k;
        EXPECT_EQ(st().sr(k, b), std::round(fitted[r][b][k] * 1e4) / 1e4);
      }
  }
  EXPECT_EQ(c().seed, seed);
  EXPECT_EQ(ctx().rng.have_stored, before.have_stored);
  EXPECT_EQ(ctx().rng.ix1, before.ix1);
  EXPECT_EQ(count(kEstimating), 0);
  end_scenario(2);
  EXPECT_EQ(table(), written);  // nothing written in reading mode
}

TEST_F(SrInputsTest, ExponentFieldsAreReadBack) {
  history(1, [](double) { return 0.0; });
  rows(1, -1, 0.0052, 123456.0, 0.3, 0.6);
  sr_inputs(ctx(), 1, 1);
  end_scenario(1);
  ASSERT_EQ(table().size(), 2u);
  EXPECT_NE(table()[1].find("0.52000D-02  0.12346D+06"), std::string::npos) << table()[1];
  rows(1, 1, 0, 0, 0, 0);
  sr_inputs(ctx(), 1, 2);
  EXPECT_DOUBLE_EQ(st().sr(2, 1), 0.0052);
  EXPECT_DOUBLE_EQ(st().sr(3, 1), 123460.0);  // five significant digits
  EXPECT_DOUBLE_EQ(st().sr(4, 1), 0.3);
}

TEST_F(SrInputsTest, UnreadableTablesStopNamingTheFile) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
  };
  const Case cases[] = {
      {"asterisks",
       [&] {
         rows(1, -1, 1e9, 5.0, 0.3, 0.6);
         sr_inputs(ctx(), 1, 1);
       }},
      {"too few rows",
       [&] {
         rows(1, -1, 100.0, 5.0, 0.3, 0.6);
         sr_inputs(ctx(), 1, 1);
       }},
      {"missing file",
       [&] {
         rows(1, -1, 100.0, 5.0, 0.3, 0.6);
         sr_inputs(ctx(), 1, 1);
         end_scenario(1);
         std::filesystem::remove(dir + "/SR_PARMS.OUT");
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    c().opensrfile = 0;
    k.prepare();
    end_scenario(1);
    std::unique_ptr<Fatal> keep;
    const Fatal* e = caught(
        [&] {
          for (int r = 1; r <= 2; ++r) {
            rows(1, 1, 0, 0, 0, 0);
            sr_inputs(ctx(), r, 2);
          }
        },
        keep);
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e->status(), 0);
    std::string all;
    for (const auto& l : e->lines()) all += l;
    EXPECT_NE(all.find("SR_PARMS.OUT"), std::string::npos) << all;
    end_scenario(2);
  }
}

// From run 10,000 on the four columns of the run number hold asterisks: the row is still read,
// by its place in the table. Asterisks in a value still stop the run.
TEST_F(SrInputsTest, RunNumberOfAsterisksIsReadPast) {
  const std::string header = srparms_header() + "\n";
  struct Case {
    const char* name;
    std::string row;
    bool reads;
  } cases[] = {
      {"run number", " ****             1      1000.0000        50.0000         0.3000         0.0000\n", true},
      {"parameter", " 9999             1 **************        50.0000         0.3000         0.0000\n", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    {
      std::ofstream f(dir + "/SR_PARMS.OUT");
      f << header << k.row;
    }
    c().opensrfile = 1;
    rows(1, 1, 0, 0, 0, 0);
    std::unique_ptr<Fatal> keep;
    const Fatal* e = caught([&] { sr_inputs(ctx(), 1, 2); }, keep);
    if (k.reads) {
      EXPECT_EQ(e, nullptr);
      EXPECT_EQ(c().sr_type(1), 1);
      EXPECT_EQ(st().sr(2, 1), 1000.0);
      EXPECT_EQ(st().sr(3, 1), 50.0);
      EXPECT_EQ(st().sr(4, 1), 0.3);
    } else {
      ASSERT_NE(e, nullptr);
      std::string all;
      for (const auto& l : e->lines()) all += l;
      EXPECT_NE(all.find("SR_PARMS.OUT"), std::string::npos) << all;
    }
    end_scenario(2);
  }
}

TEST_F(SrInputsTest, GivenParametersNeedNoTableInLaterScenarios) {
  c().opensrfile = 1;
  rows(1, -1, 100.0, 5.0, 0.3, 0.6);
  sr_inputs(ctx(), 1, 2);
  EXPECT_EQ(st().sr(2, 1), 100.0);
}

TEST_F(SrInputsTest, SteepnessFormBevertonHoltRoundTrip) {
  const double r0 = 1000.0, h = 0.7;
  const double alpha = 4.0 * h * r0 / (5.0 * h - 1.0);
  const double beta = (alpha - r0) * phi0();

  // Given (R0, h): the rows take (alpha, beta), the table shows (R0, h).
  rows(1, -7, r0, h, 0.3, 0.0);
  sr_inputs(ctx(), 1, 1);
  EXPECT_EQ(c().sr_type(1), 1);
  EXPECT_NE(c().do_steepness(1), 0);
  const double unfished[1] = {0.0};
  EXPECT_NEAR(objective_yr(ctx(), unfished, 1, PrObjective::kYieldPerRecruit).sspr_of(1) / 1000.0, phi0(),
              1e-12);
  EXPECT_NEAR(st().sr(2, 1), alpha, 1e-9);
  EXPECT_NEAR(st().sr(3, 1), beta, 1e-9);

  // Fitted to data made by that (alpha, beta): the table shows (R0, h) again.
  history(1, [&](double s) { return alpha * s / (s + beta); });
  rows(1, 7, 0, 0, 0.3, 0.0);
  sr_inputs(ctx(), 2, 1);
  EXPECT_NEAR(st().sr(2, 1), alpha, 1e-4 * alpha);
  EXPECT_NEAR(st().sr(3, 1), beta, 1e-4 * beta);
  end_scenario(1);
  const auto t = table();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[1].substr(0, 49), "    0             1      1000.0000         0.7000");
  double run = 0, type = 0, back_r0 = 0, back_h = 0;
  {
    std::istringstream s(t[2]);
    FreeReader rd(s, "row");
    rd.read() >> run >> type >> back_r0 >> back_h;
  }
  EXPECT_NEAR(back_r0, r0, 0.1);
  EXPECT_NEAR(back_h, h, 1e-4);

  // A later scenario converts the table's (R0, h) back into the relation's parameters.
  rows(1, 7, 0, 0, 0, 0);
  sr_inputs(ctx(), 1, 2);
  EXPECT_NEAR(st().sr(2, 1), alpha, 1e-9);
  EXPECT_NEAR(st().sr(3, 1), beta, 1e-9);
}

TEST_F(SrInputsTest, SteepnessFormRicker) {
  const double r0 = 500.0, h = 0.9;
  rows(1, -8, r0, h, 0.3, 0.0);
  sr_inputs(ctx(), 1, 1);
  const double alpha = std::pow(5.0 * h, 1.25) / phi0();
  EXPECT_EQ(c().sr_type(1), 2);
  EXPECT_NEAR(st().sr(2, 1), alpha, 1e-12);
  EXPECT_NEAR(st().sr(3, 1), std::log(alpha * phi0()) / (phi0() * r0), 1e-15);
  end_scenario(1);
  EXPECT_EQ(table()[1].substr(0, 49), "    0             2       500.0000         0.9000");
}

TEST_F(SrInputsTest, SexSpecificRunsShareBoxOnesRelation) {
  setup(2, 12, 1);
  c().r_file.kind = 0;
  rows(1, -1, 1000.0, 50.0, 0.6, 0.5);
  for (int k = 6; k <= 17; ++k) st().sr(k, 1) = 0.01 * k;
  rows(2, 0, 0, 0, 0, 0);
  sr_inputs(ctx(), 1, 1);
  EXPECT_EQ(st().sr(1, 2), -1.0);  // the code of box 1's record
  EXPECT_EQ(c().sr_type(2), 1);
  for (int k = 2; k <= 17; ++k) EXPECT_EQ(st().sr(k, 2), st().sr(k, 1)) << "row " << k;
  EXPECT_DOUBLE_EQ(st().sr(4, 2), 0.6 * std::sqrt(0.75));
}

// A binary file holds a record for each sex; a code stored for sex 2 that differs from sex 1's
// still asks the question, and sex 2 then takes sex 1's whole relation, its type included.
TEST_F(SrInputsTest, SexSpecificRunsShareBoxOnesTypeWhateverBoxTwoStores) {
  for (int sr_box : {1, 2, 3}) {
    SCOPED_TRACE("sr_box " + std::to_string(sr_box));
    setup(2, 12, sr_box);
    c().r_file.kind = 1;
    for (int s = 1; s <= 2; ++s) {
      out.str("");
      answers("yes\n");
      rows(1, -1, 1000.0, 50.0, 0.6, 0.5);
      rows(2, -6, 7.0, 8.0, 0.1, 0.2);
      sr_inputs(ctx(), 1, s);
      EXPECT_EQ(count(kWarning1), 1);
      EXPECT_EQ(c().sr_type(2), 1);
      for (int k = 2; k <= 17; ++k) EXPECT_EQ(st().sr(k, 2), st().sr(k, 1)) << "row " << k;
      end_scenario(s);
    }
  }
}

TEST_F(SrInputsTest, SexSpecificTableRowsShowTheSharedRelationForBothSexes) {
  // Box 1's block as written: steepness-form Beverton-Holt given as R0 = 1000, h = 0.7, with
  // sigma 0.6 * sqrt(1 - 0.5^2) and rho 0.5.
  const std::string given = "          1      1000.0000         0.7000         0.5196         0.5000";
  struct Case {
    double code;  // -7 given, 7 fitted (both in steepness form)
    int sr_box;
  } cases[] = {{-7, 1}, {-7, 3}, {7, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE("code " + std::to_string(k.code) + " sr_box " + std::to_string(k.sr_box));
    setup(2, 12, k.sr_box);
    c().r_file.kind = 0;
    c().opensrfile = 0;
    history(1, [](double s) { return 600.0 * s / (s + 40.0); });
    history(2, [](double s) { return 500.0 * s / (s + 40.0); });
    rows(2, 0, 0, 0, 0, 0);  // a text file holds box 1's record only
    double shared[3][6] = {};
    for (int r = 1; r <= 2; ++r) {
      rows(1, k.code, 1000.0, 0.7, 0.6, 0.5);
      sr_inputs(ctx(), r, 1);
      for (int row = 2; row <= 5; ++row) shared[r][row] = st().sr(row, 1);
    }
    end_scenario(1);
    const auto t = table();
    ASSERT_EQ(t.size(), 3u);
    for (int r = 1; r <= 2; ++r) {
      const std::string& line = t[static_cast<std::size_t>(r)];
      ASSERT_EQ(line.size(), 8u + 2u * given.size()) << line;
      EXPECT_EQ(line.substr(0, 8), "    " + std::to_string(r - 1) + "   ");
      EXPECT_EQ(line.substr(8 + given.size()), line.substr(8, given.size())) << "run " << r;
      if (k.code < 0) {
        EXPECT_EQ(line.substr(8, given.size()), given) << "run " << r;
      }
    }
    if (k.code > 0) {
      // A later scenario reads the shared relation back for both sexes.
      out.str("");
      for (int r = 1; r <= 2; ++r) {
        rows(1, k.code, 0, 0, 0, 0);
        sr_inputs(ctx(), r, 2);
        EXPECT_EQ(c().sr_type(2), 1);
        for (int row = 2; row <= 5; ++row) {
          // As rounded in the table and converted back from (R0, h).
          EXPECT_NEAR(st().sr(row, 1), shared[r][row], 1e-2 * std::fabs(shared[r][row]) + 1e-4) << "row " << row;
          EXPECT_EQ(st().sr(row, 2), st().sr(row, 1)) << "row " << row;
        }
      }
      end_scenario(2);
    }
  }
}

// Binary spawner-recruit records go through the reader, which turns the stored sign around.
class SrBinaryTest : public testing::InputsTest {};

TEST_F(SrBinaryTest, StoredCodesOneAndMinusOne) {
  configure(1, 1, 0);
  c().rec_year(1) = 2;
  c().rec_year(2) = 3;
  c().ssb_year(1) = 1;
  c().ssb_year(2) = 3;
  c().errortype = 1;
  c().maturity(1, 2) = 1.0;
  c().maturity(1, 3) = 1.0;
  write_text_files();
  for (float stored : {1.0f, -4.0f}) {
    SCOPED_TRACE(stored);
    // Rows: code, two parameters, sigma, rho, then one residual per year.
    write("sr.bin", testing::le_floats({stored, 2.5e6f, 1.2e5f, 0.6f, 0.5f, 0.1f, 0.2f, 0.3f}));
    set_file(c().r_file, 1, "sr.bin");
    allocate();
    read_inputs(ctx(), 1, 1);
    sr_inputs(ctx(), 1, 1);
    EXPECT_EQ(st().sr(1, 1), -stored);
    if (stored > 0) {
      // Used as stored: no fit, and the binary deviation is not adjusted.
      EXPECT_EQ(c().sr_type(1), 1);
      EXPECT_EQ(st().sr(2, 1), 2.5e6);
      EXPECT_EQ(st().sr(4, 1), 0.6f);
      EXPECT_EQ(st().sr(5, 1), 0.5f);
    } else {
      // Refitted: a two-line relation at the geometric mean of the two recruitments.
      EXPECT_EQ(c().sr_type(1), 4);
      EXPECT_NEAR(st().sr(2, 1), std::sqrt(testing::N(1, 1, 2) * testing::N(1, 1, 3)), 1e-9);
      EXPECT_EQ(st().sr(5, 1), 0.0);
    }
    EXPECT_EQ(st().sr(8, 1), 0.3f);
    ctx().files.srparms.close();
  }
}

}  // namespace
}  // namespace hake
