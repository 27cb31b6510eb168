// Reads a finished run directory once, through the summary phase's table reader, and checks that
// every table has the shape the others imply before anything is written.
#include "report/run_data.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "control/control.hpp"
#include "state/context.hpp"
#include "summary/table_reader.hpp"
#include "support/console.hpp"
#include "support/fatal.hpp"
#include "support/free_reader.hpp"

namespace fs = std::filesystem;

namespace hake::report {

const std::array<const char*, 8> kClassCodes = {"SSBIO", "YIELD", "BIO_f", "BIO_t",
                                                "SSNUM", "RECRT", "Fapex", "Fcurr"};

namespace {

constexpr int kMaxPerLine = 200;

std::string join(const std::string& dir, const std::string& name) {
  return dir.empty() || dir == "." ? name : (fs::path(dir) / name).string();
}

std::string table_name(const std::string& code, int box) {
  return code + "-" + std::to_string(box) + ".OUT";
}

std::vector<std::string> split_blanks(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string t;
  while (in >> t) out.push_back(t);
  return out;
}

bool looks_integer(const std::string& t) {
  std::size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
  if (i >= t.size()) return false;
  for (; i < t.size(); ++i)
    if (t[i] < '0' || t[i] > '9') return false;
  return true;
}

[[noreturn]] void fail(const std::string& text) { throw Fatal({"ERROR: " + text}); }

// Reads a class table record by record and checks that records come as scenario blocks of
// runs 0, 1, ... in order, every block equally long.
ClassTable read_class(const std::string& path, int width) {
  std::ifstream in(path);
  if (!in) fail("cannot open the table " + path);
  ClassTable t;
  t.file = path;
  t.width = width;
  TableReader rd(in, path);
  std::vector<double> row(static_cast<std::size_t>(width));
  std::vector<int> blocks;  // records per scenario
  int scenario = 0, run = 0, prev_scenario = 0, prev_run = -1;
  while (rd.next(scenario, run, row.data(), width)) {
    const std::string where =
        path + ", record " + std::to_string(t.data.size() / static_cast<std::size_t>(width) + 1);
    if (run == 0 && scenario == prev_scenario + 1) {
      blocks.push_back(0);
    } else if (scenario != prev_scenario || run != prev_run + 1) {
      const std::string expected =
          prev_scenario == 0 ? std::string("scenario 1 run 0")
                             : "scenario " + std::to_string(prev_scenario) + " run " +
                                   std::to_string(prev_run + 1) + " or scenario " +
                                   std::to_string(prev_scenario + 1) + " run 0";
      fail(where + ": scenario " + std::to_string(scenario) + " run " + std::to_string(run) +
           " where " + expected + " was expected");
    }
    t.data.insert(t.data.end(), row.begin(), row.end());
    prev_scenario = scenario;
    prev_run = run;
    ++blocks.back();
  }
  if (blocks.empty()) fail("the table " + path + " holds no records");
  for (std::size_t k = 1; k < blocks.size(); ++k)
    if (blocks[k] != blocks[0])
      fail(path + (k + 1 == blocks.size() ? " is cut short" : " is inconsistent") + ": scenario " +
           std::to_string(k + 1) + " has " + std::to_string(blocks[k]) +
           " runs where scenario 1 has " + std::to_string(blocks[0]));
  t.runs = blocks[0];
  t.scenarios = prev_scenario;
  return t;
}

void read_bench(BoxData& box, const std::string& path) {
  std::ifstream in(path);
  if (!in) fail("cannot open the benchmark table " + path);
  box.bench_file = path;
  TableReader rd(in, path);
  if (!rd.skip_header()) fail("the benchmark table " + path + " is empty");
  std::array<double, kBenchFields> rec{};
  int run = 0;
  while (rd.next_benchmark(run, rec.data(), kBenchFields)) {
    const int expected = static_cast<int>(box.bench.size());
    if (run != expected)
      fail(path + ", line " + std::to_string(expected + 2) + ": run " + std::to_string(run) +
           " where run " + std::to_string(expected) + " was expected");
    box.bench.push_back(rec);
  }
}

}  // namespace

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
    if (tok.empty() || looks_integer(tok[0])) break;
    last = static_cast<int>(tok.size());
    width += last;
  }
  return width;
}

ControlYears read_control_years(const std::string& control_path) {
  const fs::path p(control_path);
  if (!fs::is_regular_file(p)) fail("the control file " + control_path + " does not exist");
  const std::string name = p.filename().string();
  if (name.size() > 30)
    fail("the control file name " + name + " is longer than the 30 characters a run accepts");
  // The control phase asks for the name on the console and may pause once for ENTER.
  const char quote = name.find('\'') == std::string::npos ? '\'' : '"';
  std::istringstream answers(quote + name + quote + "\n\n");
  std::ostringstream discarded;
  Console console(answers, discarded);
  RunContext ctx(console, p.parent_path().string());
  try {
    control(ctx);
  } catch (const Fatal& stop) {
    std::vector<std::string> lines{"ERROR: cannot take the years from the control file " +
                                   control_path + ":"};
    for (const auto& l : stop.lines()) lines.push_back("  " + l);
    throw Fatal(lines);
  }
  ControlYears y;
  y.first_year = ctx.cntrl.year(4);
  y.last_assessment = ctx.cntrl.year(2);
  y.years = ctx.cntrl.year(3);
  y.n_box = ctx.cntrl.n_box;
  y.ci = ctx.cntrl.ci;
  y.gears = {ctx.cntrl.n_gears(1), ctx.cntrl.n_gears(2)};
  if (y.years < 1 || y.last_assessment < 1 || y.last_assessment > y.years)
    fail("the control file " + control_path + " gives no usable assessment and projection years");
  return y;
}

