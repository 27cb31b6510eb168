// hakecast-check on small run folders: a clean folder gives no finding; each broken folder gives
// the finding it must (file, line, severity), and where the program itself would stop, the
// program is run on the same folder to show that it does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "check/check.hpp"
#include "fixtures/control_file.hpp"
#include "fixtures/scratch_dir.hpp"

namespace {

using hake::check::Finding;
using hake::check::Report;
using hake::check::Severity;
using hake::testing::ScratchDir;
constexpr auto kProgram = ScratchDir::Use::kProgram;
using Files = std::map<std::string, std::string>;

// One box, two fleets, ages 1-3, data 2000-2002, projected to 2004, two bootstrap runs.
// Control-file lines: 1..18 one group each, 19..21 growth slots 0..2, 22..31 the ten files.
hake::testing::ControlFile mini_control() {
  // Lines the tables count on start here. A case changes a line by its number, so a setting that
  // adds or removes a control-file line would shift the expected numbers in kCases and kValueCases
  // too.
  hake::testing::ControlFile cf = hake::testing::ControlFile::plain("");
  cf.boots = 2;
  cf.seed = 1234;
  cf.yr_box = 1;
  cf.sex_type = 0;
  cf.y0 = 2000;
  cf.y1 = 2002;
  cf.y2 = 2004;
  cf.old1 = cf.old2 = 3;
  // The selectivity years leave 2000 as a data year before them. kValueCases rests on this gap: a
  // negative F in 2001 is said to reach the projection's F at age, one in 2000 to reach that
  // year's partial Fs and yield.
  cf.s1 = 2001;
  cf.s2 = 2002;
  cf.r1 = cf.b1 = 2000;
  cf.r2 = cf.b2 = 2002;
  // Both box entries are filled although the clean run has one box, so two_box_run can switch to
  // two boxes by setting n_box and the transfer file alone.
  for (std::size_t b = 0; b < 2; ++b) {
    cf.gears[b] = 2;
    cf.plus[b] = "3.0";
    // Age 1 with maturity 0 makes its spawning-stock weight unused, which one value case needs.
    // Not having 1 at every age also keeps a zero spawning-stock weight an error; with "1 1 1" the
    // checker takes it as folded maturity and gives a note.
    cf.maturity_text[b] = "0.0 0.5 1.0";
    cf.growth_text[b] = {"1 40 0.2 -0.5 1 1e-5 3 0 0", "1 40 0.2 -0.5 1 1e-5 3 6 0",
                         "1 40 0.2 -0.5 1 1e-5 3 6 0"};
  }
  return cf;
}

// Scenario lines: 1 count; 2, 3 catch limits; 4 end; 5, 6 F limits; 7 end.
const char* kScenario =
    "1\n1 1 99999 99999\n1 2 99999 99999\n0\n1 1 -999 -999\n1 2 0.1 0.1\n-1\n";

// Numbers by [year - 2000][age - 1]; F is by age and the same in every year, and M is one value.
// clean_run derives the catches from these, so changing them here keeps catch, numbers and F
// consistent, while the M written in m.txt is a separate literal that has to be changed along with
// kM.
const double kN[3][3] = {{1000, 600, 300}, {1100, 650, 330}, {900, 700, 360}};
const double kF[3] = {0.2, 0.4, 0.5};
const double kM = 0.2;

// Four decimals keep the rounding of the written catches far below the 10% difference at which the
// checker's comparison with the catch equation speaks up.
std::string fmt(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

// A clean run: catches follow the catch equation, half to each fleet.
Files clean_run() {
  // The keys are file names within the run folder and the values their whole text. Nothing touches
  // the disk until a test hands the map to ScratchDir::write, so a case can still change, add or
  // erase files.
  Files f;
  f["mini.ctl"] = mini_control().text();
  f["proj.scn"] = kScenario;
  std::string naa, faa, waa, caa, dis;
  // Abundance and F records are box, year, then ages 1 to 3, for example "1 2000 1000.0000
  // 600.0000 300.0000". Line n holds year 1999 + n, which is how the cases pick the year they
  // break.
  for (int y = 0; y < 3; ++y) {
    const std::string yr = std::to_string(2000 + y);
    naa += "1 " + yr;
    faa += "1 " + yr;
    for (int a = 0; a < 3; ++a) {
      naa += " " + fmt(kN[y][a]);
      faa += " " + fmt(kF[a]);
    }
    naa += "\n";
    faa += "\n";
  }
  for (int g = 0; g <= 2; ++g)
    for (int y = 0; y < 3; ++y) waa += "1 " + std::to_string(g) + " " + std::to_string(2000 + y) + " 0.1 0.3 0.6\n";
  for (int g = 1; g <= 2; ++g)
    for (int y = 0; y < 3; ++y) {
      caa += "1 " + std::to_string(g) + " " + std::to_string(2000 + y);
      for (int a = 0; a < 3; ++a) {
        const double z = kF[a] + kM;
        // Half of N F/Z (1 - e^-Z). For age 1 in 2000: Z = 0.4, so 0.5 x 1000 x 0.5 x 0.3297 =
        // 82.42 for each fleet. Over both fleets the catch of 2002 weighs about 148 x 0.1 + 211 x
        // 0.3 + 129 x 0.6 = 156, or 0.156 thousand. The catch-limit cases lean on that: 5 is more
        // than 10 times as much, 0.0005 less than a hundredth.
        caa += " " + fmt(0.5 * kN[y][a] * kF[a] / z * (1 - std::exp(-z)));
      }
      caa += "\n";
      dis += "1 " + std::to_string(g) + " " + std::to_string(2000 + y) + " 0 0 0\n";
    }
  f["naa.txt"] = naa;
  f["faa.txt"] = faa;
  f["waa.txt"] = waa;
  f["caa.txt"] = caa;
  f["discard.txt"] = dis;
  // Natural mortality has no year: box, then one value per age. The selectivity modifiers below
  // add the fleet after the box.
  f["m.txt"] = "1 0.2 0.2 0.2\n";
  f["selmod.txt"] = "1 1 1 1 1\n1 2 1 1 1\n";
  // The second field is 0 here. The case that sets it to 1 and leaves a single recruitment year
  // expects the error that a fit needs at least two.
  f["sr.txt"] = "1 0 500 0 0.3 0.2 0.1\n";
  return f;
}

// The clean run with a second area of the same make-up, exchanging fish (transfer file t.txt).
// The box-2 block takes control-file lines 22..27, so the ten files are at lines 28..37.
Files two_box_run() {
  Files f = clean_run();
  // Built afresh from mini_control, because the clean run holds the control file as text already;
  // the new text then replaces it under the same key.
  hake::testing::ControlFile cf = mini_control();
  cf.n_box = 2;
  cf.files[8] = "t.txt";
  cf.kinds[8] = 0;
  f["mini.ctl"] = cf.text();
  std::string l;
  // Box 2 is a copy of the box 1 records, appended after them so that the files stay ordered by
  // box. The scenario file is not in this list: its limits go on naming box 1 alone, and
  // TwoAreasHaveNoFinding expects no finding from that.
  for (const char* name : {"naa.txt", "faa.txt", "waa.txt", "caa.txt", "discard.txt", "m.txt",
                           "selmod.txt", "sr.txt"}) {
    // The stream takes its own copy of the text, so appending to the same map entry after the loop
    // is harmless. Swapping the box number works because it is the single first character of the
    // record: "1 2000 ..." becomes "2 2000 ...". An empty line would make substr(1) throw.
    std::istringstream box1(f[name]);
    std::string box2;
    while (std::getline(box1, l)) box2 += "2" + l.substr(1) + "\n";
    f[name] += box2;
  }
  f["t.txt"] = "1 0.1 0.1 0.1\n2 0.1 0.1 0.1\n";
  return f;
}

// Replaces line `n` (1-based) of a text.
std::string set_line(const std::string& text, int n, const std::string& line) {
  // A number past the last line leaves the text as it was, so a case with a wrong line number
  // would quietly test the clean run. The result ends each line with a newline, whether or not the
  // input's last line had one.
  std::istringstream in(text);
  std::string out, l;
  for (int i = 1; std::getline(in, l); ++i) out += (i == n ? line : l) + "\n";
  return out;
}
std::string drop_line(const std::string& text, int n) {
  std::istringstream in(text);
  std::string out, l;
  for (int i = 1; std::getline(in, l); ++i)
    if (i != n) out += l + "\n";
  return out;
}

// Little-endian single-precision records of the abundance, as a binary results file.
std::string binary_abundance(int records) {
  // Within a record the year runs fastest and the age slowest, the other way round from the text
  // file's rows. A record is 3 x 3 floats, 36 bytes, and the value for record r, age a, year y
  // (all from 0) starts at byte 4 (9r + 3a + y). With two bootstrap runs, two records are too few
  // and three are enough.
  std::string bytes;
  for (int r = 0; r < records; ++r)
    for (int a = 0; a < 3; ++a)
      for (int y = 0; y < 3; ++y) {
        const float v = static_cast<float>(kN[y][a]);
        char b[4];
        std::memcpy(b, &v, 4);
        bytes.append(b, 4);
      }
  return bytes;
}

// Gives the path of the control file, which is what check_run takes; the checker finds the other
// input files through it.
std::string run_folder(const ScratchDir& s) { return (s.dir() / "mini.ctl").string(); }

// One broken folder: `change` edits the clean files in memory, and the remaining members describe
// a finding that must come out of it. Further findings are allowed, as long as the exit status
// still fits the severity.
struct Case {
  const char* name;
  std::function<void(Files&)> change;
  const char* file;  // expected finding: file name within the folder
  int line;          // 0 = no line
  Severity severity;
  const char* text;        // part of the message
  // True makes the test also run the program and look for its ERROR line. False makes no claim
  // about what the program does.
  bool program_refuses;    // new-hakecast stops with an ERROR line on the same folder
};

const Case kCases[] = {
    {"missing_input_file", [](Files& f) { f.erase("naa.txt"); }, "mini.ctl", 23, Severity::Error,
     "cannot be opened", true},
    {"abundance_out_of_sequence",
     [](Files& f) { f["naa.txt"] = set_line(f["naa.txt"], 2, "1 2011 1100 650 330"); }, "naa.txt", 2,
     Severity::Error, "Inputs in abundance file out of proper sequence", true},
    {"value_not_a_number", [](Files& f) { f["faa.txt"] = set_line(f["faa.txt"], 3, "1 2002 0.2 x 0.5"); },
     "faa.txt", 3, Severity::Error, "'x' is not a number", true},
    {"catch_file_short", [](Files& f) { f["caa.txt"] = drop_line(f["caa.txt"], 6); }, "caa.txt", 5,
     Severity::Error, "end of file", true},
    {"three_boxes", [](Files& f) { f["mini.ctl"] = set_line(f["mini.ctl"], 2, "3"); }, "mini.ctl", 2,
     Severity::Error, "inappropriate number of areas/stocks/sexes", true},
    {"selectivity_years_before_data",
     [](Files& f) { f["mini.ctl"] = set_line(f["mini.ctl"], 13, "1990 2002"); }, "mini.ctl", 13,
     Severity::Error, "precedes first year in data", true},
    {"recruitment_years_outside_data",
     [](Files& f) { f["mini.ctl"] = set_line(f["mini.ctl"], 14, "2000 2005 2000 2002"); }, "mini.ctl",
     14, Severity::Error, "Years specified for recruitment computations outside range", true},
    {"control_file_ends_early", [](Files& f) { f["mini.ctl"] = drop_line(f["mini.ctl"], 31); },
     "mini.ctl", 30, Severity::Error, "End of file reached", true},
    {"weights_refused_in_binary_form",
     [](Files& f) { f["mini.ctl"] = set_line(f["mini.ctl"], 25, "1 waa.txt"); }, "mini.ctl", 25,
     Severity::Error, "Weights at age may only be provided through an ASC-ii file", true},
    {"binary_file_with_too_few_records",
     [](Files& f) {
       // The leading 1 switches the entry to binary form. naa.txt stays in the folder but is no
       // longer named; the finding must be about naa.bin and has no line, since binary files have
       // none.
       f["mini.ctl"] = set_line(f["mini.ctl"], 23, "1 naa.bin");
       f["naa.bin"] = binary_abundance(2);
     },
     "naa.bin", 0, Severity::Error, "holds 2 records of 36 bytes", true},
    {"weight_type_unusual", [](Files& f) { f["mini.ctl"] = set_line(f["mini.ctl"], 10, "7"); },
     "mini.ctl", 10, Severity::Warning, "weight type 7 is unusual; the program takes it as 2", false},
    {"error_type_unusual", [](Files& f) { f["mini.ctl"] = set_line(f["mini.ctl"], 15, "5"); },
     "mini.ctl", 15, Severity::Warning, "recruitment error type 5 is unusual", false},
    {"model_type_unusual",
     [](Files& f) {
       f = two_box_run();
       f["mini.ctl"] = set_line(f["mini.ctl"], 1, "7");
     },
     "mini.ctl", 1, Severity::Warning, "model type 7 is unusual; the program takes it as overlap",
     false},
    {"used_growth_curve_of_no_type",
     [](Files& f) { f["mini.ctl"] = set_line(f["mini.ctl"], 20, "8 40 0.2 -0.5 1 1e-5 3 6 0"); },
     "mini.ctl", 20, Severity::Error, "Growth curve type of box 1, weight slot 1 is 8", true},
    {"plus_group_lighter", [](Files& f) { f["waa.txt"] = set_line(f["waa.txt"], 9, "1 2 2002 0.1 0.3 0.2"); },
     "waa.txt", 9, Severity::Warning, "plus-group weight 0.2 at age 3", false},
    {"zero_natural_mortality", [](Files& f) { f["m.txt"] = "1 0.2 0 0.2\n"; }, "m.txt", 1,
     Severity::Warning, "natural mortality 0 at age 2", false},
    {"transfer_file_missing",
     [](Files& f) {
       f = two_box_run();
       f.erase("t.txt");
     },
     "mini.ctl", 36, Severity::Error, "the transfer coefficient file", true},
    {"catch_against_catch_equation",
     [](Files& f) { f["caa.txt"] = set_line(f["caa.txt"], 2, "1 1 2001 500 500 500"); }, "caa.txt", 2,
     Severity::Warning, "differs from the catch equation", false},
    {"fleet_without_catch_in_selectivity_years",
     [](Files& f) {
       // Both selectivity years of fleet 2 must be emptied; its catch in 2000 stays and does not
       // count. The finding is placed at the first of the two records. This also halves the total
       // catch of those years, so a catch-equation warning may come along, which the test accepts.
       f["caa.txt"] = set_line(f["caa.txt"], 5, "1 2 2001 0 0 0");
       f["caa.txt"] = set_line(f["caa.txt"], 6, "1 2 2002 0 0 0");
     },
     "caa.txt", 5, Severity::Warning, "fleet 2 of box 1 has no catch in the selectivity years", false},
    {"fit_from_one_recruitment_year",
     [](Files& f) {
       f["mini.ctl"] = set_line(f["mini.ctl"], 14, "2001 2001 2000 2002");
       f["sr.txt"] = "1 1 500 100 0.3 0.2 0.1\n";
     },
     "mini.ctl", 14, Severity::Error, "a fit needs at least two", false},
    {"scenario_record_one_value_short",
     [](Files& f) { f["proj.scn"] = set_line(kScenario, 2, "1 1 99999"); }, "proj.scn", 2,
     Severity::Error, "takes the rest from line 3", false},
    {"scenario_record_one_value_too_many",
     [](Files& f) { f["proj.scn"] = set_line(kScenario, 6, "1 2 0.1 0.1 0.1"); }, "proj.scn", 6,
     Severity::Warning, "the extra values are ignored", false},
    {"scenario_record_short_before_terminator",
     [](Files& f) { f["proj.scn"] = set_line(drop_line(kScenario, 3), 2, "1 1 99999"); }, "proj.scn", 6,
     Severity::Error, "check the record at line 2", true},
    {"scenario_record_given_twice",
     [](Files& f) { f["proj.scn"] = set_line(kScenario, 3, "1 1 5 5"); }, "proj.scn", 3,
     Severity::Warning, "a second record for box 1, fleet 1, scenario 1", false},
    {"scenario_count_above_blocks", [](Files& f) { f["proj.scn"] = set_line(kScenario, 1, "2"); },
     "proj.scn", 7, Severity::Error, "ends inside the catch-limit block of scenario 2", true},
    {"scenario_blocks_beyond_count",
     [](Files& f) { f["proj.scn"] = std::string(kScenario) + "1 1 5 5\n0\n1 1 0.3 0.3\n-1\n"; },
     "proj.scn", 8, Severity::Warning, "what follows is not read", false},
    {"scenario_box_out_of_range", [](Files& f) { f["proj.scn"] = set_line(kScenario, 3, "2 1 99999 99999"); },
     "proj.scn", 3, Severity::Error, "box 2 is not 1..1", true},
    {"scenario_fleet_out_of_range", [](Files& f) { f["proj.scn"] = set_line(kScenario, 6, "1 3 0.1 0.1"); },
     "proj.scn", 6, Severity::Error, "fleet 3 of box 1 is not 1..2", true},
    {"f_limit_without_catch_limit", [](Files& f) { f["proj.scn"] = drop_line(kScenario, 3); }, "proj.scn",
     5, Severity::Warning, "has an F limit but no catch-limit record", false},
    {"catch_limit_without_f_limit", [](Files& f) { f["proj.scn"] = drop_line(kScenario, 6); }, "proj.scn",
     3, Severity::Warning, "has a catch limit but no F-limit record", false},
    {"negative_f_that_is_no_code", [](Files& f) { f["proj.scn"] = set_line(kScenario, 5, "1 1 0.2 -0.5"); },
     "proj.scn", 5, Severity::Error, "is negative and not a benchmark code", false},
    // The largest yield of the box in the data years is about 0.1 thousand of the yield unit.
    {"catch_limit_in_tonnes", [](Files& f) { f["proj.scn"] = set_line(kScenario, 2, "1 1 5 99999"); },
     "proj.scn", 2, Severity::Warning, "catch limit 5 in 2003 (box 1, fleet 1, scenario 1) is more than 10 times the largest yield of box 1", false},
    {"catch_limit_far_below_yields",
     [](Files& f) { f["proj.scn"] = set_line(kScenario, 3, "1 2 99999 0.0005"); }, "proj.scn", 3,
     Severity::Warning, "catch limit 0.0005 in 2004 (box 1, fleet 2, scenario 1) is less than a hundredth of", false},
    {"benchmark_code_on_second_fleet",
     [](Files& f) { f["proj.scn"] = set_line(kScenario, 6, "1 2 0.1 -2"); }, "proj.scn", 6,
     Severity::Error, "CANNOT APPLY AGGREGATE BENCHMARKS TO MULTIFLEET PROJECTIONS", true},
};

// All findings as text, one per line, for failure messages: a failed case then shows what the
// checker said instead of what was wanted.
std::string describe(const Report& r) {
  std::string s;
  for (const Finding& f : r.findings) s += "  " + hake::check::format(f) + "\n";
  return s;
}

class BrokenRun : public ::testing::TestWithParam<Case> {};

// Breaks the clean run, checks it, and only then runs the program in the same folder, so the
// checker sees the input files before the program has written anything beside them.
TEST_P(BrokenRun, GivesItsFinding) {
  const Case& k = GetParam();
  Files files = clean_run();
  k.change(files);
  ScratchDir s("check", kProgram);
  s.write(files);
  const Report r = hake::check::check_run(run_folder(s));
  // The checker reports files by their full path below the control file's folder, so the expected
  // name is joined to the scratch folder before comparing.
  const std::string want_file = (s.dir() / k.file).string();
  bool found = false;
  // File, line, severity and text must match in one and the same finding; matches spread over
  // several findings do not count.
  for (const Finding& f : r.findings)
    if (f.file == want_file && f.line == k.line && f.severity == k.severity &&
        f.message.find(k.text) != std::string::npos)
      found = true;
  EXPECT_TRUE(found) << "wanted " << k.file << ":" << k.line << " '" << k.text << "', got\n"
                     << describe(r);
  // Tighter than the search above: a case expecting a warning also fails when any error turns up,
  // because an error makes the status 1.
  EXPECT_EQ(r.exit_status(), k.severity == Severity::Error ? 1 : 0) << describe(r);
  if (k.program_refuses) {
    // The program is judged by its printed ERROR line, not by its exit status.
    const auto run = s.run(HAKE_NEW_EXE, "mini.ctl\n", 120);
    EXPECT_NE(run.out.find(" ERROR"), std::string::npos) << "the program ran on:\n" << run.out;
  }
}

// Googletest builds the test name from this string and accepts letters, digits and underscores,
// with no two alike. New entries in the table need names of that form.
INSTANTIATE_TEST_SUITE_P(Table, BrokenRun, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- values no input can hold ----

// The findings of a report as the user reads them, with the scratch folder left out.
std::vector<std::string> lines_of(const Report& r, const ScratchDir& s, Severity only) {
  // The scratch folder differs from run to run, so its path is cut off where a line starts with
  // it; rfind with position 0 tests just the start. What is left, such as "naa.txt:3: error: ...",
  // can be compared with fixed text. The order of the findings is kept.
  const std::string dir = s.dir().string() + "/";
  std::vector<std::string> out;
  for (const Finding& f : r.findings) {
    if (f.severity != only) continue;
    std::string line = hake::check::format(f);
    if (line.rfind(dir, 0) == 0) line.erase(0, dir.size());
    out.push_back(line);
  }
  return out;
}

// Stricter than Case: the complete list of error lines is compared word for word, so a reworded
// message or an extra error fails the case.
struct ValueCase {
  const char* name;
  std::function<void(Files&)> change;
  std::vector<std::string> errors;  // every error line, in order; none when the value is not used
};

// The same kind of value gets a different explanation by where it stands: a negative abundance in
// 2002, the last data year, is what the projection starts from, while earlier years feed the
// spawning stock and biomass. For discards the message gives the landed share, 1 minus the
// fraction: 1.5 lands -0.5 and -0.25 lands 1.25.
const ValueCase kValueCases[] = {
    {"abundance_negative_in_last_year",
     [](Files& f) { f["naa.txt"] = set_line(f["naa.txt"], 3, "1 2002 900 -1 360"); },
     {"naa.txt:3: error: abundance -1 at age 2 (box 1, year 2002) is negative; the program "
      "projects from it as read"}},
    {"abundance_negative_in_earlier_years",
     [](Files& f) {
       f["naa.txt"] = set_line(f["naa.txt"], 1, "1 2000 -5 600 -1");
       f["naa.txt"] = set_line(f["naa.txt"], 2, "1 2001 1100 650 -2");
     },
     {"naa.txt:1: error: abundance -5 at age 1 (box 1, year 2000) is negative; the program takes "
      "it as read into that year's spawning stock and biomass (2 more such values in this file)"}},
    {"f_negative_in_selectivity_year",
     [](Files& f) { f["faa.txt"] = set_line(f["faa.txt"], 2, "1 2001 0.2 -0.5 0.5"); },
     {"faa.txt:2: error: F -0.5 at age 2 (box 1, year 2001) is negative; the program takes it as "
      "read, and the projection's F at age comes from it"}},
    {"f_negative_before_selectivity_years",
     [](Files& f) { f["faa.txt"] = set_line(f["faa.txt"], 1, "1 2000 0.2 0.4 -0.5"); },
     {"faa.txt:1: error: F -0.5 at age 3 (box 1, year 2000) is negative; the program takes it as "
      "read into that year's partial Fs and yield"}},
    {"catch_negative",
     [](Files& f) { f["caa.txt"] = set_line(f["caa.txt"], 5, "1 2 2001 -1 50 50"); },
     {"caa.txt:5: error: catch -1 at age 1 (box 1, fleet 2, year 2001) is negative; the program "
      "reads it as 0.1, as it reads a zero catch"}},
    {"natural_mortality_negative", [](Files& f) { f["m.txt"] = "1 0.2 0.2 -0.1\n"; },
     {"m.txt:1: error: natural mortality -0.1 at age 3 (box 1) is negative; the program takes it "
      "as read, and natural deaths then add fish"}},
    {"weight_negative_of_a_fleet",
     [](Files& f) { f["waa.txt"] = set_line(f["waa.txt"], 5, "1 1 2001 0.1 -0.3 0.6"); },
     {"waa.txt:5: error: weight -0.3 at age 2 (box 1, fleet 1, year 2001) is negative; the "
      "program takes it as read into the fleet's yield"}},
    {"weight_zero_of_a_fleet",
     [](Files& f) { f["waa.txt"] = set_line(f["waa.txt"], 9, "1 2 2002 0 0.3 0.6"); },
     {"waa.txt:9: error: weight 0 at age 1 (box 1, fleet 2, year 2002) is not above 0; the "
      "program takes it as read into the fleet's yield"}},
    {"weight_zero_of_spawners",
     [](Files& f) { f["waa.txt"] = set_line(f["waa.txt"], 2, "1 0 2001 0.1 0 0.6"); },
     {"waa.txt:2: error: weight 0 at age 2 (box 1, fleet 0, year 2001) is not above 0; the "
      "program takes it as read into the spawning stock"}},
    // Age 1 has a maturity of 0: its spawning-stock weight is not used.
    {"weight_unused_of_an_age_that_does_not_spawn",
     [](Files& f) { f["waa.txt"] = set_line(f["waa.txt"], 2, "1 0 2001 -1 0.3 0.6"); }, {}},
    {"maturity_above_one", [](Files& f) { f["mini.ctl"] = set_line(f["mini.ctl"], 18, "0.0 0.5 7"); },
     {"mini.ctl:18: error: maturity 7 at age 3 (box 1) is outside 0-1; the program takes it as "
      "read into the spawning stock"}},
    {"maturity_negative", [](Files& f) { f["mini.ctl"] = set_line(f["mini.ctl"], 18, "-0.1 0.5 1"); },
     {"mini.ctl:18: error: maturity -0.1 at age 1 (box 1) is outside 0-1; the program takes it as "
      "read into the spawning stock"}},
    {"discard_fraction_above_one",
     [](Files& f) { f["discard.txt"] = set_line(f["discard.txt"], 4, "1 2 2000 0 1.5 0"); },
     {"discard.txt:4: error: discard fraction 1.5 at age 2 (box 1, fleet 2, year 2000) is outside "
      "0-1; the program takes it as read: the fleet lands -0.5 of its catch"}},
    {"discard_fraction_negative",
     [](Files& f) { f["discard.txt"] = set_line(f["discard.txt"], 1, "1 1 2000 0 0 -0.25"); },
     {"discard.txt:1: error: discard fraction -0.25 at age 3 (box 1, fleet 1, year 2000) is "
      "outside 0-1; the program takes it as read: the fleet lands 1.25 of its catch"}},
    {"transfer_coefficient_above_one",
     [](Files& f) {
       f = two_box_run();
       f["t.txt"] = "1 0.1 0.1 0.1\n2 0.1 1.5 0.1\n";
     },
     {"t.txt:2: error: transfer coefficient 1.5 at age 2 (box 2) is outside 0-1; the program "
      "takes it as read as the share of the fish that move"}},
    // Each file and quantity gives its own error, in the order the checker reads them.
    {"several_files",
     [](Files& f) {
       f["mini.ctl"] = set_line(f["mini.ctl"], 18, "0.0 1.5 1");
       f["faa.txt"] = set_line(f["faa.txt"], 3, "1 2002 -0.1 0.4 0.5");
       f["caa.txt"] = set_line(f["caa.txt"], 1, "1 1 2000 5 -5 5");
     },
     {"mini.ctl:18: error: maturity 1.5 at age 2 (box 1) is outside 0-1; the program takes it as "
      "read into the spawning stock",
      "faa.txt:3: error: F -0.1 at age 1 (box 1, year 2002) is negative; the program takes it as "
      "read, and the projection's F at age comes from it",
      "caa.txt:1: error: catch -5 at age 2 (box 1, fleet 1, year 2000) is negative; the program "
      "reads it as 0.1, as it reads a zero catch"}},
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ValueCase. Without it a failing case would be printed as raw bytes rather than by its name.
void PrintTo(const ValueCase& k, std::ostream* os) { *os << k.name; }

class ImpossibleValue : public ::testing::TestWithParam<ValueCase> {};

// The error names the file, line, cell and value; the program itself takes the value and runs.
TEST_P(ImpossibleValue, IsAnErrorSayingWhatTheProgramDoes) {
  const ValueCase& k = GetParam();
  Files files = clean_run();
  k.change(files);
  ScratchDir s("check", kProgram);
  s.write(files);
  const Report r = hake::check::check_run(run_folder(s));
  // Comparing whole lists catches missing, extra and reordered errors at once; an empty list means
  // the value must not be called an error.
  EXPECT_EQ(lines_of(r, s, Severity::Error), k.errors) << describe(r);
  EXPECT_EQ(r.exit_status(), k.errors.empty() ? 0 : 1);
  // A value that is not used must leave no trace at all, not even a warning or a note.
  if (k.errors.empty()) {
    EXPECT_TRUE(r.findings.empty()) << describe(r);
  }
  // Run for the error cases as well: the messages say that the program takes the value as read,
  // and that would be untrue if it stopped with an error of its own.
  const auto run = s.run(HAKE_NEW_EXE, "mini.ctl\n", 120);
  EXPECT_EQ(run.out.find("ERROR"), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Table, ImpossibleValue, ::testing::ValuesIn(kValueCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Run r reads record r of a binary results file: a value of a bootstrap run's record is checked
// too. Binary files have no lines; the error names the record and the cell.
TEST(ImpossibleValues, InABinaryFileNamesTheRecordAndCell) {
  Files f = clean_run();
  f["mini.ctl"] = set_line(f["mini.ctl"], 23, "1 naa.bin");
  // Three records, so that the count of records is right for two bootstrap runs and the negative
  // value is the sole error.
  std::string bytes = binary_abundance(3);
  const float minus_one = -1.0f;
  std::memcpy(&bytes[4 * (9 + 3 * 2 + 1)], &minus_one, 4);  // record 2: age 3, year 2001
  f["naa.bin"] = bytes;
  ScratchDir s("check", kProgram);
  s.write(f);
  const Report r = hake::check::check_run(run_folder(s));
  EXPECT_EQ(lines_of(r, s, Severity::Error),
            std::vector<std::string>{"naa.bin: error: abundance -1 at age 3 (record 2, box 1, year "
                                     "2001) is negative; the program takes it as read into that "
                                     "year's spawning stock and biomass"})
      << describe(r);
}

// A negative F leaves its cell out of the catch-equation comparison, and the comparison says so.
TEST(ImpossibleValues, CatchEquationSaysWhatItLeftOut) {
  Files f = clean_run();
  // Fleet 1 alone now exceeds the equation in all three ages of 2001: at age 1 it gives about 181
  // for both fleets together. Of the 3 x 3 cells, the one with the negative F (age 2 in 2000) is
  // left out, which makes 3 of 8.
  f["caa.txt"] = set_line(f["caa.txt"], 2, "1 1 2001 500 500 500");
  f["faa.txt"] = set_line(f["faa.txt"], 1, "1 2000 0.2 -0.5 0.5");
  ScratchDir s("check", kProgram);
  s.write(f);
  const Report r = hake::check::check_run(run_folder(s));
  const std::vector<std::string> warnings = lines_of(r, s, Severity::Warning);
  // An ASSERT, because the checks below index the first warning and must not run on an empty list.
  ASSERT_EQ(warnings.size(), 1u) << describe(r);
  EXPECT_NE(warnings[0].find("in 3 of 8 cells"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("(left out: 1 cell with a negative number, F or M, reported above)"),
            std::string::npos)
      << warnings[0];
}

// The baseline of both tables: they are meaningful because the unchanged folder gives no finding
// here. The output file shows that the program got as far as writing results, which the absence of
// an ERROR line alone would not.
TEST(CleanRun, HasNoFindingAndRunsToTheEnd) {
  ScratchDir s("check", kProgram);
  s.write(clean_run());
  const Report r = hake::check::check_run(run_folder(s));
  EXPECT_TRUE(r.findings.empty()) << describe(r);
  EXPECT_EQ(r.exit_status(), 0);
  const auto run = s.run(HAKE_NEW_EXE, "mini.ctl\n", 120);
  EXPECT_EQ(run.out.find("ERROR"), std::string::npos) << run.out;
  EXPECT_TRUE(s.exists("SSBIO-1.STA"));
}

// The programs run and summarise more than 1,999 bootstrap runs and more than 500 years: the
// checker calls neither an error.
TEST(CleanRun, ManyRunsAndYearsAreNoError) {
  Files f = clean_run();
  hake::testing::ControlFile cf = mini_control();
  cf.boots = 2500;
  cf.y2 = 2999;  // 1,000 years from 2000
  f["mini.ctl"] = cf.text();
  std::string catches, fs;
  // A scenario record needs one value per projection year, here 2003 to 2999, so 997 values. Fewer
  // would make the reader take the rest from the next line and give an error that has nothing to
  // do with the limits under test.
  for (int y = 2003; y <= 2999; ++y) {
    catches += " 99999";
    fs += " 0.1";
  }
  f["proj.scn"] = "1\n1 1" + catches + "\n1 2" + catches + "\n0\n1 1" + fs + "\n1 2" + fs + "\n-1\n";
  ScratchDir s("check", kProgram);
  s.write(f);
  const Report r = hake::check::check_run(run_folder(s));
  // Warnings are allowed here; the point is that neither size is called an error.
  for (const auto& finding : r.findings) EXPECT_NE(finding.severity, Severity::Error) << describe(r);
  EXPECT_EQ(r.exit_status(), 0) << describe(r);
}

// Limits of 99999 or more mean no limit, and 0 closes the fishery: neither is a unit slip.
TEST(CleanRun, NoLimitAndClosedFisheryAreNoUnitSlip) {
  Files f = clean_run();
  // Taken as plain numbers these would trip the unit check: 0 is less than a hundredth of the
  // largest yield, and 1e6 and 123456 are far more than 10 times it.
  f["proj.scn"] = set_line(set_line(kScenario, 2, "1 1 0 1e6"), 3, "1 2 99999 123456");
  ScratchDir s("check", kProgram);
  s.write(f);
  const Report r = hake::check::check_run(run_folder(s));
  EXPECT_TRUE(r.findings.empty()) << describe(r);
}

// With a maturity of 1 at every age, zero spawning-stock weights are taken as maturity folded
// into the weights: one note for the file, not a finding per record; a zero weight of a fleet
// is still an error.
TEST(CleanRun, FoldedMaturityZerosGiveOneNote) {
  Files f = clean_run();
  hake::testing::ControlFile cf = mini_control();
  cf.maturity_text[0] = "1 1 1";
  f["mini.ctl"] = cf.text();
  for (int line = 1; line <= 3; ++line)
    f["waa.txt"] = set_line(f["waa.txt"], line, "1 0 " + std::to_string(1999 + line) + " 0 0.15 0.6");
  ScratchDir s("check", kProgram);
  s.write(f);
  Report r = hake::check::check_run(run_folder(s));
  ASSERT_EQ(r.findings.size(), 1u) << describe(r);
  const Finding& note = r.findings[0];
  EXPECT_EQ(note.severity, Severity::Note);
  EXPECT_EQ(note.line, 1);
  EXPECT_NE(note.message.find("maturity folded into the spawning-stock weights"), std::string::npos);
  EXPECT_NE(note.message.find("(2 more records with a zero spawning-stock weight)"), std::string::npos);
  // The finding reads file, ":1", then ": note: ". The two characters of ":1" put the severity at
  // file.size() + 2, so this also fixes the layout that format gives.
  EXPECT_EQ(hake::check::format(note).find(": note: "), note.file.size() + 2);
  EXPECT_EQ(r.exit_status(), 0);
  EXPECT_EQ(r.warnings(), 0);
  EXPECT_EQ(r.notes(), 1);

  f["waa.txt"] = set_line(f["waa.txt"], 5, "1 1 2001 0 0.3 0.6");
  ScratchDir s2("check", kProgram);
  s2.write(f);
  r = hake::check::check_run(run_folder(s2));
  EXPECT_EQ(r.notes(), 1) << describe(r);
  EXPECT_EQ(r.errors(), 1) << describe(r);
}

// "-1" for the discard file is refused by the program; the checker says how to give zeros.
TEST(CleanRun, NoDiscardFileGetsTheProgramsErrorAndAHint) {
  Files f = clean_run();
  f["mini.ctl"] = set_line(f["mini.ctl"], 31, "-1 none");
  ScratchDir s("check", kProgram);
  s.write(f);
  const Report r = hake::check::check_run(run_folder(s));
  ASSERT_EQ(r.findings.size(), 2u) << describe(r);
  EXPECT_EQ(r.findings[0].severity, Severity::Error);
  EXPECT_EQ(r.findings[0].line, 31);
  EXPECT_NE(r.findings[0].message.find("Discard fractions at age may only be provided through an"),
            std::string::npos);
  EXPECT_EQ(r.findings[1].severity, Severity::Note);
  EXPECT_EQ(r.findings[1].line, 31);
  EXPECT_NE(r.findings[1].message.find("give a text file of zeros"), std::string::npos);
  EXPECT_NE(r.findings[1].message.find("constant = 0"), std::string::npos);
  EXPECT_EQ(r.exit_status(), 1);
}

// The two-box folder is the base of several cases, so it must be free of findings itself.
TEST(CleanRun, TwoAreasHaveNoFinding) {
  ScratchDir s("check", kProgram);
  s.write(two_box_run());
  const Report r = hake::check::check_run(run_folder(s));
  EXPECT_TRUE(r.findings.empty()) << describe(r);
}

// The readers stop at a file's first error; the checker still reports one error in each file
// and goes on to the scenario file.
TEST(CleanRun, OneReaderErrorPerFileAndTheRestStillChecked) {
  Files f = clean_run();
  f["naa.txt"] = set_line(f["naa.txt"], 1, "1 1999 1 1 1");
  f["naa.txt"] = set_line(f["naa.txt"], 3, "1 2009 1 1 1");
  f["faa.txt"] = set_line(f["faa.txt"], 2, "1 2001 a b c");
  f["proj.scn"] = set_line(kScenario, 6, "1 2 0.1 -2");
  ScratchDir s("check", kProgram);
  s.write(f);
  const Report r = hake::check::check_run(run_folder(s));
  std::map<std::string, int> errors;
  // Counted by bare file name. A file without an error reads as 0 from the map, so a reader that
  // was skipped fails the expectation below.
  for (const Finding& x : r.findings)
    if (x.severity == Severity::Error) ++errors[x.file.substr(x.file.rfind('/') + 1)];
  EXPECT_EQ(errors["naa.txt"], 1) << describe(r);
  EXPECT_EQ(errors["faa.txt"], 1) << describe(r);
  EXPECT_EQ(errors["proj.scn"], 1) << describe(r);
  EXPECT_EQ(r.exit_status(), 1);
}

TEST(CleanRun, NothingIsWrittenIntoTheFolder) {
  ScratchDir s("check", kProgram);
  const Files f = clean_run();
  s.write(f);
  // The report does not matter here. The folder must afterwards hold as many entries as files were
  // written, so a new file or subfolder shows in the count.
  hake::check::check_run(run_folder(s));
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(s.dir())) {
    (void)e;
    ++n;
  }
  EXPECT_EQ(n, static_cast<int>(f.size()));
}

// ---- the command line ----

struct Cli {
  int status;
  std::string out, err;
};

// Runs the checker through the shell with both streams sent to files. The arguments are not
// quoted, so the shell splits them at blanks. The files are read while the result is built, before
// the scratch folder object goes out of scope.
Cli run_cli(const std::string& args) {
  ScratchDir s("cli");
  const std::string cmd = std::string(HAKE_CHECK_EXE) + " " + args + " > " +
                          (s.dir() / "o").string() + " 2> " + (s.dir() / "e").string();
  const int raw = std::system(cmd.c_str());
  // std::system returns a wait status, from which the exit code has to be extracted. -1 stands for
  // anything but a normal exit and equals none of the statuses the tests expect.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, s.read("o"), s.read("e")};
}

// Status 2 means that no check took place, as distinct from 1 for a run with errors. The streams
// differ: a wrong option is reported on the error stream, but an unopened control file comes out
// as an ordinary finding on standard output.
TEST(CommandLine, ExitStatusAndStreams) {
  const Cli help = run_cli("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: hakecast-check"), std::string::npos);
  const Cli unknown = run_cli("--frobnicate x.ctl");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_TRUE(unknown.out.empty());
  EXPECT_NE(unknown.err.find("unknown option '--frobnicate'"), std::string::npos);
  const Cli missing = run_cli("/nonexistent/folder/run.ctl");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "/nonexistent/folder/run.ctl: error: cannot open the control file\n");
}

// The examples are clean: no error (warnings about their data are allowed), exit status 0, and
// none of their catch limits looks like a unit slip; the cod example's folded maturity gives
// its note, not a warning.
TEST(Examples, CheckWithoutError) {
  for (const char* ctl : {"examples/plaice/ple4.ctl", "examples/twofleet/twofleet.ctl",
                          "examples/neacod/neacod.ctl"}) {
    // Works on the source tree itself rather than on a copy, which is possible because the checker
    // writes nothing into the folder it checks.
    const Report r = hake::check::check_run(std::string(HAKE_SOURCE_DIR) + "/" + ctl);
    EXPECT_EQ(r.errors(), 0) << ctl << "\n" << describe(r);
    EXPECT_EQ(r.exit_status(), 0) << ctl;
    for (const Finding& f : r.findings) {
      EXPECT_EQ(f.message.find("catch limit"), std::string::npos) << ctl << "\n" << describe(r);
      // A zero weight may be mentioned in a note but not in a warning or an error.
      EXPECT_EQ(f.message.find("weight 0 at age") != std::string::npos &&
                    f.severity != Severity::Note,
                false)
          << ctl << "\n" << describe(r);
    }
  }
}


// The examples' findings stay exactly as they are: a change of the checker that adds, drops or
// rewords one of them shows here.
TEST(Examples, KeepTheirFindings) {
  // The texts carry line numbers and values from the example data, so editing an example's files
  // means updating this list as well, not just changes to the checker.
  const std::map<std::string, std::vector<std::string>> want{
      {"examples/plaice/ple4.ctl",
       {"examples/plaice/waa.txt:19: warning: plus-group weight 0.642 at age 10 is below the "
       "weight 0.656 at age 9 (box 1, fleet 0, year 1998); the plus group holds that age and all "
       "older fish, so its mean weight is normally the larger: check the ages of the columns (7 "
       "more records with the plus group lighter than the age before)"}},
      {"examples/twofleet/twofleet.ctl", {}},
      {"examples/neacod/neacod.ctl",
       {"examples/neacod/waa.txt:1: note: weight 0 at age 3 (box 1, fleet 0, year 1946) with a "
       "maturity of 1 at every age in the control file: taken as each year's maturity folded "
       "into the spawning-stock weights, where 0 means that no fish of that age are mature (58 "
       "more records with a zero spawning-stock weight)",
      "examples/neacod/waa.txt:31: warning: plus-group weight 14.284 at age 15 is below the "
       "weight 14.311 at age 14 (box 1, fleet 0, year 1976); the plus group holds that age and "
       "all older fish, so its mean weight is normally the larger: check the ages of the columns "
       "(1 more record with the plus group lighter than the age before)",
      "examples/neacod/caa.txt:61: warning: catch at age differs from the catch equation "
       "(numbers, F and M of the other files) by more than 10% in 558 of 936 cells; the largest "
       "difference is at age 15 of box 1 in 2006: catch 155 (all fleets), equation 44.4551. "
       "Check that catches, numbers and F come from the same assessment, in the same units "
       "(numbers, not weight) and for the same ages"}},
  };
  const std::string root = std::string(HAKE_SOURCE_DIR) + "/";
  for (const auto& [ctl, lines] : want) {
    const Report r = hake::check::check_run(root + ctl);
    std::vector<std::string> got;
    // Cuts the source folder off the front, so the expected lines hold on any machine. This relies
    // on each finding beginning with that path. Order counts too, since the lists are compared as
    // vectors.
    for (const Finding& f : r.findings) got.push_back(hake::check::format(f).substr(root.size()));
    EXPECT_EQ(got, lines) << ctl;
  }
}

// Replaces the value in column `column` (1-based, blank-separated) of line `n`.
std::string set_cell(const std::string& text, int n, int column, const std::string& value) {
  // Splits line n at blanks, swaps one field and joins the fields with single blanks: column 4 of
  // "1 2017 5 6 7" set to -1 gives "1 2017 5 -1 7". Alignment within that line is lost, which
  // blank-separated input does not mind. A column past the end changes nothing.
  std::istringstream in(text);
  std::string l;
  for (int i = 1; i <= n; ++i) std::getline(in, l);
  std::istringstream fields(l);
  std::string out, field;
  for (int k = 1; fields >> field; ++k) out += (k == 1 ? "" : " ") + (k == column ? value : field);
  return set_line(text, n, out);
}

// A -1 for a missing value at age 6 of 2017 in the cod example's numbers, and an F of -0.5 at
// age 5 of 2016, a selectivity year: both are errors, and the catch-equation comparison says
// that it left those cells out.
TEST(Examples, CodWithImpossibleValues) {
  // The example is copied into memory and written to a scratch folder, so the broken values never
  // reach the source tree.
  const std::filesystem::path dir = std::filesystem::path(HAKE_SOURCE_DIR) / "examples/neacod";
  Files f;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file()) {
      std::ifstream in(e.path(), std::ios::binary);
      f[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  // Columns: box, year, then ages 3..15, so age a is in column a.
  f["naa.txt"] = set_cell(f["naa.txt"], 72, 6, "-1");
  f["faa.txt"] = set_cell(f["faa.txt"], 71, 5, "-0.5");
  ScratchDir s("check");
  s.write(f);
  const Report r = hake::check::check_run(s.path("neacod.ctl"));
  EXPECT_EQ(lines_of(r, s, Severity::Error),
            (std::vector<std::string>{
                "naa.txt:72: error: abundance -1 at age 6 (box 1, year 2017) is negative; the "
                "program projects from it as read",
                "faa.txt:71: error: F -0.5 at age 5 (box 1, year 2016) is negative; the program "
                "takes it as read, and the projection's F at age comes from it"}))
      << describe(r);
  // The example has other warnings of its own, so the one about the catch equation is searched for
  // rather than expected at a fixed place.
  bool said = false;
  for (const std::string& w : lines_of(r, s, Severity::Warning))
    said = said || w.find("(left out: 2 cells with a negative number, F or M, reported above)") !=
                       std::string::npos;
  EXPECT_TRUE(said) << describe(r);
}


// ---- the programs' advice inputs ----

// Discard weights of the clean run (fleets 1, 2; years 2000-2002; ages 1-3), the fleet's
// discard fractions set so that fleet 2 discards at age 1.
std::string discard_weights(const std::string& age1_of_fleet2_in_2001 = "0.05") {
  std::string s;
  for (int g = 1; g <= 2; ++g)
    for (int y = 2000; y <= 2002; ++y)
      s += "1 " + std::to_string(g) + " " + std::to_string(y) + " " +
           (g == 2 && y == 2001 ? age1_of_fleet2_in_2001 : std::string("0.05")) + " 0.2 0.5\n";
  return s;
}

TEST(AdviceInputs, ReadAsTheProgramReadsThem) {
  struct AdviceCase {
    const char* name;
    std::string dwaa;  // "" = no file written
    std::string discard_weights;
    // A value of 3 fits the three data years and 4 asks for too many. A 0 draws no finding in this
    // table, although the command line refuses it.
    int forecast_means;
    int weight_type;
    std::vector<std::string> findings;  // errors and warnings, in order
  } cases[] = {
      {"clean", discard_weights(), "dwaa.txt", 3, 1, {}},
      {"zero where discarded", discard_weights("0"), "dwaa.txt", 0, 1,
       {"dwaa.txt:5: warning: discard weight 0 at age 1 (box 1, fleet 2, year 2001) where the "
        "fleet discards 0.4 of its catch: those discards weigh nothing in DISCW and CATCH; give "
        "the landings weight there"}},
      {"negative", discard_weights("-0.1"), "dwaa.txt", 0, 1,
       {"dwaa.txt:5: error: Discard weight -0.1 of box 1, fleet 2, age 1, year 2001 in dwaa.txt "
        "is not a weight (negative or not a number)"}},
      {"out of order", "1 1 2000 0.1 0.2 0.3\n1 1 2002 0.1 0.2 0.3\n", "dwaa.txt", 0, 1,
       {"dwaa.txt:2: error: Inputs in discard weight file out of proper sequence: records must "
        "come in the order box, fleet from 1, year 2000 to 2002, each with its identification "
        "fields and one weight per age"}},
      {"missing", "", "none.txt", 0, 1,
       {"none.txt: error: the discard weight file cannot be opened; its name is taken relative "
        "to the control file's folder"}},
      {"curves", discard_weights(), "dwaa.txt", 0, 0,
       {"mini.ctl:10: error: --discard-weights needs observed weights, but weight type 0 takes "
        "every weight from the growth curves"}},
      {"too many years", "", "", 4, 1,
       {"mini.ctl:11: error: --forecast-means 4 asks for more years than the 3 assessment years "
        "of the run"}},
  };
  for (const AdviceCase& k : cases) {
    ScratchDir s("advice");
    Files f = clean_run();
    hake::testing::ControlFile cf = mini_control();
    cf.weight_type = k.weight_type;
    f["mini.ctl"] = cf.text();
    // Fleet 2 discards 0.4 of its catch at age 1.
    std::string dis;
    // The fraction decides whether a zero discard weight matters: fleet 2 discards 0.4 at age 1,
    // so a zero weight there draws the warning, while fleet 1 discards nothing.
    for (int g = 1; g <= 2; ++g)
      for (int y = 2000; y <= 2002; ++y)
        dis += "1 " + std::to_string(g) + " " + std::to_string(y) + (g == 2 ? " 0.4 0 0\n" : " 0 0 0\n");
    f["discard.txt"] = dis;
    // The "missing" case names none.txt and writes no file, so the checker has nothing to open.
    if (!k.dwaa.empty()) f["dwaa.txt"] = k.dwaa;
    s.write(f);
    hake::check::Options o;
    o.discard_weights = k.discard_weights;
    o.forecast_means = k.forecast_means;
    const Report r = hake::check::check_run((s.dir() / "mini.ctl").string(), o);
    // Errors come first, then the warnings that mention a discard weight. Other warnings are
    // passed over, as they are not about the options under test.
    std::vector<std::string> got = lines_of(r, s, Severity::Error);
    for (const std::string& w : lines_of(r, s, Severity::Warning))
      if (w.find("discard weight") != std::string::npos) got.push_back(w);
    EXPECT_EQ(got, k.findings) << k.name << "\n" << describe(r);
  }
  // The command line takes both options in either form.
  const Cli bad = run_cli("--forecast-means=0 x.ctl");
  // Status 2 and the text about the value show that the "=" form was split into option and value,
  // and that 0 was refused before any check of x.ctl.
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--forecast-means takes a whole number of years of at least 1, not '0'"),
            std::string::npos);
  const Cli help = run_cli("--help");
  EXPECT_NE(help.out.find("--discard-weights FILE"), std::string::npos);
}

}  // namespace
