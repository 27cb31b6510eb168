// Reads the per-run tables back (class tables and the benchmark table), so the summary phase and
// any later tool take their records by the same free-format rules the tables were written for.
#pragma once

#include <istream>
#include <string>

#include "support/free_reader.hpp"

namespace hake {

class TableReader {
 public:
  // `name` is the table's file name, used in every error message.
  TableReader(std::istream& in, std::string name);

  const std::string& name() const { return reader_.name(); }

  // Class-table record: scenario, run, then `count` values into values[0..count-1] (a record
  // may run over several lines). Returns false when the table holds no further record. A record
  // cut short or a value that is not a number throws Fatal naming the table.
  bool next(int& scenario, int& run, double* values, int count);

  // Benchmark table: skip_header() drops the header line; next_benchmark() reads one data line
  // (run, then `count` values) with the same rules as next().
  bool skip_header();
  bool next_benchmark(int& run, double* values, int count);

  // As next(), but a table that ends before the record is an error: `what` says which record
  // was expected (e.g. "run 3 of scenario 2").
  void require(int& scenario, int& run, double* values, int count, const std::string& what);

 private:
  int integer(FreeReader::Read& rd, const char* what);
  void values(FreeReader::Read& rd, double* values, int count);

  FreeReader reader_;
};

// Parses one table value: the list-directed forms, plus the exponent written without its letter
// ("0.1234+100") that the tables use for exponents beyond two digits.
bool parse_table_value(const std::string& text, double& v);

}  // namespace hake
