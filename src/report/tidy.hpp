// Long-format CSV of every per-run table and of the benchmark records, for R or pandas.
#pragma once

#include <array>
#include <string>

#include "report/run_data.hpp"

namespace hake::report {

// Column names of the 38 benchmark fields (index 0 = field 1) and what each holds.
extern const std::array<const char*, kBenchFields> kBenchNames;
extern const std::array<const char*, kBenchFields> kBenchMeaning;

// box,class,scenario,run,year,fleet,value: one row per value; year is NA for "Fcurr", fleet NA
// for the year tables; a value that is not a number is NA.
std::string tables_csv(const RunData& run, const BoxData& box);
// box,run and the 38 named fields, one row per usable run.
std::string benchmarks_csv(const BoxData& box);

}  // namespace hake::report
