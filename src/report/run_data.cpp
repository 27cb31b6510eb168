// Reads a finished run directory once, through the summary phase's table reader, and checks that
// every table has the shape the others imply before anything is written.
#include "report/run_data.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "control/control.hpp"
#include "state/context.hpp"
#include "summary/table_reader.hpp"
#include "support/console.hpp"
#include "support/fatal.hpp"
#include "support/free_reader.hpp"

namespace fs = std::filesystem;

namespace hake::report {

// The table numbered i sits at position i - 1, so loops over the class tables in load_run count
// from 0 while kTableCodes is indexed by table number. The eight places must match the span from
// kSsbio to kFcurr, because nothing here checks the index.
const std::array<const char*, 8> kClassCodes = [] {
  std::array<const char*, 8> codes{};
  for (int i = TableClass::kSsbio; i <= TableClass::kFcurr; ++i)
    codes[static_cast<std::size_t>(i - 1)] = kTableCodes[static_cast<std::size_t>(i)];
  return codes;
}();

const std::array<const char*, 4> kAdviceCodes = [] {
  std::array<const char*, 4> codes{};
  for (int i = kFirstAdvice; i <= kLastAdvice; ++i)
    codes[static_cast<std::size_t>(i - kFirstAdvice)] = kTableCodes[static_cast<std::size_t>(i)];
  return codes;
}();

// Positions 0 to 7 are the class tables and those from 8 on the advice tables, so class_code(9) is
// kAdviceCodes[1]. There is no range check: callers must stay below 12.
const char* class_code(int i) {
  return i < 8 ? kClassCodes[static_cast<std::size_t>(i)] : kAdviceCodes[static_cast<std::size_t>(i - 8)];
}

namespace {

// Most values on one line of a record. A line that is exactly this full tells record_width that
// the record may go on.
constexpr int kMaxPerLine = 200;

// For "" and "." the name stays bare, so messages show the plain file name without a leading "./".
std::string join(const std::string& dir, const std::string& name) {
  return dir.empty() || dir == "." ? name : (fs::path(dir) / name).string();
}

std::string table_name(const std::string& code, int box) {
  return code + "-" + std::to_string(box) + ".OUT";
}

// Splits at any white space, so the '\r' of a CRLF line is dropped as well; a blank line gives an
// empty vector.
std::vector<std::string> split_blanks(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string t;
  while (in >> t) out.push_back(t);
  return out;
}

// One leading sign is allowed and at least one digit must follow: "12" and "-3" pass, while "",
// "-", "12.0" and "1E3" do not. record_width relies on this to tell a scenario number from a
// value.
bool looks_integer(const std::string& t) {
  std::size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
  if (i >= t.size()) return false;
  for (; i < t.size(); ++i)
    if (t[i] < '0' || t[i] > '9') return false;
  return true;
}

// For faults that --partial does not excuse. As it never returns, callers go on after it without
// an else or a return.
[[noreturn]] void fail(const std::string& text) { throw Fatal({"ERROR: " + text}); }

// A class table as read, block by block; the checks of its shape against the other tables come
// after all are read.
struct ReadTable {
  // The values lie flat, record after record of `width` numbers, in the order of the file.
  // Scenario and run numbers are not stored with them: they follow from the position, which is why
  // the order is checked while reading.
  ClassTable table;
  std::vector<int> blocks;  // records per scenario, in order
  bool cut_line = false;    // the file ends inside a line (that line is not read)
};

// Streams a class table record by record into compact arrays, up to its last complete line,
// and checks that records come as scenario blocks of runs 0, 1, ... in order.
ReadTable read_class(const std::string& path, int width) {
  ReadTable rt;
  // The length ends at the last complete line, and PrefixFile shows the reader only that much.
  // Without it a number cut in half at the end of a stopped run's table could be read as a whole
  // value.
  const std::streamsize length = complete_length(path, rt.cut_line);
  PrefixFile buf(path, length);
  if (!buf.is_open()) fail("cannot open the table " + path);
  std::istream in(&buf);
  ClassTable& t = rt.table;
  t.file = path;
  t.width = width;
  TableReader rd(in, path);
  std::vector<double> row(static_cast<std::size_t>(width));
  int scenario = 0, run = 0, prev_scenario = 0, prev_run = -1;
  while (rd.next(scenario, run, row.data(), width)) {
    // The values stored so far give the record's number, counted from 1: with a width of 40 and 80
    // values stored, this is record 3.
    const std::string where =
        path + ", record " + std::to_string(t.data.size() / static_cast<std::size_t>(width) + 1);
    // Run 0 of the next scenario opens a new block. After scenario 1 run 499, either scenario 1
    // run 500 or scenario 2 run 0 is accepted. Whether the blocks have equal lengths is not looked
    // at here; complete_blocks does that once the number of runs is known.
    if (run == 0 && scenario == prev_scenario + 1) {
      rt.blocks.push_back(0);
    } else if (scenario != prev_scenario || run != prev_run + 1) {
      const std::string expected =
          prev_scenario == 0 ? std::string("scenario 1 run 0")
                             : "scenario " + std::to_string(prev_scenario) + " run " +
                                   std::to_string(prev_run + 1) + " or scenario " +
                                   std::to_string(prev_scenario + 1) + " run 0";
      fail(where + ": scenario " + std::to_string(scenario) + " run " + std::to_string(run) +
           " where " + expected + " was expected");
    }
    // An infinite value is no more a result than NaN: both are left out of every count.
    for (double& v : row)
      if (std::isinf(v)) v = std::numeric_limits<double>::quiet_NaN();
    t.data.insert(t.data.end(), row.begin(), row.end());
    prev_scenario = scenario;
    prev_run = run;
    ++rt.blocks.back();
  }
  // From here on blocks[0] exists, which load_run uses without a further test.
  if (rt.blocks.empty()) fail("the table " + path + " holds no records");
  // This counts a last block that may be short. load_run later replaces it with the number of
  // scenarios that are whole in every table, and sets the number of runs.
  t.scenarios = prev_scenario;
  return rt;
}

// Scenario blocks of a table that hold all `runs` runs, from the first; a block that is not
// the last and differs, or a last one that is longer, is an inconsistent table. A last block
// that is shorter is a table cut short: said in `unfinished`.
int complete_blocks(const ReadTable& rt, int runs, std::vector<std::string>& unfinished) {
  const std::string& path = rt.table.file;
  const std::size_t n = rt.blocks.size();
  for (std::size_t k = 0; k < n; ++k) {
    const int got = rt.blocks[k];
    if (got == runs) continue;
    // With 500 runs expected, blocks of 500, 500 and 120 give 2 and a line in `unfinished`; a lone
    // block of 120 gives 0. Blocks of 500, 120 and 500 fail, since a table that merely stopped
    // early can be short only in its last block.
    if (k + 1 == n && got < runs) {
      unfinished.push_back(path + " is cut short: scenario " + std::to_string(k + 1) + " has " +
                           std::to_string(got) + " runs where scenario 1 has " + std::to_string(runs));
      return static_cast<int>(k);
    }
    fail(path + " is inconsistent: scenario " + std::to_string(k + 1) + " has " + std::to_string(got) +
         " runs where " + (k == 0 ? std::string("the other tables have ") : "scenario 1 has ") +
         std::to_string(runs));
  }
  return static_cast<int>(n);
}

// Number of scenarios the scenario file announces (its first record); 0 when it cannot be read.
int announced_scenarios(const std::string& path) {
  // The number serves only to notice scenarios that are absent. A result of 0 can never exceed the
  // scenarios read, so a file that cannot be opened adds no sign of a stopped run.
  std::ifstream in(path);
  if (!in) return 0;
  try {
    FreeReader rd(in, path);
    if (!rd.skip_comments()) return 0;
    int n = 0;
    rd.read() >> n;
    return n;
  } catch (const Fatal&) {
    return 0;
  }
}

// Which program wrote a console log, from its banner; "" when it does not say.
std::string console_program(const std::string& path) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.find("Version 3.00") != std::string::npos) return "new-hakecast 3.00";
    if (line.find("Version 2.01") != std::string::npos) return "hakecast 2.01";
  }
  return "";
}

}  // namespace

