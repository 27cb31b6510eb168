// Decision tables: for every scenario and projection year, the share of bootstrap runs that meet
// each reference point, every run judged against its own benchmarks.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "report/run_data.hpp"
#include "report/settings.hpp"

namespace hake::report {

// The criteria, in column order. `field` is the benchmark field compared with; the joint
// criterion (green quadrant) has field 0.
struct Criterion {
  const char* key;    // CSV column stem
  const char* short_label;  // fixed-width heading
  const char* text;   // words for the notes
  const char* ref;    // CSV name of the benchmark ("" for the joint criterion)
  const char* ratio_label;  // fixed-width heading of run 0's ratio
  int field;
  bool fishing;  // compares apical F (at or below) instead of SSB (at or above)
};
constexpr int kCriteria = 7;
extern const std::array<Criterion, kCriteria> kCriterionList;
constexpr int kGreen = 2;

struct Probability {
  int hits = 0;
  int used = 0;  // runs whose benchmark is positive and whose value is a number
  bool defined() const { return used > 0; }
  double value() const { return static_cast<double>(hits) / static_cast<double>(used); }
};

struct DecisionRow {
  int scenario = 0;
  int year = 0;  // year index
  int runs = 0;  // usable bootstrap runs
  std::array<Probability, kCriteria> prob;
  // Run 0 against its own benchmarks: SSB/benchmark, or F/F at MSY; NaN when not positive.
  std::array<double, kCriteria> run0{};
};

// One run against one criterion in year column j: valid when the value is a number and the
// benchmark positive.
struct Judged {
  bool valid = false;
  bool met = false;
};
Judged judge(const BoxData& box, int scenario, int run, int j, const Criterion& c);

std::vector<DecisionRow> decision_rows(const RunData& run, const BoxData& box);

// Bootstrap runs (1..n) whose benchmark `field` is not positive (or not a number).
std::vector<int> runs_without(const BoxData& box, int field);

std::string decision_csv(const RunData& run, const BoxData& box, const std::vector<DecisionRow>& rows);
std::string decision_txt(const RunData& run, const BoxData& box, const std::vector<DecisionRow>& rows,
                         const Settings& settings = {});

}  // namespace hake::report