int first_year_from_summaries(const std::string& dir, std::string& used_file) {
  static const char* const codes[] = {"SSBIO", "YIELD", "BIO_f",  "BIO_t",  "SSNUM",  "RECRT",
                                      "Fapex", "SSBMSY", "SSBF01", "SSBF20", "SSBF30", "SSBF40"};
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

RunData load_run(const LoadOptions& opt) {
  RunData run;
  run.dir = opt.dir;
  std::error_code ec;
  const fs::path shown = fs::absolute(opt.dir, ec);
  run.shown_dir = ec ? opt.dir : shown.lexically_normal().string();
  if (run.shown_dir.size() > 1 && run.shown_dir.back() == '/') run.shown_dir.pop_back();
  if (!fs::is_directory(opt.dir)) fail("the run directory " + opt.dir + " does not exist");

  ControlYears cy;
  const bool have_control = !opt.control.empty();
  if (have_control) cy = read_control_years(opt.control);

  // Boxes: the control file says how many; otherwise whichever have tables.
  int n_box = 0;
  if (have_control) {
    n_box = cy.n_box;
  } else {
    for (int b = 1; b <= 2; ++b) {
      for (const char* code : kClassCodes)
        if (fs::exists(join(opt.dir, table_name(code, b)))) n_box = b;
      if (fs::exists(join(opt.dir, table_name("BENCH", b)))) n_box = b;
    }
    if (n_box == 0)
      fail("no per-run tables in " + opt.dir + " (" + table_name("SSBIO", 1) +
           " and the other .OUT tables of a finished run are missing)");
  }

  for (int b = 1; b <= n_box; ++b) {
    BoxData box;
    box.box = b;
    for (int i = 0; i < 8; ++i) {
      const std::string path =
          join(opt.dir, table_name(kClassCodes[static_cast<std::size_t>(i)], b));
      if (!fs::exists(path)) fail("the table " + path + " of box " + std::to_string(b) + " is missing");
      int width = record_width(path);
      if (width == 0) fail("the table " + path + " holds no records");
      if (have_control) {
        const int expected = i == kFcurr ? cy.gears[static_cast<std::size_t>(b - 1)] : cy.years;
        if (width != expected)
          fail(path + ": records hold " + std::to_string(width) + " values where the control file " +
               opt.control + " gives " + std::to_string(expected));
      }
      box.classes[static_cast<std::size_t>(i)] = read_class(path, width);
    }
    const std::string bench = join(opt.dir, table_name("BENCH", b));
    if (!fs::exists(bench))
      fail("the benchmark table " + bench + " of box " + std::to_string(b) + " is missing");
    read_bench(box, bench);

    // Every table of the box must describe the same runs and years.
    const ClassTable& ref = box.classes[kSsbio];
    for (int i = 1; i < 8; ++i) {
      const ClassTable& t = box.classes[static_cast<std::size_t>(i)];
      if (i != kFcurr && t.width != ref.width)
        fail(t.file + " holds " + std::to_string(t.width) + " years where " + ref.file + " holds " +
             std::to_string(ref.width));
      if (i != kFcurr && t.scenarios != ref.scenarios)
        fail(t.file + " holds " + std::to_string(t.scenarios) + " scenarios where " + ref.file +
             " holds " + std::to_string(ref.scenarios) + " (a table cut short?)");
      if (i == kFcurr && t.scenarios != 1)
        fail(t.file + " holds " + std::to_string(t.scenarios) +
             " scenarios; it should hold the first scenario only");
      if (t.runs != ref.runs)
        fail(t.file + " holds " + std::to_string(t.runs) + " runs per scenario where " + ref.file +
             " holds " + std::to_string(ref.runs));
    }
    if (static_cast<int>(box.bench.size()) != ref.runs)
      fail(bench + " holds " + std::to_string(box.bench.size()) + " runs where " + ref.file +
           " holds " + std::to_string(ref.runs) + " (a table cut short?)");
    if (!run.boxes.empty() && ref.width != run.boxes.front().years())
      fail(ref.file + " holds " + std::to_string(ref.width) + " years where the tables of box 1 hold " +
           std::to_string(run.boxes.front().years()));
    run.boxes.push_back(std::move(box));
  }
  run.years = run.boxes.front().years();

  if (have_control) {
    run.first_year = cy.first_year;
    run.first_year_known = true;
    run.last_assessment = cy.last_assessment;
    run.ci = cy.ci;
    run.ci_from_control = true;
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
  return run;
}

}  // namespace hake::report