// The line must hold exactly these words in capitals: "FBAR AGES 3 TO 5" gives {3, 5}, and a
// further word on the line rules it out. The first such line wins; {0, 0} means that none was
// found.
std::array<int, 2> console_fbar_ages(const std::string& path) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string fbar, ages, to, rest;
    int a1 = 0, a2 = 0;
    if (words >> fbar >> ages >> a1 >> to >> a2 && fbar == "FBAR" && ages == "AGES" && to == "TO" &&
        !(words >> rest))
      return {a1, a2};
  }
  return {0, 0};
}

namespace {

// Returns whether the file ends inside a line (that line is not read).
bool read_bench(BoxData& box, const std::string& path) {
  bool cut = false;
  const std::streamsize length = complete_length(path, cut);
  PrefixFile buf(path, length);
  if (!buf.is_open()) fail("cannot open the benchmark table " + path);
  std::istream in(&buf);
  box.bench_file = path;
  TableReader rd(in, path);
  // A header that is itself cut leaves the box with no benchmark runs and reports the cut, so
  // load_run can list it with the other signs. A file without a header that is not cut stops at
  // once.
  if (!rd.skip_header()) {
    if (cut) return true;
    fail("the benchmark table " + path + " is empty");
  }
  std::array<double, kBenchFields> rec{};
  int run = 0;
  while (rd.next_benchmark(run, rec.data(), kBenchFields)) {
    const int expected = static_cast<int>(box.bench.size());
    if (run != expected)
      fail(path + ", line " + std::to_string(expected + 2) + ": run " + std::to_string(run) +
           " where run " + std::to_string(expected) + " was expected");
    box.bench.push_back(rec);
  }
  return cut;
}

}  // namespace

