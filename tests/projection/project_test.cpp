// The projection driver in process: a bad deterministic run (flags are only settable here),
// the solve of a binding catch limit to the minimiser's tolerance, and the usable-run count.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "control/control.hpp"
#include "projection/catch_limits.hpp"
#include "projection/project.hpp"
#include "projection_fixture.hpp"
#include "stock_fixture.hpp"

namespace hake {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

struct Driver : ::testing::Test {
  void start(const testing::StockFixture& fx) {
    scratch.write(fx.files());
    h = std::make_unique<testing::TestRun>(scratch, "proj.ctl\n");
    control(h->ctx);
  }
  testing::ScratchDir scratch{"driver"};
  std::unique_ptr<testing::TestRun> h;
};

TEST_F(Driver, BadRunsAreSkippedInEveryScenarioAndCountedOnce) {
  testing::StockFixture fx;
  fx.boots = 11;
  fx.sigma = 0.3;
  fx.scenarios = "2\n" + fx.block({{1, 1e6}}, 5) + fx.block({{1, 0.3}}, 5) +
                 fx.block({{1, 1e6}}, 5) + fx.block({{1, 0.1}}, 5);
  start(fx);
  Cntrl& c = h->ctx.cntrl;
  c.bad(1) = 1;   // the deterministic run
  c.bad(5) = 1;   // bootstrap run 4
  c.bad(11) = 1;  // bootstrap run 10: its progress line still comes first
  h->out.str("");
  project(h->ctx);
  EXPECT_EQ(c.n_boots, 12 - 3 - 1);
  const auto l = lines_of(h->out.str());
  const auto at = [&](const std::string& s) {
    return std::find(l.begin(), l.end(), s) - l.begin();
  };
  const auto det = at(" SCENARIO 1,  DETERMINISTIC RUN");
  ASSERT_LT(static_cast<std::size_t>(det + 1), l.size());
  EXPECT_EQ(l[static_cast<std::size_t>(det + 1)], " BAD");
  EXPECT_EQ(l[static_cast<std::size_t>(at(" SCENARIO 2,  BOOTSTRAP RUN #: 10") + 1)], " BAD");
  EXPECT_EQ(std::count(l.begin(), l.end(), " BAD"), 6);
  // The first usable run (bootstrap run 1) gets the first-run lines.
  EXPECT_GT(at(" SETTING F LIMITS"), det);
  EXPECT_EQ(std::count(l.begin(), l.end(), " SETTING F LIMITS"), 1);
  EXPECT_EQ(l.back(), " The number of usuable bootstrap runs is 8");
  for (auto& box : h->ctx.files.tables)
    for (auto& f : box) f.flush();
  const auto rec = testing::parse_table(scratch.read("RECRT-1.OUT"), 8);
  ASSERT_EQ(rec.size(), 18u);
  for (std::size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(rec[i].run, static_cast<int>(i));
    EXPECT_EQ(rec[i].values, rec[i + 9].values);  // same runs, same deviates, both scenarios
  }
  // Run 0 of the tables is bootstrap run 1 here, but with usable-run index 1 it is projected
  // like a deterministic run: no deviate. The next usable run has one.
  EXPECT_EQ(rec[0].values[5], "0.1000E+04");
  EXPECT_NE(rec[1].values[5], "0.1000E+04");
}

TEST_F(Driver, BindingLimitIsMetToTheMinimiserTolerance) {
  testing::StockFixture fx;
  fx.fleets = 2;
  start(fx);
  Cntrl& c = h->ctx.cntrl;
  Statistics& st = h->ctx.stats;
  // A projection year prepared by hand: numbers and weights of the last assessment year.
  create_project_arrays(c, st);
  allocation(c, st);
  const int y = 4;
  for (int a = 1; a <= 4; ++a) {
    st.n(1, a, y) = testing::StockFixture::numbers(2003)[static_cast<std::size_t>(a - 1)];
    st.m(1, a) = 0.2;
    for (int g = 0; g <= 2; ++g) {
      st.selectivity(1, g, a) = g == 0 ? 1.0 : testing::StockFixture::sel(g)[std::size_t(a - 1)];
      st.discard_mod(1, g, a) = 1.0;
      st.w(1, g, a, y) = testing::StockFixture::weights()[static_cast<std::size_t>(a - 1)];
    }
  }
  st.fbiomass(1, y - 1) = 500.0;
  st.biomass(1, y - 1) = 900.0;
  st.f_apical(1, 1, y) = 0.4;
  st.f_apical(1, 2, y) = 0.5;
  st.yld(1, 1, y) = 300.0;  // both above their limits
  st.yld(1, 2, y) = 300.0;
  st.quota(1, 1, 1) = 0.08;
  st.quota(1, 2, 1) = 0.05;
  CatchLimitWork wk(c);
  apply_catch_limits(h->ctx, y, wk);
  EXPECT_EQ(c.year(5), y);
  EXPECT_EQ(c.box(5), 1);
  const double x[] = {st.f_apical(1, 1, y), st.f_apical(1, 2, y)};
  EXPECT_GT(x[0], 0.0);
  EXPECT_GT(x[1], 0.0);
  // Independent yields at the solved Fs meet the limits to the minimiser's tolerance.
  for (int l = 1; l <= 2; ++l) {
    double yl = 0.0;
    for (int a = 1; a <= 4; ++a) {
      const auto i = static_cast<std::size_t>(a - 1);
      const double f1 = x[0] * testing::StockFixture::sel(1)[i];
      const double f2 = x[1] * testing::StockFixture::sel(2)[i];
      const double Z = 0.2 + f1 + f2;
      yl += (l == 1 ? f1 : f2) / Z * testing::StockFixture::numbers(2003)[i] *
            testing::StockFixture::weights()[i] * (1.0 - std::exp(-Z));
    }
    EXPECT_NEAR(yl, l == 1 ? 80.0 : 50.0, 1e-9) << "fleet " << l;
  }
  EXPECT_LT(objective_f(h->ctx, wk, 1, y, x, 2), 1e-12);
}

}  // namespace
}  // namespace hake
