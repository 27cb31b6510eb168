// Text layout of the per-run output tables: class records, the benchmark header and lines.
#pragma once

#include <string>

#include "state/context.hpp"

namespace hake {

constexpr int kValuesPerLine = 200;

// Appends one class-table record: scenario and run in 5 columns, then the n values, 12 wide in
// exponent form, at most 200 to a line (continuation lines hold values only).
void append_class_record(std::string& out, int scenario, int run, const double* values, int n);
// The benchmark table's header line (without the line end).
std::string bench_header();
// Appends one benchmark data line: the run number and the 38 values.
void append_bench_line(std::string& out, int run, const double* values);

// Writes the records of usable run k of scenario s to every table of every box, the advice
// tables too when the Fbar ages are set.
void write_run_records(RunContext& ctx, int s, int k);

}  // namespace hake
