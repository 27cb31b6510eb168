// The fixed-order records of the model, each defined once with its field names, positions and
// labels as the files write them: the benchmark record, the rows of the spawner-recruit vector,
// the year slots of the settings and the output table classes. Both programs and the report
// tool take every position and label from here.
#pragma once

#include <array>
#include <cstddef>

namespace hake {

// Slots of the settings' year(1..5).
struct YearSlot {
  enum : int {
    kFirst = 1,         // index of the first assessment year (always 1)
    kLastData = 2,      // index of the last assessment year
    kLast = 3,          // index of the last projection year
    kFirstCalendar = 4, // calendar year of index 1
    kWork = 5,          // year an objective is evaluated for
  };
};

// Rows of the spawner-recruit vector sr(row, box).
struct SrRow {
  enum : int {
    kCode = 1,          // signed model code (positive: fit this run)
    kAlpha = 2,         // first parameter of the relation
    kBeta = 3,          // second parameter of the relation
    kSigma = 4,         // standard deviation of the recruitment innovations
    kRho = 5,           // autocorrelation of the residuals
    kLastResidual = 6,  // residual of the last data year (text input)
  };
  // Residual of year index y (binary input: rows 6..year(2)+5).
  static constexpr int residual(int y) { return 5 + y; }
};

// Fields of the benchmark record, in the order of the record and of the BENCH tables.
struct Bench {
  enum : int {
    kFMsy = 1, kMsy, kYprMsy, kSsprMsy, kSprMsy, kSsbMsy,
    kFMax, kYprMax, kSsprMax, kSprMax, kSsbMax,
    kF01, kYprF01, kSsprF01, kSprF01, kSsbF01,
    kF20, kYprF20, kSsprF20, kSsbF20,
    kF30, kYprF30, kSsprF30, kSsbF30,
    kF40, kYprF40, kSsprF40, kSsbF40,
    kF90, kYF90, kYprF90, kSsprF90, kSsbF90,
    kF75, kYF75, kYprF75, kSsprF75, kSsbF75,
  };
};
constexpr int kBenchFields = 38;

// One benchmark field: its position, the label of the BENCH table header (right-aligned in 12),
// the label of the benchmark summary (left-aligned in 15), the report's column name and
// meaning, and the F-limit code that selects it (0: none).
struct BenchFieldDef {
  int field;
  const char* label;
  const char* summary_label;
  const char* name;
  const char* meaning;
  double code;
};

// Field k is kBenchRecord[k - 1].
inline constexpr std::array<BenchFieldDef, kBenchFields> kBenchRecord = {{
    {Bench::kFMsy, "F MSY", "F at MSY", "F_MSY", "F at MSY", -200.0},
    {Bench::kMsy, "MSY ", "MSY", "MSY", "MSY", 0.0},
    {Bench::kYprMsy, "Y/R MSY", "Y/R at MSY", "YPR_MSY", "yield per recruit at F MSY", 0.0},
    {Bench::kSsprMsy, "S/R MSY", "S/R at MSY", "SSBPR_MSY", "spawners per recruit at F MSY", 0.0},
    {Bench::kSprMsy, "SPR MSY", "SPR AT MSY", "SPR_MSY", "SPR at F MSY", 0.0},
    {Bench::kSsbMsy, "SSB MSY", "SSB AT MSY", "SSB_MSY", "SSB at MSY", 0.0},
    {Bench::kFMax, "F MAX", "F at max. Y/R", "F_max", "F max (F of maximum yield per recruit)", -100.0},
    {Bench::kYprMax, "Y/R MAX", "Y/R maximum", "YPR_max", "maximum yield per recruit", 0.0},
    {Bench::kSsprMax, "S/R MAX", "S/R at Fmax", "SSBPR_Fmax", "spawners per recruit at F max", 0.0},
    {Bench::kSprMax, "SPR MAX", "SPR at Fmax", "SPR_Fmax", "SPR at F max", 0.0},
    {Bench::kSsbMax, "SSB MAX", "SSB at Fmax", "SSB_Fmax", "SSB at F max", 0.0},
    {Bench::kF01, "F 0.1", "F 0.1", "F_01", "F 0.1", -10.0},
    {Bench::kYprF01, "Y/R 0.1", "Y/R at F0.1", "YPR_F01", "yield per recruit at F 0.1", 0.0},
    {Bench::kSsprF01, "S/R 0.1", "S/R at F0.1", "SSBPR_F01", "spawners per recruit at F 0.1", 0.0},
    {Bench::kSprF01, "SPR 0.1", "SPR at F0.1", "SPR_F01", "SPR at F 0.1", 0.0},
    {Bench::kSsbF01, "SSB 0.1", "SSB at F0.1", "SSB_F01", "SSB at F 0.1", 0.0},
    {Bench::kF20, "F 20%", "F 20% SPR", "F_20", "F at 20% SPR", -2000.0},
    {Bench::kYprF20, "Y/R 20%", "Y/R at F20", "YPR_F20", "yield per recruit at F 20% SPR", 0.0},
    {Bench::kSsprF20, "S/R 20%", "S/R at F20", "SSBPR_F20", "spawners per recruit at F 20% SPR", 0.0},
    {Bench::kSsbF20, "SSB 20%", "SSB at F20", "SSB_F20", "SSB at F 20% SPR", 0.0},
    {Bench::kF30, "F 30%", "F 30% SPR", "F_30", "F at 30% SPR", -3000.0},
    {Bench::kYprF30, "Y/R 30%", "Y/R at F30", "YPR_F30", "yield per recruit at F 30% SPR", 0.0},
    {Bench::kSsprF30, "S/R 30%", "S/R at F30", "SSBPR_F30", "spawners per recruit at F 30% SPR", 0.0},
    {Bench::kSsbF30, "SSB 30%", "SSB at F30", "SSB_F30", "SSB at F 30% SPR", 0.0},
    {Bench::kF40, "F 40%", "F 40% SPR", "F_40", "F at 40% SPR", -4000.0},
    {Bench::kYprF40, "Y/R 40%", "Y/R at F40", "YPR_F40", "yield per recruit at F 40% SPR", 0.0},
    {Bench::kSsprF40, "S/R 40%", "S/R at F40", "SSBPR_F40", "spawners per recruit at F 40% SPR", 0.0},
    {Bench::kSsbF40, "SSB 40%", "SSB at F40", "SSB_F40", "SSB at F 40% SPR", 0.0},
    {Bench::kF90, "F 90% Y/Rmax", "F 90% max Y/R", "F_90YPRmax", "F giving 90% of maximum yield per recruit", -90.0},
    {Bench::kYF90, "Y 90% Y/Rmax", "Y 90% max Y/R", "Y_F90YPRmax", "yield at that F", 0.0},
    {Bench::kYprF90, "90% Y/R max", "Y/R 90% max Y/R", "YPR_F90YPRmax", "yield per recruit at that F", 0.0},
    {Bench::kSsprF90, "S/R 90%", "S/R 90% max Y/R", "SSBPR_F90YPRmax", "spawners per recruit at that F", 0.0},
    {Bench::kSsbF90, "SSB 90%", "SSB 90% max Y/R", "SSB_F90YPRmax", "SSB at that F", 0.0},
    {Bench::kF75, "F 75% Fmax", "F 75% of Fmax", "F_75Fmax", "75% of F max", -75.0},
    {Bench::kYF75, "Y 75% Fmax", "Y 75% of Fmax", "Y_F75Fmax", "yield at 75% of F max", 0.0},
    {Bench::kYprF75, "Y/R 75% Fmax", "Y/R at 75% Fmax", "YPR_F75Fmax", "yield per recruit at 75% of F max", 0.0},
    {Bench::kSsprF75, "S/R 75% Fmax", "S/R at 75% Fmax", "SSBPR_F75Fmax", "spawners per recruit at 75% of F max", 0.0},
    {Bench::kSsbF75, "SSB 75% Fmax", "SSB at 75% Fmax", "SSB_F75Fmax", "SSB at 75% of F max", 0.0},
}};

constexpr const BenchFieldDef& bench_field(int k) { return kBenchRecord[static_cast<std::size_t>(k - 1)]; }

constexpr bool bench_record_in_order() {
  for (std::size_t i = 0; i < kBenchRecord.size(); ++i)
    if (kBenchRecord[i].field != static_cast<int>(i) + 1) return false;
  return true;
}
static_assert(bench_record_in_order(), "every benchmark field sits at its own position");

// Output table classes: the eight class tables, then the benchmark table, per box; then the
// advice tables, written only when the run is asked for them (--fbar), with the year layout of
// the class tables: mean total F and mean landed F over the Fbar ages, discarded weight, and
// catch (landed + discarded weight).
struct TableClass {
  enum : int {
    kSsbio = 1, kYield, kBioF, kBioT, kSsnum, kRecrt, kFapex, kFcurr, kBench,
    kFbarTotal, kFbarLanded, kDiscards, kCatch,
  };
};
constexpr int kClasses = 8;  // class tables; kBench follows them
constexpr int kFirstAdvice = TableClass::kFbarTotal;
constexpr int kLastAdvice = TableClass::kCatch;

// Five-character code of each table, kTableCodes[TableClass::...]; it names the table files.
inline constexpr std::array<const char*, 14> kTableCodes = {
    "", "SSBIO", "YIELD", "BIO_f", "BIO_t", "SSNUM", "RECRT", "Fapex", "Fcurr", "BENCH",
    "FBART", "FBARL", "DISCW", "CATCH"};

// Summaries of the spawning stock relative to a benchmark: file code, progress line, and the
// benchmark field that divides every value.
struct RelativeSummary {
  const char* code;
  const char* message;
  int divisor;
};
inline constexpr std::array<RelativeSummary, 5> kRelativeSummaries = {{
    {"SSBMSY", "SUMMARIZING SSB RELATIVE TO SSB AT MSY", Bench::kSsbMsy},
    {"SSBF01", "SUMMARIZING SSB RELATIVE TO SSB AT F01", Bench::kSsbF01},
    {"SSBF20", "SUMMARIZING SSB RELATIVE TO SSB AT F20", Bench::kSsbF20},
    {"SSBF30", "SUMMARIZING SSB RELATIVE TO SSB AT F30", Bench::kSsbF30},
    {"SSBF40", "SUMMARIZING SSB RELATIVE TO SSB AT F40", Bench::kSsbF40},
}};

}  // namespace hake
