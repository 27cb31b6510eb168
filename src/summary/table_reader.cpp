// Record-by-record reading of the per-run tables with the shared free-format reader.
#include "summary/table_reader.hpp"

#include <utility>

#include "support/fatal.hpp"

namespace hake {

bool parse_table_value(const std::string& text, double& v) {
  if (parse_real(text, v)) return true;
  // A three-digit exponent is written as its sign and digits straight after the mantissa.
  for (std::size_t p = text.size(); p-- > 1;) {
    if (text[p] != '+' && text[p] != '-') continue;
    const char before = text[p - 1];
    if (!((before >= '0' && before <= '9') || before == '.')) return false;
    return parse_real(text.substr(0, p) + "E" + text.substr(p), v);
  }
  return false;
}

TableReader::TableReader(std::istream& in, std::string name) : reader_(in, std::move(name)) {}

// Integers are taken as text first so that a missing (null) number is an error, not a value
// silently left over from the previous record.
int TableReader::integer(FreeReader::Read& rd, const char* what) {
  std::string text;
  rd >> text;
  int v = 0;
  if (rd.ended() || text.empty()) reader_.fail(std::string("record has no ") + what);
  if (!parse_int(text, v)) reader_.fail("'" + text + "' is not an integer " + what);
  return v;
}

void TableReader::values(FreeReader::Read& rd, double* out, int count) {
  std::string text;
  for (int j = 0; j < count; ++j) {
    text.clear();
    rd >> text;
    if (rd.ended() || text.empty())
      reader_.fail("record has " + std::to_string(j) + " of its " + std::to_string(count) +
                   " values");
    if (!parse_table_value(text, out[j])) reader_.fail("'" + text + "' is not a number");
  }
}

bool TableReader::next(int& scenario, int& run, double* out, int count) {
  if (reader_.at_eof()) return false;
  FreeReader::Read rd = reader_.read();
  scenario = integer(rd, "scenario number");
  run = integer(rd, "run number");
  values(rd, out, count);
  return true;
}

bool TableReader::skip_header() {
  if (reader_.at_eof()) return false;
  FreeReader::Read rd = reader_.read();
  return true;
}

bool TableReader::next_benchmark(int& run, double* out, int count) {
  if (reader_.at_eof()) return false;
  FreeReader::Read rd = reader_.read();
  run = integer(rd, "run number");
  values(rd, out, count);
  return true;
}

void TableReader::require(int& scenario, int& run, double* out, int count,
                          const std::string& what) {
  if (!next(scenario, run, out, count))
    throw Fatal({"ERROR: the table " + name() + " ends before " + what});
}

}  // namespace hake