// Returns the first fatal error line with its place in the log, or "" when there is none. load_run
// takes a non-empty answer as a sign that the run stopped.
std::string console_error(const std::string& path) {
  std::ifstream in(path);
  // Opening a directory as a stream can succeed and then yield no lines, which would look like a
  // log without errors; so this is tested before the stream itself.
  if (fs::is_directory(path)) fail("the console log " + path + " is a directory");
  if (!in) fail("cannot open the console log " + path);
  int no = 0;
  for (std::string line; std::getline(in, line);) {
    ++no;
    // A blank line gives npos, which must be ruled out before `compare`, since that throws on a
    // position beyond the end of the line.
    const std::size_t a = line.find_first_not_of(' ');
    // The control-file prompt reports a name it cannot open and asks again: not fatal.
    if (a != std::string::npos && line.compare(a, 6, "ERROR:") == 0 &&
        line.compare(a, 24, "ERROR: The control file ") != 0) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      return path + ", line " + std::to_string(no) + ": " + line.substr(a);
    }
  }
  return "";
}

// Counts the values of the first record, so that read_class knows how many to ask for. A record of
// 450 values takes three lines: 200 after its two leading numbers, then 200, then 50. An empty
// file gives 0, which load_run refuses.
int record_width(const std::string& path) {
  std::ifstream in(path);
  if (!in) fail("cannot open the table " + path);
  std::string line;
  if (!std::getline(in, line)) return 0;
  std::vector<std::string> tok = split_blanks(line);
  if (tok.size() < 2 || !looks_integer(tok[0]) || !looks_integer(tok[1]))
    fail(path + ", line 1: a record must begin with its scenario and run numbers");
  int width = static_cast<int>(tok.size()) - 2;
  int last = width;
  // A record longer than one line goes on with lines of values only.
  while (last == kMaxPerLine && std::getline(in, line)) {
    tok = split_blanks(line);
    // A line that starts with an integer is the next record. This ends the count when a record
    // holds exactly 200 or 400 values; it relies on values being written with a decimal point or
    // exponent.
    if (tok.empty() || looks_integer(tok[0])) break;
    last = static_cast<int>(tok.size());
    width += last;
  }
  return width;
}

namespace {
// The control phase asks for the name on the console and may pause once for ENTER.
std::string control_answers(const std::string& control_path) {
  // Only the file name is answered, as the folder is handed to the context separately. A name that
  // holds an apostrophe goes in double quotes, so that the apostrophe does not end it. The first
  // line break ends the answer, the second serves the pause.
  const std::string name = fs::path(control_path).filename().string();
  const char quote = name.find('\'') == std::string::npos ? '\'' : '"';
  return quote + name + quote + "\n\n";
}
}  // namespace

// The console reads from answers_ and the context uses the console, so the members must be
// declared in this order: C++ initialises them by declaration, not by this list. The control phase
// runs inside the constructor, so an object exists only if the phase got through, and a Fatal
// passes to read_control_years.
ControlPhase::ControlPhase(const std::string& control_path)
    : answers_(control_answers(control_path)),
      console_(answers_, discarded_),
      ctx_(console_, fs::path(control_path).parent_path().string()) {
  control(ctx_);
}

