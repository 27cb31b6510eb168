// Spawner-recruit fitting on small hand-filled histories: noiseless Beverton-Holt and Ricker
// data give back their parameters, the closed forms match their formulas, the objective's
// penalty and sigma rules hold, and unusable data stop the fit.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "estimation/sr_fit.hpp"
#include "fixtures/run_context.hpp"
#include "support/fatal.hpp"

namespace hake {
namespace {

// One or two boxes, ages 1..2, data years 1..Y from 1970. Age 1 (the recruits) is immature and
// age 2 has maturity 1, weight 1000 and spawning month 0, so ssb(b,y) = n(b,2,y) exactly.
class SrFitTest : public ::testing::Test {
 protected:
  testing::TestRun run;
  RunContext& ctx = run.ctx;
  Cntrl& c = ctx.cntrl;
  Statistics& st = ctx.stats;

  void setup(int years, int n_box = 1, int sr_box = 0) {
    run.boxes(n_box).sr_box(sr_box).loops(1).seed(-12345).years(years, years + 1, 1970);
    run.weight_type(2);  // data-year weights stay as given
    run.errortype(1).ages(1, 2, 2).fleets(1, 1).sr_types(1, 1);
    for (int b = 1; b <= 2; ++b) {
      c.maturity(b, 1) = 0.0;
      c.maturity(b, 2) = 1.0;
    }
    c.rec_year(1) = 2;
    c.rec_year(2) = years;
    c.ssb_year(1) = 1;
    c.ssb_year(2) = years;
    run.allocate();
    for (int b = 1; b <= 2; ++b) {
      for (int a = 1; a <= 2; ++a) {
        st.m(b, a) = 0.2;
        for (int y = 1; y <= years; ++y) {
          st.w(b, 0, a, y) = 1000.0;
          st.w(b, 1, a, y) = 1000.0;
          st.f(b, a, y) = 0.1;
        }
      }
    }
  }

  // Spawning stocks S(y) of box b, and recruits R(t) = rel(S(t-1)) for every later year.
  void history(int b, const std::vector<double>& ssb, const std::function<double(double)>& rel) {
    for (int y = 1; y <= c.year(2); ++y) st.n(b, 2, y) = ssb[static_cast<std::size_t>(y - 1)];
    for (int t = 2; t <= c.year(2); ++t) st.n(b, 1, t) = rel(st.n(b, 2, t - 1));
    // The objective alone reads the stocks without recomputing them.
    for (int y = 1; y <= c.year(2); ++y) st.ssb(b, y) = st.n(b, 2, y);
  }

