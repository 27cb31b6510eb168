// Readers of the summaries, the spawner-recruit table and the selectivity listing. They split
// lines by blanks (the layouts are fixed columns of blank-separated items) and compare each line
// with the layout the programs write, so a file of another shape is refused, not misread.
#include "report/run_files.hpp"

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>

#include "report/run_data.hpp"
#include "summary/summarize.hpp"
#include "summary/table_reader.hpp"
#include "support/fatal.hpp"
#include "support/free_reader.hpp"

namespace hake::report {

// Turns the text files of a run into typed rows and stops with a Fatal as soon as a line departs
// from the expected layout. The three table readers share one pattern: open the file, split a line
// into blank-separated tokens, compare their count with the layout, then convert them, while a
// line counter lets a failure name the place. Apart from these, complete_length finds where the
// last whole line ends, and a PrefixFile given that length serves the bytes up to there and then
// reports end of file.
const std::array<const char*, kSummaryStats> kSummaryStatNames = {"lower", "median", "upper",
                                                                  "mean",  "run0",   "sd"};
std::vector<std::string> summary_codes() {
  std::vector<std::string> codes{"BENCH"};
  codes.insert(codes.end(), kClassCodes.begin(), kClassCodes.end());
  for (const char* ratio : {"SSBMSY", "SSBF01", "SSBF20", "SSBF30", "SSBF40"}) codes.push_back(ratio);
  return codes;
}

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

[[noreturn]] void fail_at(const std::string& path, int line, const std::string& text) {
  throw Fatal({"ERROR: " + path + ":" + std::to_string(line) + ": " + text});
}

// A run of blanks counts as one separator. A blank line gives an empty vector, which the readers
// test to skip or refuse it.
std::vector<std::string> tokens(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string t; in >> t;) out.push_back(t);
  return out;
}

double number(const std::string& path, int line, const std::string& t) {
  double v = 0;
  if (!parse_table_value(t, v)) fail_at(path, line, "'" + t + "' is not a number");
  return v;
}

int integer(const std::string& path, int line, const std::string& t) {
  int v = 0;
  if (!parse_int(t, v)) fail_at(path, line, "'" + t + "' is not a whole number");
  return v;
}

// Strips spaces only, not tabs; a string of nothing but spaces gives "".
std::string trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

std::ifstream open(const std::string& path, const char* what) {
  std::ifstream in(path);
  if (!in) throw Fatal({"ERROR: cannot open the " + std::string(what) + " " + path});
  return in;
}

}  // namespace

std::streamsize complete_length(const std::string& path, bool& cut) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw Fatal({"ERROR: cannot open " + path});
  std::streamsize end = in.tellg();
  cut = false;
  // An empty file has no unfinished line, so it returns 0 with `cut` false.
  if (end <= 0) return 0;
  // Back from the end, a block at a time, to the last line end.
  char block[4096];
  // Working backwards means that only the tail of a large table is read, as a rule a single block.
  // `pos` is the file offset of block[0], so pos + i is the offset of byte i.
  for (std::streamsize pos = end; pos > 0;) {
    const std::streamsize n = std::min<std::streamsize>(pos, sizeof block);
    pos -= n;
    in.seekg(pos);
    if (!in.read(block, n)) throw Fatal({"ERROR: cannot read " + path});
    for (std::streamsize i = n; i-- > 0;)
      if (block[i] == '\n') {
        // The complete part ends one past the newline. For the 5 bytes "ab\ncd" the newline is at
        // 2, so the result is 3 and `cut` is true; with a final newline the result equals `end`
        // and `cut` is false.
        cut = pos + i + 1 != end;
        return pos + i + 1;
      }
  }
  // No newline at all: the whole file is one unfinished line and none of it counts.
  cut = true;
  return 0;
}

// Opened in binary so that `length` counts the same bytes as complete_length, which also reads in
// binary. A failed open does not throw; callers ask is_open().
PrefixFile::PrefixFile(const std::string& path, std::streamsize length) : left_(length) {
  file_.open(path, std::ios::in | std::ios::binary);
}