// Runs the program's own control phase on the file and copies out what the report needs. A missing
// file is refused beforehand, because the phase would ask for another name and the prepared
// answers hold only one.
ControlYears read_control_years(const std::string& control_path) {
  const fs::path p(control_path);
  if (fs::is_directory(p)) fail("the control file " + control_path + " is a directory");
  if (!fs::is_regular_file(p)) fail("the control file " + control_path + " does not exist");
  const std::string name = p.filename().string();
  if (name.size() > 30)
    fail("the control file name " + name + " is longer than the 30 characters a run accepts");
  // Held by pointer so that it can be built inside the try block and still be used after it.
  std::unique_ptr<ControlPhase> phase;
  try {
    phase = std::make_unique<ControlPhase>(control_path);
  } catch (const Fatal& stop) {
    std::vector<std::string> lines{"ERROR: cannot take the years from the control file " +
                                   control_path + ":"};
    for (const auto& l : stop.lines()) lines.push_back("  " + l);
    throw Fatal(lines);
  }
  const RunContext& ctx = phase->ctx();
  ControlYears y;
  y.first_year = ctx.cntrl.year(YearSlot::kFirstCalendar);
  y.last_assessment = ctx.cntrl.year(YearSlot::kLastData);
  y.years = ctx.cntrl.year(YearSlot::kLast);
  y.n_box = ctx.cntrl.n_box;
  y.ci = ctx.cntrl.ci;
  y.gears = {ctx.cntrl.n_gears(1), ctx.cntrl.n_gears(2)};
  y.n_loops = ctx.cntrl.n_loops;
  // Boxes count from 1 in the control data and from 0 in these arrays.
  for (int b = 1; b <= 2; ++b) {
    y.first_age[static_cast<std::size_t>(b - 1)] = ctx.cntrl.age(1, b);
    y.plus_age[static_cast<std::size_t>(b - 1)] = ctx.cntrl.age(2, b);
  }
  y.recruitment_years = {ctx.cntrl.rec_year(1), ctx.cntrl.rec_year(2)};
  y.scenario_file = ctx.path(ctx.cntrl.q_file.name);
  // Both are year indices counted from 1, not calendar years. The last assessment year may equal
  // the last year but not pass it.
  if (y.years < 1 || y.last_assessment < 1 || y.last_assessment > y.years)
    fail("the control file " + control_path + " gives no usable assessment and projection years");
  return y;
}

// Tries the summaries of box 1, then those of box 2, and returns the year of the first one whose
// first record belongs to scenario 1. Files that are absent, have another heading or cannot be
// read are passed over. 0 means that no year was found, and `used_file` is then left as it was.
int first_year_from_summaries(const std::string& dir, std::string& used_file) {
  // The year-indexed summaries: the class tables but "Fcurr", then the relative ones.
  std::array<const char*, TableClass::kFapex + kRelativeSummaries.size()> codes{};
  for (int i = TableClass::kSsbio; i <= TableClass::kFapex; ++i)
    codes[static_cast<std::size_t>(i - 1)] = kTableCodes[static_cast<std::size_t>(i)];
  // The class codes fill positions 0 to kFapex - 1, so the relative ones start at kFapex.
  for (std::size_t i = 0; i < kRelativeSummaries.size(); ++i)
    codes[TableClass::kFapex + i] = kRelativeSummaries[i].code;
  for (int b = 1; b <= 2; ++b) {
    for (const char* code : codes) {
      const std::string path = join(dir, std::string(code) + "-" + std::to_string(b) + ".STA");
      std::ifstream in(path);
      if (!in) continue;
      try {
        FreeReader rd(in, path);
        std::string heading;
        rd.read() >> heading;
        if (heading != "SCENARIO") continue;
        int scenario = 0, year = 0;
        rd.read() >> scenario >> year;
        if (scenario != 1) continue;
        used_file = path;
        return year;
      } catch (const Fatal&) {
        continue;  // not a year table, or cut short: try the next one
      }
    }
  }
  return 0;
}

// A relative name is taken from the run directory, not from the current folder. An empty name
// stays empty, because load_run reads it as "no control file"; joined, it would become the
// directory.
std::string resolve_control(const std::string& dir, const std::string& control) {
  if (control.empty() || fs::path(control).is_absolute()) return control;
  return join(dir, control);
}