  std::vector<std::string> fatal_lines(const std::function<void()>& f) {
    try {
      f();
    } catch (const Fatal& e) {
      EXPECT_NE(e.status(), 0);
      return e.lines();
    }
    ADD_FAILURE() << "expected a fatal error";
    return {};
  }
};

const std::vector<double> kStocks = {20, 45, 80, 130, 60, 200, 35, 150, 90, 250, 110, 15};

TEST_F(SrFitTest, NoiselessBevertonHoltAndRickerAreRecovered) {
  struct Case {
    int type;
    int errortype;
    double alpha, beta;
  };
  const Case cases[] = {{1, 1, 1000.0, 50.0}, {1, 2, 2.0e6, 120.0}, {2, 1, 30.0, 0.01}, {2, 2, 5.0, 0.004}};
  for (const Case& k : cases) {
    SCOPED_TRACE("type " + std::to_string(k.type) + " errortype " + std::to_string(k.errortype));
    setup(12);
    c.errortype = k.errortype;
    c.sr_type(1) = k.type;
    st.sr(4, 1) = 0.4;
    st.sr(5, 1) = 0.7;
    st.sr_mse_minimum(1) = 0.0;
    history(1, kStocks, [&](double s) {
      return k.type == 1 ? k.alpha * s / (s + k.beta) : k.alpha * s * std::exp(-k.beta * s);
    });
    sr_fit(ctx);
    // The simplex stops when three restarts agree to 1%; a noiseless fit lands far closer.
    EXPECT_NEAR(st.sr(2, 1) / k.alpha, 1.0, 1e-4);
    EXPECT_NEAR(st.sr(3, 1) / k.beta, 1.0, 1e-4);
    EXPECT_EQ(st.sr(5, 1), 0.0);
    EXPECT_GT(st.sr(4, 1), 0.0);
    EXPECT_LT(st.sr(4, 1), 1e-3 * (k.errortype == 1 ? 1.0 : k.alpha));
    EXPECT_EQ(c.box(5), 1);
    // sr_fit recomputed the spawning stocks from the numbers at age.
    EXPECT_EQ(st.ssb(1, 3), kStocks[2]);
    release_run_arrays(st);
  }
}

TEST_F(SrFitTest, SigmaOfZeroStaysZeroAndTheMinimumBoundsIt) {
  setup(12);
  c.sr_type(1) = 1;
  history(1, kStocks, [](double s) { return 1000.0 * s / (s + 50.0); });
  st.sr(4, 1) = 0.0;
  sr_fit(ctx);
  EXPECT_EQ(st.sr(4, 1), 0.0);
  st.sr(4, 1) = 0.3;
  st.sr_mse_minimum(1) = 0.25;
  sr_fit(ctx);
  EXPECT_EQ(st.sr(4, 1), 0.25);
}

// R = 100, 300, 400 from S = 10, 20, 40 (S of year 4 is 30 and only counts for the ranges).
class SrClosedFormTest : public SrFitTest {
 protected:
  void fill(int type, int errortype) {
    setup(4);
    c.sr_type(1) = type;
    c.errortype = errortype;
    c.ssb_year(1) = 1;
    c.ssb_year(2) = 3;
    const double r[] = {0, 0, 100, 300, 400};
    history(1, {10, 20, 40, 30}, [](double) { return 0.0; });
    for (int t = 2; t <= 4; ++t) st.n(1, 1, t) = r[t];
    st.sr(2, 1) = st.sr(3, 1) = -1.0;
    st.sr(4, 1) = 0.5;
    st.sr(5, 1) = 0.3;
  }
  // Residual standard deviation around a two-line relation, over the three years.
  static double two_line_sigma(double alpha, double beta, bool lognormal) {
    const double s[] = {10, 20, 40}, r[] = {100, 300, 400};
    double ss = 0.0;
    for (int i = 0; i < 3; ++i) {
      const double hat = s[i] >= beta ? alpha : alpha * s[i] / beta;
      const double e = lognormal ? std::log(r[i] / hat) : r[i] - hat;
      ss += e * e;
    }
    return std::sqrt(ss / 2.0);
  }
};

TEST_F(SrClosedFormTest, TwoLineRelations) {
  struct Case {
    int type, errortype;
    double alpha, beta;
  };
  // Type 3: hinge at the largest stock; slope exp(mean ln(R/S)) = cbrt(10*15*10), or least
  // squares through the origin (1000 + 6000 + 16000)/(100 + 400 + 1600). Types 4 and 5: the
  // geometric mean recruitment, hinge at the smallest or the mean stock.
  const double gm = std::cbrt(100.0 * 300.0 * 400.0);
  const Case cases[] = {{3, 1, 40.0 * std::cbrt(1500.0), 40.0},
                        {3, 2, 40.0 * (23000.0 / 2100.0), 40.0},
                        {4, 1, gm, 10.0},
                        {4, 2, gm, 10.0},
                        {5, 1, gm, 70.0 / 3.0}};
  for (const Case& k : cases) {
    SCOPED_TRACE("type " + std::to_string(k.type) + " errortype " + std::to_string(k.errortype));
    fill(k.type, k.errortype);
    sr_fit(ctx);
    EXPECT_NEAR(st.sr(2, 1), k.alpha, 1e-9 * k.alpha);
    EXPECT_NEAR(st.sr(3, 1), k.beta, 1e-12 * k.beta);
    EXPECT_NEAR(st.sr(4, 1), two_line_sigma(k.alpha, k.beta, k.errortype == 1), 1e-12);
    EXPECT_EQ(st.sr(5, 1), 0.0);
    release_run_arrays(st);
  }
}

TEST_F(SrClosedFormTest, TwoLineSigmaOfZeroIsNotRecomputed) {
  fill(4, 1);
  st.sr(4, 1) = 0.0;
  sr_fit(ctx);
  EXPECT_EQ(st.sr(4, 1), 0.0);
}

TEST_F(SrClosedFormTest, ConstantRecruitmentUsesTheArithmeticMeanAndTheSampleDeviation) {
  const double l[] = {std::log(100.0), std::log(300.0), std::log(400.0)};
  const double lm = (l[0] + l[1] + l[2]) / 3.0;
  const double log_sd = std::sqrt(((l[0] - lm) * (l[0] - lm) + (l[1] - lm) * (l[1] - lm) +
                                   (l[2] - lm) * (l[2] - lm)) / 2.0);
  const double sd = std::sqrt((std::pow(100.0 - 800.0 / 3, 2) + std::pow(300.0 - 800.0 / 3, 2) +
                               std::pow(400.0 - 800.0 / 3, 2)) / 2.0);
  for (int type : {0, 6, 9}) {
    for (int errortype : {1, 2}) {
      SCOPED_TRACE("type " + std::to_string(type) + " errortype " + std::to_string(errortype));
      fill(type, errortype);
      sr_fit(ctx);
      EXPECT_NEAR(st.sr(2, 1), 800.0 / 3.0, 1e-12);
      EXPECT_EQ(st.sr(3, 1), -1.0);  // no hinge to fit
      EXPECT_NEAR(st.sr(4, 1), errortype == 1 ? log_sd : sd, 1e-9);
      // var_r is the population variance of the (log) recruitments.
      EXPECT_NEAR(c.var_r(1), (errortype == 1 ? log_sd * log_sd : sd * sd) * 2.0 / 3.0, 1e-9);
      release_run_arrays(st);
    }
  }
}

TEST_F(SrClosedFormTest, YearsSpawnedBeforeTheDataAreDropped) {
  fill(0, 2);
  c.rec_year(1) = 1;  // year 1's recruits were spawned in year 0
  st.n(1, 1, 1) = 1e6;
  sr_fit(ctx);
  EXPECT_NEAR(st.sr(2, 1), 800.0 / 3.0, 1e-12);
}

TEST_F(SrFitTest, SexSpecificRelationIsFittedOnceToBothSexes) {
  setup(4, 2, 3);
  c.sr_type(1) = 4;
  c.sr_type(2) = 1;
  c.ssb_year(2) = 3;
  // Sex 1 and sex 2 each hold part of stock and recruits; the fit sees the sums.
  history(1, {4, 5, 10, 8}, [](double) { return 0.0; });
  history(2, {6, 15, 30, 22}, [](double) { return 0.0; });
  const double r1[] = {0, 0, 40, 100, 150}, r2[] = {0, 0, 60, 200, 250};
  for (int t = 2; t <= 4; ++t) {
    st.n(1, 1, t) = r1[t];
    st.n(2, 1, t) = r2[t];
  }
  st.sr(4, 1) = 0.5;
  st.sr(4, 2) = 0.9;
  st.sr(5, 2) = 0.9;
  sr_fit(ctx);
  EXPECT_NEAR(st.sr(2, 1), std::cbrt(100.0 * 300.0 * 400.0), 1e-9);
  EXPECT_EQ(st.sr(3, 1), 10.0);  // smallest of the summed stocks 10, 20, 40
  for (int k = 2; k <= 5; ++k) EXPECT_EQ(st.sr(k, 2), st.sr(k, 1)) << "row " << k;

  // Driven by sex 2's stock alone: hinge at its smallest stock.
  c.sr_box = 2;
  sr_fit(ctx);
  EXPECT_EQ(st.sr(3, 1), 6.0);
}

TEST_F(SrFitTest, ObjectivePenaltyAndRejection) {
  setup(4);
  c.errortype = 2;
  c.sr_type(1) = 1;
  history(1, {10, 20, 40, 30}, [](double) { return 0.0; });
  const double r[] = {0, 50, 100, 300, 400};
  for (int t = 1; t <= 4; ++t) st.n(1, 1, t) = r[t];
  c.var_r(1) = 2500.0;
  objective_sr obj{ctx, 1};

  const double bad[][2] = {{0.0, 5.0}, {10.0, -1.0}};
  for (const auto& x : bad) EXPECT_EQ(obj(x, 2), 1e32);

  const double x[2] = {600.0, 25.0};
  double ss = 0.0;
  const double s[] = {10, 20, 40};
  for (int i = 0; i < 3; ++i) {
    const double hat = 600.0 * s[i] / (s[i] + 25.0);
    ss += (hat - r[i + 2]) * (hat - r[i + 2]);
  }
  const double base = 3 * 0.5 * (std::log(ss / 3.0) + 1.0);
  EXPECT_NEAR(obj(x, 2), base, 1e-12);

  // Penalty against the largest fitted recruitment (400): the curve's maximum 600 is above.
  c.sr_penalty(1) = 1;
  c.rec_penalty(1) = -1;
  c.rec_penalty(2) = -1;
  EXPECT_NEAR(obj(x, 2), base + 0.5 * 200.0 * 200.0 / 2500.0, 1e-9);
  // Against the mean of years 1..2 (50 and 100), natural scale; year 1 is not a fitted year.
  c.rec_penalty(1) = 1;
  c.rec_penalty(2) = 2;
  EXPECT_NEAR(obj(x, 2), base + 0.5 * 525.0 * 525.0 / 2500.0, 1e-9);
  // Under lognormal errors the mean is taken first, then its logarithm.
  c.errortype = 1;
  double lss = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double d = std::log(600.0 * s[i] / (s[i] + 25.0)) - std::log(r[i + 2]);
    lss += d * d;
  }
  const double lbase = 3 * 0.5 * (std::log(lss / 3.0) + 1.0);
  const double gap = std::log(600.0) - std::log(75.0);
  EXPECT_NEAR(obj(x, 2), lbase + 0.5 * gap * gap / 2500.0, 1e-9);
  // A curve whose maximum stays below the reference carries no penalty.
  const double low[2] = {60.0, 25.0};
  c.errortype = 2;
  const double v = obj(low, 2);
  c.sr_penalty(1) = 0;
  EXPECT_EQ(v, obj(low, 2));
}

TEST_F(SrFitTest, RickerPenaltyUsesTheCurvesPeak) {
  setup(4);
  c.errortype = 2;
  c.sr_type(1) = 2;
  history(1, {10, 20, 40, 30}, [](double) { return 0.0; });
  const double r[] = {0, 50, 100, 300, 400};
  for (int t = 1; t <= 4; ++t) st.n(1, 1, t) = r[t];
  c.var_r(1) = 100.0;
  objective_sr obj{ctx, 1};
  const double x[2] = {40.0, 0.02};
  const double plain = obj(x, 2);
  c.sr_penalty(1) = 1;
  c.rec_penalty(1) = -1;
  const double peak = 40.0 * 0.3678794503211975 / 0.02;  // 735.76
  EXPECT_NEAR(obj(x, 2), plain + 0.5 * (peak - 400.0) * (peak - 400.0) / 100.0, 1e-9);
}

TEST_F(SrFitTest, LognormalPenaltyDoesNotDependOnTheUnitsOfRecruitment) {
  // The largest fitted recruitment is the reference; in units where every recruitment is below
  // 1 its logarithm is negative, and the penalty must bind as it does in small units.
  const double scales[] = {1.0, 1e-3, 1e-6};
  const double r[] = {0, 50, 100, 300, 400};
  double fitted_alpha[3] = {};
  for (int i = 0; i < 3; ++i) {
    const double u = scales[i];
    SCOPED_TRACE("scale " + std::to_string(u));
    setup(4);
    c.sr_type(1) = 1;
    history(1, {10, 20, 40, 30}, [](double) { return 0.0; });
    for (int t = 1; t <= 4; ++t) st.n(1, 1, t) = r[t] * u;
    c.var_r(1) = 0.25;
    c.rec_penalty(1) = -1;
    c.rec_penalty(2) = -1;
    objective_sr obj{ctx, 1};
    const double x[2] = {600.0 * u, 25.0};
    const double plain = obj(x, 2);
    c.sr_penalty(1) = 1;
    const double gap = std::log(600.0 / 400.0);
    EXPECT_NEAR(obj(x, 2) - plain, 0.5 * gap * gap / 0.25, 1e-9);

    // Fitted: the penalty holds the curve's maximum nearer the largest recruitment.
    sr_fit(ctx);
    fitted_alpha[i] = st.sr(2, 1) / u;
    c.sr_penalty(1) = 0;
    sr_fit(ctx);
    EXPECT_LT(fitted_alpha[i], 0.95 * st.sr(2, 1) / u);
  }
  for (int i = 1; i < 3; ++i) EXPECT_NEAR(fitted_alpha[i] / fitted_alpha[0], 1.0, 1e-2) << scales[i];
}

TEST_F(SrFitTest, ObjectiveSetsSigmaFromTheResiduals) {
  setup(4);
  c.errortype = 2;
  c.sr_type(1) = 1;
  history(1, {10, 20, 40, 30}, [](double s) { return 600.0 * s / (s + 25.0) + 3.0; });
  objective_sr obj{ctx, 1};
  const double x[2] = {600.0, 25.0};
  st.sr(4, 1) = 1.0;
  obj(x, 2);
  EXPECT_NEAR(st.sr(4, 1), 3.0, 1e-12);
  st.sr_mse_minimum(1) = 4.0;
  obj(x, 2);
  EXPECT_EQ(st.sr(4, 1), 4.0);
  // A perfect fit floors the mean square at 1e-32: the value stays finite.
  history(1, {10, 20, 40, 30}, [](double s) { return 600.0 * s / (s + 25.0); });
  st.sr_mse_minimum(1) = 0.0;
  const double f = obj(x, 2);
  EXPECT_TRUE(std::isfinite(f));
  EXPECT_LE(st.sr(4, 1), 1e-12);
}

TEST_F(SrFitTest, UnusableHistoriesStopWithTheBoxAndYears) {
  struct Case {
    const char* name;
    std::function<void()> spoil;
    const char* expect;
  };
  const Case cases[] = {
      {"zero recruitment under lognormal errors", [&] { st.n(1, 1, 5) = 0.0; }, "1974"},
      {"one fitted year", [&] { c.rec_year(1) = c.rec_year(2) = 6; }, "1975 to 1975"},
      {"no fitted year", [&] { c.rec_year(1) = c.rec_year(2) = 1; }, "1970 to 1970"},
      {"equal recruitments with the penalty",
       [&] {
         for (int t = 2; t <= 12; ++t) st.n(1, 1, t) = 500.0;
         c.sr_penalty(1) = 1;
       },
       "1971 to 1981"},
      {"empty spawning-stock range", [&] { c.ssb_year(1) = 5; c.ssb_year(2) = 4; }, "1974 to 1973"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    setup(12);
    c.sr_type(1) = 1;
    history(1, kStocks, [](double s) { return 1000.0 * s / (s + 50.0); });
    k.spoil();
    const auto lines = fatal_lines([&] { sr_fit(ctx); });
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("ERROR: Spawner-recruit fit for area/stock 1", 0), 0u) << lines[0];
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    EXPECT_NE(all.find(k.expect), std::string::npos) << all;
    release_run_arrays(st);
  }
}

TEST_F(SrFitTest, EqualRecruitmentsWithoutPenaltyFitAConstant) {
  setup(12);
  c.sr_type(1) = 0;
  // With eleven recruitments of 100 the sums leave a variance of about -1e-14.
  history(1, kStocks, [](double) { return 100.0; });
  st.sr(4, 1) = 0.5;
  sr_fit(ctx);
  EXPECT_EQ(st.sr(2, 1), 100.0);
  EXPECT_EQ(c.var_r(1), 0.0);
  EXPECT_EQ(st.sr(4, 1), 0.0);  // not NaN from the square root of the residue
}

}  // namespace
}  // namespace hake
