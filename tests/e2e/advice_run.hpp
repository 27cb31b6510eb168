// The small stock's advice runs for the end-to-end tests: a run of either program with
// arguments in a scratch folder, and two fleets with discards against an independent
// calculation of Fbar, landed Fbar, discarded weight and yield.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/scratch_dir.hpp"
#include "projection/stock_fixture.hpp"

namespace hake::testing {

const std::string kNewExe = HAKE_NEW_EXE;
const std::string kOldExe = HAKE_OLD_EXE;
constexpr auto kProgram = ScratchDir::Use::kProgram;
constexpr double kTableRel = 5.1e-4;  // four significant digits
constexpr int kYears = 8;             // 2001..2008
constexpr int kProj = 5;              // 2004..2008
constexpr std::size_t kAssessed = 3;  // 2001..2003

const char* const kAdvice[] = {"FBART-1", "FBARL-1", "DISCW-1", "CATCH-1"};

struct AdviceRun {
  AdviceRun(const StockFixture& f, const std::vector<std::string>& args,
            const std::string& exe = kNewExe)
      : s("advice", kProgram) {
    s.write(f.files());
    // Release 2.01 reads proj.ctl without asking for it; a sex-specific run waits for ENTER.
    const std::string answers = std::string(exe == kNewExe ? "proj.ctl\n" : "") + (f.sexes ? "\n" : "");
    result = s.run(exe, args, answers);
  }
  std::vector<TableRecord> table(const std::string& code) const {
    return parse_table(s.read(code + ".OUT"), kYears);
  }
  ScratchDir s;
  RunResult result;
};

inline void expect_close(double got, double want, const std::string& what) {
  EXPECT_NEAR(got, want, kTableRel * std::fabs(want) + 1e-12) << what;
}

// Two fleets with their own catches, discards and F, projected deterministically at fixed F.
struct TwoFleets {
  std::vector<std::vector<double>> catches = {{80, 140, 110, 150}, {40, 60, 90, 30}};
  std::vector<std::vector<double>> discards = {{0.5, 0.2, 0, 0}, {0.3, 0.1, 0.05, 0}};
  std::vector<double> f = {0.2, 0.15};

  StockFixture fixture() const {
    StockFixture fx;
    fx.fleets = 2;
    fx.catches = catches;
    fx.discards = discards;
    fx.scenarios = "1\n" + StockFixture::block({{1, 1e6}, {2, 1e6}}, kProj) +
                   StockFixture::block({{1, f[0]}, {2, f[1]}}, kProj);
    return fx;
  }

  struct Year {
    double fbar, fbar_landed, discards, yield;
  };

  // Weight of a discarded fish of fleet g (0-based) at age a (0-based) in a calendar year;
  // without one the discards are weighed as the landings.
  std::function<double(std::size_t g, std::size_t a, int year)> discard_weight;

  // Each fleet's F at age: its share of the input F in the assessment years (by its catch),
  // its F times its selectivity after; its landed part keeps 1 - discard fraction.
  std::vector<Year> expected(int first_age, int last_age) const {
    using S = StockFixture;
    std::vector<Year> out;
    std::vector<double> n = S::numbers(S::kFirst);
    const auto w = S::weights();
    for (int year = S::kFirst; year <= 2008; ++year) {
      const bool assessed = year <= S::kLast;
      if (assessed) n = S::numbers(year);
      double fleet_f[2][4], total_f[4];
      for (std::size_t a = 0; a < 4; ++a) {
        total_f[a] = 0;
        for (std::size_t g = 0; g < 2; ++g) {
          const double share = catches[g][a] / (catches[0][a] + catches[1][a]);
          fleet_f[g][a] = assessed ? S::hist_f()[a] * share : f[g] * S::sel(static_cast<int>(g) + 1)[a];
          total_f[a] += fleet_f[g][a];
        }
        if (assessed) total_f[a] = S::hist_f()[a];
      }
      Year y{0, 0, 0, 0};
      for (int age = first_age; age <= last_age; ++age) {
        const auto a = static_cast<std::size_t>(age - 1);
        y.fbar += total_f[a];
        for (std::size_t g = 0; g < 2; ++g) y.fbar_landed += fleet_f[g][a] * (1 - discards[g][a]);
      }
      y.fbar /= last_age - first_age + 1;
      y.fbar_landed /= last_age - first_age + 1;
      std::vector<double> next(4);
      for (std::size_t a = 0; a < 4; ++a) {
        const double Z = S::kM + total_f[a];
        const double caught = n[a] * w[a] * (1 - std::exp(-Z)) / Z;
        for (std::size_t g = 0; g < 2; ++g) {
          const double dw = discard_weight ? discard_weight(g, a, year) : w[a];
          y.discards += n[a] * dw * (1 - std::exp(-Z)) / Z * fleet_f[g][a] * discards[g][a];
          y.yield += caught * fleet_f[g][a] * (1 - discards[g][a]);
        }
        if (a < 3) next[a + 1] = n[a] * std::exp(-Z);
      }
      next[0] = S::kRecruits;
      next[3] += n[3] * std::exp(-S::kM - total_f[3]);
      n = next;
      out.push_back(y);
    }
    return out;
  }
};

}  // namespace hake::testing
