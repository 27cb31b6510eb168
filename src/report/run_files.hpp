// The other files of a finished run that the report exports as tidy data: the summaries
// (.STA), the spawner-recruit parameter table (SR_PARMS.OUT) and the selectivity listing
// (sel.OUT). Each reader checks the layout line by line and names the file and line it cannot
// take, so that an export never holds shifted columns.
#pragma once

#include <array>
#include <fstream>
#include <streambuf>
#include <string>
#include <vector>

namespace hake::report {

// Bytes of `path` up to the end of its last complete line; `cut` is set when the file ends
// inside a line (a run stopped while writing it). Throws Fatal when it cannot be opened.
std::streamsize complete_length(const std::string& path, bool& cut);

// A file read no further than a given length: a table whose last line is cut is read up to the
// line before, so that half a number never passes for a value.
class PrefixFile : public std::streambuf {
 public:
  PrefixFile(const std::string& path, std::streamsize length);
  bool is_open() const { return file_.is_open(); }

 protected:
  int_type underflow() override;

 private:
  std::filebuf file_;
  std::streamsize left_;
  char buf_[1 << 16];
};

// Statistics of a summary line, in file order.
constexpr int kSummaryStats = 6;
extern const std::array<const char*, kSummaryStats> kSummaryStatNames;  // lower, median, ...

struct SummaryRow {
  int scenario = 1;
  int column = 0;  // calendar year (year layout), fleet (fleet layout) or measure 1..38
  std::array<double, kSummaryStats> stats{};
};

enum class SummaryLayout { Year, Fleet, Benchmark };

struct SummaryFile {
  std::string code;  // "SSBIO", "SSBMSY", "BENCH", ...
  std::string path;
  SummaryLayout layout = SummaryLayout::Year;
  std::vector<SummaryRow> rows;
};

// The summary codes of a box in the order the summary phase writes them: "BENCH", the class
// codes, then the SSB/benchmark ratios.
std::vector<std::string> summary_codes();
SummaryLayout summary_layout(const std::string& code);
SummaryFile read_summary(const std::string& path, const std::string& code);

// One row of SR_PARMS.OUT for one box; NaN where the field was written as asterisks.
struct SrParams {
  int run = 0, box = 1;
  double sr_type = 0, parm_1 = 0, parm_2 = 0, std_dev = 0, rho = 0;
};
std::vector<SrParams> read_sr_params(const std::string& path, int boxes);

// sel.OUT: per usable run of scenario 1, for each box, fleets 0..gears(b), one line of ages.
struct Selectivity {
  int run = 0, box = 1, fleet = 0, age = 0;
  double value = 0;
};
struct SelShape {
  int gears = 0, first_age = 0, plus_age = 0;
};
std::vector<Selectivity> read_selectivity(const std::string& path, const std::vector<SelShape>& boxes,
                                          int runs);

}  // namespace hake::report