// Called by the stream when the buffer is used up. `left_` holds the bytes still allowed from the
// file: with a length of 70000 the first call takes at most 65536 and later calls the other 4464,
// after which it reports end of file even if the file goes on.
PrefixFile::int_type PrefixFile::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (left_ <= 0) return traits_type::eof();
  const std::streamsize n = file_.sgetn(buf_, std::min<std::streamsize>(left_, sizeof buf_));
  if (n <= 0) return traits_type::eof();
  left_ -= n;
  setg(buf_, buf_, buf_ + n);
  return traits_type::to_int_type(*gptr());
}

// Any code other than these two, an unknown one included, is taken as a year table.
SummaryLayout summary_layout(const std::string& code) {
  if (code == "BENCH") return SummaryLayout::Benchmark;
  if (code == "Fcurr") return SummaryLayout::Fleet;
  return SummaryLayout::Year;
}

// The benchmark layout is handled first and returns on its own; year and fleet tables share the
// loop after it, since they differ only in what the second column means.
SummaryFile read_summary(const std::string& path, const std::string& code) {
  SummaryFile f;
  f.code = code;
  f.path = path;
  f.layout = summary_layout(code);
  std::ifstream in = open(path, "summary table");
  std::string line;
  int no = 0;
  if (f.layout == SummaryLayout::Benchmark) {
    if (!std::getline(in, line) || tokens(line).empty() || tokens(line)[0] != "MEASURE")
      fail_at(path, 1, "the benchmark summary must begin with its MEASURE heading");
    no = 1;
    int measure = 0;
    while (std::getline(in, line)) {
      ++no;
      // Notes and blank lines raise the line number but not the measure number, so the two
      // counters drift apart.
      if (trim(line).rfind("Note:", 0) == 0 || trim(line).empty()) continue;
      ++measure;
      // Tested before bench_field is asked for the measure, so it is never called with a number
      // above kBenchFields.
      if (measure > kBenchFields)
        fail_at(path, no, "more than " + std::to_string(kBenchFields) + " measures");
      // Cut out by position, not by tokens, because a label may itself contain blanks. Comparing
      // it with the expected label pins each row to its measure, so a missing or swapped row is
      // refused.
      const std::string label = line.size() >= 28 ? trim(line.substr(13, 15)) : "";
      const std::string expected = trim(bench_field(measure).summary_label);
      if (label != expected)
        fail_at(path, no, "measure " + std::to_string(measure) + " should be \"" + expected + "\"");
      const auto t = tokens(line.substr(28));
      if (t.size() != kSummaryStats) fail_at(path, no, "expected 6 statistics");
      SummaryRow r;
      r.column = measure;
      for (int k = 0; k < kSummaryStats; ++k)
        r.stats[static_cast<std::size_t>(k)] = number(path, no, t[static_cast<std::size_t>(k)]);
      f.rows.push_back(r);
    }
    // Fewer measures: a summary cut short, which the caller tells from a complete one.
    return f;
  }
  while (std::getline(in, line)) {
    ++no;
    const auto t = tokens(line);
    if (t.empty()) continue;
    if (t[0] == "SCENARIO") continue;  // heading, once at the top
    // Scenario and year or fleet come first, then the statistics: 2 + 6 = 8 tokens, which is why
    // t[k + 2] below is statistic k.
    if (t.size() != 2 + kSummaryStats)
      fail_at(path, no, "expected a scenario, a " +
                            std::string(f.layout == SummaryLayout::Fleet ? "fleet" : "year") +
                            " and 6 statistics");
    SummaryRow r;
    r.scenario = integer(path, no, t[0]);
    r.column = integer(path, no, t[1]);
    for (int k = 0; k < kSummaryStats; ++k)
      r.stats[static_cast<std::size_t>(k)] = number(path, no, t[static_cast<std::size_t>(k + 2)]);
    f.rows.push_back(r);
  }
  // Unlike a benchmark summary, a year or fleet table without rows is an error.
  if (f.rows.empty()) fail_at(path, no, "holds no summary lines");
  return f;
}

