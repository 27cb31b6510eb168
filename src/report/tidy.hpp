// Long-format CSV of every per-run table and of the benchmark records, for R or pandas.
#pragma once

#include <array>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "report/run_data.hpp"
#include "report/settings.hpp"

namespace hake::report {

// Column names of the 38 benchmark fields (index 0 = field 1) and what each holds.
extern const std::array<const char*, kBenchFields> kBenchNames;
extern const std::array<const char*, kBenchFields> kBenchMeaning;

// Unit of a class table (index into kClassCodes) and of a benchmark field (0-based).
std::string class_unit(int cls, const Units& u);
std::string bench_unit(int field, const Units& u);

// box,class,unit,scenario,label,run,year,fleet,value: one row per value; year is NA for
// "Fcurr", fleet NA for the year tables; a value that is not a number is NA. Streamed: it is
// the largest file of a report.
void write_tables_csv(std::ostream& out, const RunData& run, const BoxData& box, const Settings& s);
// Rows (after the header) that write_tables_csv writes.
long long tables_csv_rows(const BoxData& box);
// class,unit,scenario,label,year,statistic,value from every .STA of the box.
std::string summaries_csv(const BoxData& box, const Settings& s);
// run,box and the named fields of SR_PARMS.OUT.
void write_sr_params_csv(std::ostream& out, const RunData& run);
// box,fleet,age,run,selectivity from sel.OUT.
void write_selectivity_csv(std::ostream& out, const RunData& run);
// Data rows (lines after the header) of each tidy file of a report, by file name.
using RowCounts = std::vector<std::pair<std::string, long long>>;
// key,value: what other tools need to know about the run without its control file. It ends
// with the row count of every tidy file (rows_NAME) and, last, its own (rows_run-info.csv),
// so that a reader can tell a whole file from one cut at a line end.
std::string run_info_csv(const RunData& run, const Settings& s, int advice, const RowCounts& rows);
// box,run and the 38 named fields, one row per usable run.
void write_benchmarks_csv(std::ostream& out, const BoxData& box);

}  // namespace hake::report
