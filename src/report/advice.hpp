// The tables that go into advice: the yearly risk of spawning stock below its limit, the
// catch options of an advice year, the strategy matrices and the Kobe quadrant shares. All are
// counted over the usable bootstrap runs; run 0 is never counted.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "report/decision.hpp"
#include "report/run_data.hpp"
#include "report/settings.hpp"
#include "report/stats.hpp"

namespace hake::report {

// One scenario and projection year: P(SSB < Blim), P(SSB < Bpa) ("below" is strictly less)
// and the median and bounds of SSB at the run's level.
struct RiskRow {
  int scenario = 0;
  int year = 0;  // year index
  Probability below_blim, below_bpa;
  Quantiles ssb{};
};
std::vector<RiskRow> risk_rows(const RunData& run, const BoxData& box, const Levels& levels);

// First year index from which P(SSB >= Bpa) stays at or above 0.95 to the last year of `rows`
// (one scenario, in year order); 0 when it is not reached.
int rebuild_year(const std::vector<RiskRow>& rows);

// One catch option (scenario) for advice year A.
struct OptionRow {
  int scenario = 0;
  int advice = 0;  // year index A
  double catch_a, f_a, ssb_a, ssb_next, ssb_change_pct, catch_before, tac_change_pct;
  double p_blim_next;  // P(SSB < Blim) in A+1
  double max_p;        // largest yearly P(SSB < Blim) over the projection
  int max_p_year = 0;  // its year index (the first, on a tie); 0 = none
  int rebuild = 0;     // year index; 0 = not reached or no Bpa
  // With the advice tables: medians in A of Fbar (total and landed), catch, landings, discards.
  double fbar = 0, fbar_landed = 0, catch_total = 0, landings = 0, discards = 0;
};
// Advice year index from the settings; throws Fatal when it is not a projection year.
int advice_index(const RunData& run, const Settings& settings);
std::vector<OptionRow> option_rows(const RunData& run, const BoxData& box, const Settings& settings,
                                   const std::vector<RiskRow>& risk, int advice);

// Shares of the Kobe quadrants in one year; runs = runs with SSB, F and both benchmarks usable.
struct Quadrants {
  int scenario = 0, year = 0, runs = 0;
  std::array<int, 4> count{};  // green, orange, yellow, red
};
std::vector<Quadrants> quadrant_rows(const RunData& run, const BoxData& box, int year);

std::string risk_csv(const RunData& run, const BoxData& box, const Settings& s,
                     const std::vector<RiskRow>& rows);
std::string risk_txt(const RunData& run, const BoxData& box, const Settings& s,
                     const std::vector<RiskRow>& rows);
std::string options_csv(const RunData& run, const Settings& s, const std::vector<OptionRow>& rows);
std::string options_txt(const RunData& run, const BoxData& box, const Settings& s,
                        const std::vector<OptionRow>& rows);
std::string matrix_csv(const RunData& run, const BoxData& box, const Settings& s,
                       const std::vector<DecisionRow>& decision, const std::vector<RiskRow>& risk);
std::string matrix_txt(const RunData& run, const BoxData& box, const Settings& s,
                       const std::vector<DecisionRow>& decision, const std::vector<RiskRow>& risk,
                       const std::vector<Quadrants>& quadrants);
std::string quadrants_csv(const RunData& run, const Settings& s, const std::vector<Quadrants>& rows);

}  // namespace hake::report