// Works in a fixed order: control file, signs of a stopped run, all tables, the scenarios and runs
// they share, summaries, then the remaining files. Two kinds of trouble are kept apart. What
// contradicts itself ends in `fail`, with or without --partial. What is merely cut short is
// gathered in `unfinished`, which stops the load at the next check unless --partial is given.
RunData load_run(const LoadOptions& opt) {
  RunData run;
  run.dir = opt.dir;
  std::error_code ec;
  const fs::path shown = fs::absolute(opt.dir, ec);
  run.shown_dir = ec ? opt.dir : shown.lexically_normal().string();
  // Normalising keeps a trailing slash, so "/runs/a/" loses it here; the root "/" is kept by the
  // size test.
  if (run.shown_dir.size() > 1 && run.shown_dir.back() == '/') run.shown_dir.pop_back();
  if (!fs::is_directory(opt.dir)) fail("the run directory " + opt.dir + " does not exist");

  ControlYears cy;
  const bool have_control = !opt.control.empty();
  const std::string control = resolve_control(opt.dir, opt.control);
  if (have_control) cy = read_control_years(control);
  if (have_control) {
    const fs::path shown_control = fs::absolute(control, ec);
    run.control_path = ec ? control : shown_control.lexically_normal().string();
  }
  std::vector<std::string> unfinished;
  const auto refuse = [&] {
    std::vector<std::string> lines{"ERROR: the run in " + run.shown_dir + " did not finish:"};
    for (const auto& u : unfinished) lines.push_back("  " + u);
    lines.push_back("Give --partial to report what it holds.");
    throw Fatal(lines);
  };

  // Signs that the run stopped, first: its tables are then expected to be cut anywhere.
  const std::string marker = join(opt.dir, "RUN-INCOMPLETE");
  if (fs::exists(marker)) {
    std::string cause;
    std::ifstream m(marker);
    for (std::string line; std::getline(m, line);)
      if (line.rfind("Cause:", 0) == 0) cause = line;
    unfinished.push_back("a RUN-INCOMPLETE file is in " + opt.dir + (cause.empty() ? "" : " (" + cause + ")"));
  }
  if (!opt.console.empty()) {
    const std::string e = console_error(opt.console);
    if (!e.empty()) unfinished.push_back("the console log reports an error: " + e);
    run.program = console_program(opt.console);
    const std::array<int, 2> ages = console_fbar_ages(opt.console);
    run.console_fbar_first = ages[0];
    run.console_fbar_last = ages[1];
  }
  // Checked before any table is opened, so a stopped run is reported as such and not as a fault in
  // whichever table was cut first.
  if (!unfinished.empty() && !opt.partial) refuse();

  // Boxes: the control file says how many; otherwise whichever have tables.
  int n_box = 0;
  if (have_control) {
    n_box = cy.n_box;
  } else {
    // The highest box with any table sets the count. If only box 2 has tables the count is 2, and
    // the loop below then reports the missing table of box 1.
    for (int b = 1; b <= 2; ++b) {
      for (const char* code : kClassCodes)
        if (fs::exists(join(opt.dir, table_name(code, b)))) n_box = b;
      if (fs::exists(join(opt.dir, table_name(kTableCodes[TableClass::kBench], b)))) n_box = b;
    }
    if (n_box == 0)
      fail("no per-run tables in " + opt.dir + " (" + table_name(kTableCodes[TableClass::kSsbio], 1) +
           " and the other .OUT tables of a finished run are missing)");
  }

  // Every table of every box, as far as it goes.
  std::vector<std::array<ReadTable, kAllClasses>> tables(static_cast<std::size_t>(n_box));
  // The advice tables are read when the run wrote them (--fbar): all four in every box.
  const bool advice = fs::exists(join(opt.dir, table_name(kAdviceCodes[0], 1)));
  // One file, the first advice table of box 1, decides for all boxes. Once it exists, any other
  // advice table that is absent is an error.
  const int n_class = advice ? kAllClasses : 8;
  for (int b = 1; b <= n_box; ++b) {
    BoxData box;
    box.box = b;
    box.has_advice = advice;
    for (int i = 0; i < n_class; ++i) {
      const std::string path = join(opt.dir, table_name(class_code(i), b));
      if (!fs::exists(path))
        fail("the table " + path + " of box " + std::to_string(b) + " is missing" +
             (i >= 8 ? " (the run wrote " + table_name(kAdviceCodes[0], 1) + ", so it was run with --fbar)" : ""));
      if (fs::is_directory(path)) fail("the table " + path + " is a directory");
      int width = record_width(path);
      if (width == 0) fail("the table " + path + " holds no records");
      if (have_control) {
        // The fleet table has one value per gear; the others have one per year.
        const int expected = i == kFcurr ? cy.gears[static_cast<std::size_t>(b - 1)] : cy.years;
        if (width != expected)
          fail(path + ": records hold " + std::to_string(width) + " values where the control file " +
               control + " gives " + std::to_string(expected));
      }
      ReadTable& rt = tables[static_cast<std::size_t>(b - 1)][static_cast<std::size_t>(i)];
      rt = read_class(path, width);
      if (rt.cut_line) unfinished.push_back(path + " ends inside a line");
    }
    const std::string bench = join(opt.dir, table_name(kTableCodes[TableClass::kBench], b));
    if (!fs::exists(bench))
      fail("the benchmark table " + bench + " of box " + std::to_string(b) + " is missing");
    if (read_bench(box, bench)) unfinished.push_back(bench + " ends inside a line");
    if (have_control) {
      box.first_age = cy.first_age[static_cast<std::size_t>(b - 1)];
      box.plus_age = cy.plus_age[static_cast<std::size_t>(b - 1)];
    }
    // Boxes are added in step with `tables`, so the same index means the same box in both.
    run.boxes.push_back(std::move(box));
  }

  // Runs per scenario: the first block of a table that went on to a second scenario is whole;
  // else the longest first block. Tables of a stopped run end at different records (each is
  // written through its own buffer), so each keeps its whole scenarios.
  int runs = 0;
  // With one table holding a single block of 300 and another holding 500 and then 20, `runs`
  // becomes 500: the second table reached scenario 2, so its first block is known to be whole.
  // Later tables no longer change it; they are compared with it below.
  bool settled = false;
  for (const auto& box_tables : tables)
    for (int i = 0; i < kFcurr; ++i) {
      const ReadTable& rt = box_tables[static_cast<std::size_t>(i)];
      if (rt.blocks.size() > 1 && !settled) {
        runs = rt.blocks[0];
        settled = true;
      } else if (!settled) {
        runs = std::max(runs, rt.blocks[0]);
      }
    }
  int common = -1;  // scenarios whole in every year table of every box
  // The fleet and benchmark tables are written in the first scenario only, so a stopped run
  // leaves their last records in the program's buffers: a partial report keeps the runs that
  // every table holds (the first ones of every scenario).
  int kept = runs;
  for (std::size_t bi = 0; bi < tables.size(); ++bi) {
    BoxData& box = run.boxes[bi];
    for (int i = 0; i < n_class; ++i) {
      ReadTable& rt = tables[bi][static_cast<std::size_t>(i)];
      if (i != kFcurr && rt.table.width != tables[bi][kSsbio].table.width)
        fail(rt.table.file + " holds " + std::to_string(rt.table.width) + " years where " +
             tables[bi][kSsbio].table.file + " holds " + std::to_string(tables[bi][kSsbio].table.width));
      if (i == kFcurr && rt.blocks.size() > 1)
        fail(rt.table.file + " holds " + std::to_string(rt.blocks.size()) +
             " scenarios; it should hold the first scenario only");
      const int whole = complete_blocks(rt, runs, unfinished);
      // The fleet table has a single scenario, so it limits the runs kept and not the scenarios.
      // Its count from complete_blocks is unused, but the call still records that the table is
      // short.
      if (i == kFcurr) {
        kept = std::min(kept, rt.blocks[0]);
      } else {
        common = common < 0 ? whole : std::min(common, whole);
      }
    }
    if (static_cast<int>(box.bench.size()) < runs) {
      unfinished.push_back(box.bench_file + " is cut short: " + std::to_string(box.bench.size()) +
                           " runs where the tables hold " + std::to_string(runs));
      kept = std::min(kept, static_cast<int>(box.bench.size()));
    } else if (static_cast<int>(box.bench.size()) > runs) {
      fail(box.bench_file + " holds " + std::to_string(box.bench.size()) + " runs where " +
           tables[bi][kSsbio].table.file + " holds " + std::to_string(runs));
    }
    if (have_control && runs > cy.n_loops)
      fail(tables[bi][kSsbio].table.file + " holds " + std::to_string(runs) +
           " runs per scenario where the control file " + control + " asks for " +
           std::to_string(cy.n_loops));
    if (bi > 0 && tables[bi][kSsbio].table.width != tables[0][kSsbio].table.width)
      fail(tables[bi][kSsbio].table.file + " holds " + std::to_string(tables[bi][kSsbio].table.width) +
           " years where the tables of box 1 hold " + std::to_string(tables[0][kSsbio].table.width));
  }
  int most = 0;
  for (const auto& box_tables : tables)
    for (int i = 0; i < kFcurr; ++i)
      most = std::max(most, static_cast<int>(box_tables[static_cast<std::size_t>(i)].blocks.size()));
  // When nothing is common, this line is left out, since the error below says so in its own words.
  if (common < most && common > 0)
    unfinished.push_back(std::to_string(common) + " scenarios are complete in every table, " +
                         std::to_string(most) + " begun");
  if (kept < runs && kept > 0)
    unfinished.push_back("runs " + std::to_string(kept) + " to " + std::to_string(runs - 1) +
                         " lack their benchmarks or fleet F: the report counts runs 0 to " +
                         std::to_string(kept - 1));
  if (!unfinished.empty() && !opt.partial) refuse();
  if (kept <= 0) common = 0;
  // Reached only when the run is whole or --partial was given; even then a report needs at least
  // one scenario and one run.
  if (common <= 0) {
    unfinished.insert(unfinished.begin(), "no scenario is complete in every table");
    std::vector<std::string> lines{"ERROR: the run in " + run.shown_dir + " has nothing to report:"};
    for (const auto& u : unfinished) lines.push_back("  " + u);
    throw Fatal(lines);
  }
  for (std::size_t bi = 0; bi < tables.size(); ++bi)
    for (int i = 0; i < n_class; ++i) {
      ClassTable& t = tables[bi][static_cast<std::size_t>(i)].table;
      // `kept` and `common` are minima over the tables, so each table holds at least this much and
      // the resize below only shortens.
      t.scenarios = i == kFcurr ? 1 : common;
      // The first `kept` runs of every scenario, moved together.
      const std::size_t w = static_cast<std::size_t>(t.width), from = static_cast<std::size_t>(runs) * w,
                        to = static_cast<std::size_t>(kept) * w;
      // With 500 runs, 480 kept and a width of 40, `from` is 20000 and `to` is 19200, so the
      // second scenario moves from 20000 to 19200. Scenarios are moved in rising order, each
      // towards the front, so none is overwritten before it has been moved. The first is already
      // in place.
      for (std::size_t sc = 1; sc < static_cast<std::size_t>(t.scenarios); ++sc)
        std::copy(t.data.begin() + static_cast<std::ptrdiff_t>(sc * from),
                  t.data.begin() + static_cast<std::ptrdiff_t>(sc * from + to),
                  t.data.begin() + static_cast<std::ptrdiff_t>(sc * to));
      t.runs = kept;
      t.data.resize(static_cast<std::size_t>(t.scenarios) * to);
      t.data.shrink_to_fit();
      run.boxes[bi].classes[static_cast<std::size_t>(i)] = std::move(t);
    }
  for (BoxData& box : run.boxes) box.bench.resize(static_cast<std::size_t>(kept));
  // Any box would do, as the widths were compared with those of box 1 above.
  run.years = run.boxes.front().years();

  // The summaries: missing, cut or short ones are signs of a run that stopped.
  std::vector<std::string> missing_sta;
  std::vector<std::string> codes = summary_codes();
  if (advice) codes.insert(codes.end(), kAdviceCodes.begin(), kAdviceCodes.end());
  for (BoxData& box : run.boxes)
    for (const std::string& code : codes) {
      const std::string name = code + "-" + std::to_string(box.box) + ".STA";
      const std::string path = join(opt.dir, name);
      if (!fs::exists(path)) {
        missing_sta.push_back(name);
        continue;
      }
      bool cut = false;
      // Only the flag is wanted here, not the length.
      complete_length(path, cut);
      if (cut) {
        unfinished.push_back(path + " ends inside a line");
        continue;
      }
      try {
        SummaryFile f = read_summary(path, code);
        const std::size_t expected =
            f.layout == SummaryLayout::Benchmark ? static_cast<std::size_t>(kBenchFields)
            : f.layout == SummaryLayout::Fleet
                ? static_cast<std::size_t>(box.fleets())
                : static_cast<std::size_t>(box.scenarios()) * static_cast<std::size_t>(run.years);
        // For a year table with 3 scenarios and 40 years at least 120 lines are needed. More is
        // accepted, because a partial report may have dropped scenarios that the summary still
        // holds. A short file is left out of the box's summaries.
        if (f.rows.size() < expected) {
          unfinished.push_back(path + " is cut short: " + std::to_string(f.rows.size()) + " of its " +
                               std::to_string(expected) + " lines");
          continue;
        }
        box.summaries.push_back(std::move(f));
      } catch (const Fatal& e) {
        // A summary that cannot be read stops the load, unless --partial was given: then it costs
        // only that summary and a note.
        if (!opt.partial) throw;
        run.notes.push_back(name + " is left out of summaries-" + std::to_string(box.box) +
                            ".csv: " + e.lines().front());
      }
    }
  // One line replaces a list of every name when not a single summary is there.
  if (missing_sta.size() == run.boxes.size() * codes.size())
    unfinished.push_back("no .STA summaries in " + opt.dir);
  else if (!missing_sta.empty()) {
    std::string list;
    for (const auto& n : missing_sta) list += (list.empty() ? "" : ", ") + n;
    unfinished.push_back("summaries missing: " + list);
  }
  if (have_control) {
    const int promised = announced_scenarios(cy.scenario_file);
    // scenarios() is by now the trimmed count, so this also catches a run that stopped exactly
    // between two scenarios, where every table looks whole.
    if (promised > run.boxes.front().scenarios())
      unfinished.push_back(std::to_string(run.boxes.front().scenarios()) + " of the " +
                           std::to_string(promised) + " scenarios of " + cy.scenario_file +
                           " are complete in every table");
  }
  if (!unfinished.empty() && !opt.partial) refuse();
  run.unfinished = unfinished;
  // Set from what was found, not from the option: --partial on a finished run still gives an
  // ordinary report.
  run.partial = !unfinished.empty();

  if (have_control) {
    // The first year is stored before the two calls of run.calendar below, which turn year indices
    // into calendar years.
    run.first_year = cy.first_year;
    run.first_year_known = true;
    run.last_assessment = cy.last_assessment;
    run.ci = cy.ci;
    run.ci_from_control = true;
    run.recruitment_first = run.calendar(cy.recruitment_years[0]);
    run.recruitment_last = run.calendar(cy.recruitment_years[1]);
  } else {
    std::string sta;
    const int y = first_year_from_summaries(opt.dir, sta);
    if (y != 0) {
      run.first_year = y;
      run.first_year_known = true;
      run.notes.push_back("First calendar year " + std::to_string(y) + " taken from " +
                          fs::path(sta).filename().string() + ".");
    } else {
      run.notes.push_back("No control file and no summary table (.STA): years are shown as year "
                          "indices 1.." + std::to_string(run.years) +
                          "; give --control FILE for calendar years.");
    }
    run.notes.push_back("Without the control file the assessment years cannot be told from the "
                        "projection years: every year is treated as a projection year; give "
                        "--control FILE to separate them.");
    run.notes.push_back("The confidence level is not stored in the tables: 80% is used; give "
                        "--control FILE for the run's own level.");
  }
  // In a partial run these files may stop early: then they are left out with a note.
  const auto extra = [&](const std::string& what, auto read) {
    // The result goes into the matching have_ flag, so an output is marked as present only if its
    // reader came to the end. In a run that is not partial the error is passed on.
    try {
      read();
      return true;
    } catch (const Fatal& e) {
      if (!run.partial) throw;
      run.notes.push_back(what + ": " + e.lines().front());
      return false;
    }
  };
  // The other files of the run, exported as they are.
  const std::string sr = join(opt.dir, "SR_PARMS.OUT");
  if (fs::exists(sr)) {
    run.have_sr_params = extra("sr-params.csv is not written", [&] {
      run.sr_params = read_sr_params(sr, static_cast<int>(run.boxes.size()));
    });
  } else {
    run.notes.push_back("No SR_PARMS.OUT in the run directory: sr-params.csv is not written.");
  }
  const std::string sel = join(opt.dir, "sel.OUT");
  if (!fs::exists(sel)) {
    run.notes.push_back("No sel.OUT in the run directory: selectivity.csv is not written.");
  } else if (!have_control) {
    run.notes.push_back("The ages of sel.OUT are in the control file: give --control FILE for "
                        "selectivity.csv.");
  } else {
    std::vector<SelShape> shapes;
    // One shape per box, in box order. The reader is also given the number of runs kept, not the
    // number the tables first held.
    for (const BoxData& box : run.boxes) shapes.push_back({box.fleets(), box.first_age, box.plus_age});
    run.have_selectivity = extra("selectivity.csv is not written", [&] {
      run.selectivity = read_selectivity(sel, shapes, run.boxes.front().classes[kSsbio].runs);
    });
  }

  return run;
}

}  // namespace hake::report
