// Writes the tables in long form, one value per row, with numbers that read back exactly.
#include "report/tidy.hpp"

#include <sstream>

#include "report/text.hpp"

namespace hake::report {

const std::array<const char*, kBenchFields> kBenchNames = {
    "F_MSY",      "MSY",         "YPR_MSY",     "SSBPR_MSY",     "SPR_MSY",    "SSB_MSY",
    "F_max",      "YPR_max",     "SSBPR_Fmax",  "SPR_Fmax",      "SSB_Fmax",   "F_01",
    "YPR_F01",    "SSBPR_F01",   "SPR_F01",     "SSB_F01",       "F_20",       "YPR_F20",
    "SSBPR_F20",  "SSB_F20",     "F_30",        "YPR_F30",       "SSBPR_F30",  "SSB_F30",
    "F_40",       "YPR_F40",     "SSBPR_F40",   "SSB_F40",       "F_90YPRmax", "Y_F90YPRmax",
    "YPR_F90YPRmax", "SSBPR_F90YPRmax", "SSB_F90YPRmax", "F_75Fmax", "Y_F75Fmax", "YPR_F75Fmax",
    "SSBPR_F75Fmax", "SSB_F75Fmax"};

const std::array<const char*, kBenchFields> kBenchMeaning = {
    "F at MSY", "MSY", "yield per recruit at F MSY", "spawners per recruit at F MSY",
    "SPR at F MSY", "SSB at MSY", "F max (F of maximum yield per recruit)",
    "maximum yield per recruit", "spawners per recruit at F max", "SPR at F max",
    "SSB at F max", "F 0.1", "yield per recruit at F 0.1", "spawners per recruit at F 0.1",
    "SPR at F 0.1", "SSB at F 0.1", "F at 20% SPR", "yield per recruit at F 20% SPR",
    "spawners per recruit at F 20% SPR", "SSB at F 20% SPR", "F at 30% SPR",
    "yield per recruit at F 30% SPR", "spawners per recruit at F 30% SPR", "SSB at F 30% SPR",
    "F at 40% SPR", "yield per recruit at F 40% SPR", "spawners per recruit at F 40% SPR",
    "SSB at F 40% SPR", "F giving 90% of maximum yield per recruit", "yield at that F",
    "yield per recruit at that F", "spawners per recruit at that F", "SSB at that F",
    "75% of F max", "yield at 75% of F max", "yield per recruit at 75% of F max",
    "spawners per recruit at 75% of F max", "SSB at 75% of F max"};

std::string tables_csv(const RunData& run, const BoxData& box) {
  std::ostringstream out;
  out << "box,class,scenario,run,year,fleet,value\n";
  for (int i = 0; i < 8; ++i) {
    const ClassTable& t = box.classes[static_cast<std::size_t>(i)];
    const bool fleets = i == kFcurr;
    for (int s = 1; s <= t.scenarios; ++s)
      for (int r = 0; r < t.runs; ++r)
        for (int j = 0; j < t.width; ++j) {
          out << box.box << ',' << kClassCodes[static_cast<std::size_t>(i)] << ',' << s << ','
              << r << ',';
          if (fleets)
            out << "NA," << j + 1;
          else
            out << run.calendar(j + 1) << ",NA";
          out << ',' << csv_number(t.value(s, r, j)) << '\n';
        }
  }
  return out.str();
}

std::string benchmarks_csv(const BoxData& box) {
  std::ostringstream out;
  out << "box,run";
  for (const char* name : kBenchNames) out << ',' << name;
  out << '\n';
  for (std::size_t r = 0; r < box.bench.size(); ++r) {
    out << box.box << ',' << r;
    for (double v : box.bench[r]) out << ',' << csv_number(v);
    out << '\n';
  }
  return out.str();
}

}  // namespace hake::report