std::vector<SrParams> read_sr_params(const std::string& path, int boxes) {
  std::ifstream in = open(path, "spawner-recruit table");
  std::vector<SrParams> out;
  std::string line;
  int no = 0;
  if (!std::getline(in, line) || line.find("RUN #") == std::string::npos)
    fail_at(path, 1, "the table must begin with its RUN # heading");
  no = 1;
  // One run number plus five fields per box: 6 tokens for one box, 11 for two.
  const std::size_t width = 1 + 5 * static_cast<std::size_t>(boxes);
  while (std::getline(in, line)) {
    ++no;
    const auto t = tokens(line);
    if (t.empty()) continue;
    if (t.size() != width)
      fail_at(path, no, "expected " + std::to_string(width) + " fields (run, then type, two "
                        "parameters, std. dev. and rho of " + std::to_string(boxes) +
                        (boxes == 1 ? " box)" : " boxes)"));
    // The run number is the row's position: its 4-column field holds asterisks from run
    // 10,000 on, so it is not read.
    const int run = static_cast<int>(out.size()) / boxes;
    // `run` must be worked out before this loop, which adds to `out`. With two boxes the third
    // data row finds 4 entries there, so its run is 4 / 2 = 2, counted from 0.
    for (int b = 0; b < boxes; ++b) {
      // A field too wide for its column is written as asterisks: no value.
      auto field = [&](int k) {
        // Field k of box index b: for the second box (b = 1) the rho, k = 4, is token 1 + 5 + 4 =
        // 10, the last of 11.
        const std::string& s = t[static_cast<std::size_t>(1 + 5 * b + k)];
        return s.find_first_not_of('*') == std::string::npos ? kNaN : number(path, no, s);
      };
      out.push_back({run, b + 1, field(0), field(1), field(2), field(3), field(4)});
    }
  }
  return out;
}

// The lines carry no run, box or fleet of their own; these follow purely from the position, with
// runs outermost, then boxes, then fleets from 0. One box with 3 gears takes 4 lines per run, so a
// wrong `runs` or `gears` would mislabel values or end in an error.
std::vector<Selectivity> read_selectivity(const std::string& path, const std::vector<SelShape>& boxes,
                                          int runs) {
  std::ifstream in = open(path, "selectivity listing");
  std::vector<Selectivity> out;
  std::string line;
  int no = 0;
  for (int r = 0; r < runs; ++r)
    for (std::size_t b = 0; b < boxes.size(); ++b)
      for (int g = 0; g <= boxes[b].gears; ++g) {
        if (!std::getline(in, line))
          fail_at(path, no, "ends before run " + std::to_string(r) + ", box " +
                                std::to_string(b + 1) + ", fleet " + std::to_string(g));
        ++no;
        const auto t = tokens(line);
        // Both end ages are included: ages 2 to 8 make 7 values. A blank line within the listing
        // fails this count, as skipping it would hide a gap.
        const int ages = boxes[b].plus_age - boxes[b].first_age + 1;
        if (static_cast<int>(t.size()) != ages)
          fail_at(path, no, "expected " + std::to_string(ages) + " selectivities (ages " +
                                std::to_string(boxes[b].first_age) + " to " +
                                std::to_string(boxes[b].plus_age) + ")");
        for (int a = 0; a < ages; ++a)
          out.push_back({r, static_cast<int>(b) + 1, g, boxes[b].first_age + a,
                         number(path, no, t[static_cast<std::size_t>(a)])});
      }
  // Blank lines at the end are accepted, but further values mean that the assumed shape is wrong.
  while (std::getline(in, line)) {
    ++no;
    if (!tokens(line).empty())
      fail_at(path, no, "more lines than " + std::to_string(runs) + " runs of selectivities");
  }
  return out;
}

}  // namespace hake::report
