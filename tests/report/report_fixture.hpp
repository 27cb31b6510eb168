// Run directories for the report tests, in the shared scratch folder: table lines in the
// projection's exact layout, a synthetic run of any size, and a way to run the built tool and
// see what it printed.
#pragma once

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "fixtures/scratch_dir.hpp"
#include "summary/summarize.hpp"
#include "support/number_format.hpp"

namespace hake::report::testing {

namespace fs = std::filesystem;

using hake::testing::ScratchDir;

// One class-table record: scenario and run in 5 columns, values " " + 12 columns, 200 a line.
inline std::string record(int scenario, int run, const std::vector<double>& values) {
  std::string s = " " + format_i(scenario, 5) + " " + format_i(run, 5);
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0 && i % 200 == 0) s += "\n";
    s += " " + format_e(values[i], 12, 4);
  }
  return s + "\n";
}

inline const std::array<const char*, 38>& bench_labels() {
  static const std::array<const char*, 38> labels = {
      "F MSY",   "MSY ",    "Y/R MSY", "S/R MSY",      "SPR MSY",      "SSB MSY",     "F MAX",
      "Y/R MAX", "S/R MAX", "SPR MAX", "SSB MAX",      "F 0.1",        "Y/R 0.1",     "S/R 0.1",
      "SPR 0.1", "SSB 0.1", "F 20%",   "Y/R 20%",      "S/R 20%",      "SSB 20%",     "F 30%",
      "Y/R 30%", "S/R 30%", "SSB 30%", "F 40%",        "Y/R 40%",      "S/R 40%",     "SSB 40%",
      "F 90% Y/Rmax", "Y 90% Y/Rmax", "90% Y/R max", "S/R 90%", "SSB 90%", "F 75% Fmax",
      "Y 75% Fmax", "Y/R 75% Fmax", "S/R 75% Fmax", "SSB 75% Fmax"};
  return labels;
}

inline std::string bench_header() {
  std::string s = " RUN #";
  for (const char* l : bench_labels()) {
    const std::string t = l;
    s += " " + std::string(12 - t.size(), ' ') + t;
  }
  return s + "\n";
}

inline std::string bench_line(int run, const std::array<double, 38>& v) {
  std::string s = " " + format_i(run, 5);
  for (double x : v) s += " " + format_e(x, 12, 4);
  return s + "\n";
}

// Benchmarks with the given fields (1-based) set, the rest zero.
inline std::array<double, 38> bench_fields(std::initializer_list<std::pair<int, double>> set) {
  std::array<double, 38> v{};
  for (const auto& [field, value] : set) v[static_cast<std::size_t>(field - 1)] = value;
  return v;
}

// Codes of the tables a run made with --fbar adds.
inline constexpr std::array<const char*, 4> kAdviceTableCodes = {"FBART", "FBARL", "DISCW", "CATCH"};

// The 14 summaries of a box in their layouts, so that a directory reads as a finished run.
// Statistic k of line j is j + k/10 (scenario s adds 100 s), easy to find again in an export.
inline void write_summaries(const ScratchDir& dir, int box, int scenarios, int years, int fleets,
                            int first_year, bool advice = false) {
  const auto stats = [](double base) {
    std::string t;
    for (int k = 0; k < 6; ++k) t += format_e(base + k / 10.0, 13, 6) + " ";
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  };
  const std::string b = std::to_string(box);
  std::string bench = std::string(13, ' ') + "MEASURE         " +
                      "   LOWER CL        MEDIAN      UPPER CL       AVERAGE       RUN 0       STD. DEV.\n";
  for (int m = 1; m <= kBenchFields; ++m) {
    std::string label = bench_field(m).summary_label;
    label.resize(15, ' ');
    bench += std::string(13, ' ') + label + " " + stats(m) + "\n";
  }
  dir.write("BENCH-" + b + ".STA", bench);
  std::vector<std::string> codes = {"SSBIO", "YIELD", "BIO_f", "BIO_t", "SSNUM", "RECRT", "Fapex",
                                    "Fcurr", "SSBMSY", "SSBF01", "SSBF20", "SSBF30", "SSBF40"};
  if (advice) codes.insert(codes.end(), kAdviceTableCodes.begin(), kAdviceTableCodes.end());
  for (const std::string& code : codes) {
    const bool fleet = code == "Fcurr";
    std::string t = std::string(" SCENARIO") + (fleet ? "    FLEET" : "    YEAR") + "  ...\n";
    for (int s = 1; s <= (fleet ? 1 : scenarios); ++s)
      for (int j = 1; j <= (fleet ? fleets : years); ++j)
        t += "    " + format_i(s, 4) + std::string(9, ' ') + format_i(fleet ? j : first_year + j - 1, 4) +
             std::string(6, ' ') + stats(100.0 * s + j) + "\n";
    dir.write(code + "-" + b + ".STA", t);
  }
}

// A plausible run of any size: SSB falling to the end of the assessment, then each scenario
// rebuilding at its own pace; bootstrap runs scattered around run 0.
struct Synthetic {
  int boxes = 1;
  int scenarios = 2;
  int boots = 20;
  int years = 25;
  int last_assessment = 15;
  int fleets = 2;
  std::vector<int> bad_msy_runs;  // bootstrap runs whose SSB at MSY is written as 0
  int first_year = 1990;          // in the summaries
  bool summaries = true;          // write the .STA files of a finished run
  bool advice = false;            // also the tables of a run made with --fbar
};


inline double noise(unsigned& state) {
  state = state * 1103515245u + 12345u;
  return static_cast<double>((state >> 8) & 0xFFFF) / 65535.0 - 0.5;
}

inline void write_synthetic(const ScratchDir& dir, const Synthetic& p) {
  static const char* codes[] = {"SSBIO", "YIELD", "BIO_f", "BIO_t", "SSNUM", "RECRT", "Fapex", "Fcurr"};
  for (int b = 1; b <= p.boxes; ++b) {
    std::array<std::string, 12> text;
    std::string bench = bench_header();
    unsigned state = 17u * static_cast<unsigned>(b);
    for (int s = 1; s <= p.scenarios; ++s) {
      for (int r = 0; r <= p.boots; ++r) {
        unsigned rs = 1000u * static_cast<unsigned>(r) + static_cast<unsigned>(b);
        const double scale = r == 0 ? 1.0 : 1.0 + 0.4 * noise(rs);
        std::vector<std::vector<double>> v(7);
        for (int y = 1; y <= p.years; ++y) {
          const bool proj = y > p.last_assessment;
          const double f = proj ? 0.6 / (1.0 + 0.5 * s) * (1.0 + 0.3 * noise(state))
                                : (0.4 + 0.03 * y) * scale;
          const double ssb = proj ? 40000.0 * scale * (1.0 + 0.08 * (y - p.last_assessment) / s) *
                                        (1.0 + 0.2 * noise(state))
                                  : 90000.0 * scale * std::exp(-0.05 * y);
          v[0].push_back(ssb);
          v[1].push_back(ssb * f * 0.9);
          v[2].push_back(ssb * 1.6);
          v[3].push_back(ssb * 2.1);
          v[4].push_back(ssb * 3.5);
          v[5].push_back(250000.0 * scale * (1.0 + 0.6 * noise(state)));
          v[6].push_back(f);
        }
        for (int i = 0; i < 7; ++i) text[static_cast<std::size_t>(i)] += record(s, r, v[static_cast<std::size_t>(i)]);
        if (p.advice) {
          // Fbar below apical F; landed F below total F; discards a tenth of the landings.
          std::array<std::vector<double>, 4> a;
          for (std::size_t y = 0; y < v[6].size(); ++y) {
            a[0].push_back(v[6][y] * 0.8);
            a[1].push_back(v[6][y] * 0.7);
            a[2].push_back(v[1][y] * 0.1);
            a[3].push_back(v[1][y] * 1.1);
          }
          for (std::size_t i = 0; i < 4; ++i) text[8 + i] += record(s, r, a[i]);
        }
        if (s == 1) {
          std::vector<double> fc;
          for (int g = 1; g <= p.fleets; ++g) fc.push_back(0.3 * g * scale);
          text[7] += record(1, r, fc);
          bool bad = false;
          for (int k : p.bad_msy_runs) bad = bad || k == r;
          bench += bench_line(r, bench_fields({{1, 0.35 * scale}, {6, bad ? 0.0 : 45000.0 * scale},
                                               {16, 52000.0 * scale}, {20, 20000.0 * scale},
                                               {24, 30000.0 * scale}, {28, 40000.0 * scale}}));
        }
      }
    }
    for (int i = 0; i < 8; ++i)
      dir.write(std::string(codes[i]) + "-" + std::to_string(b) + ".OUT", text[static_cast<std::size_t>(i)]);
    if (p.advice)
      for (std::size_t i = 0; i < 4; ++i)
        dir.write(std::string(kAdviceTableCodes[i]) + "-" + std::to_string(b) + ".OUT", text[8 + i]);
    dir.write("BENCH-" + std::to_string(b) + ".OUT", bench);
    if (p.summaries) write_summaries(dir, b, p.scenarios, p.years, p.fleets, p.first_year, p.advice);
  }
}

// Fields of one CSV line (the report quotes nothing in the files tested here).
inline std::vector<std::string> split_csv(const std::string& line) {
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == '\n') break;
    if (c == ',')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

// Runs the built tool; returns its exit status and what it wrote.
struct ToolResult {
  int status = -1;
  std::string out, err;
};

// `prefix` goes before the command (e.g. "cd DIR && ").
inline ToolResult run_tool_exe(const ScratchDir& scratch, const std::string& prefix, const std::string& args) {
  const std::string out = scratch.path("tool.stdout"), err = scratch.path("tool.stderr");
  const std::string cmd = "(" + prefix + "'" + HAKE_REPORT_EXE + "' " + args + ") >'" + out + "' 2>'" + err + "'";
  const int rc = std::system(cmd.c_str());
  ToolResult r;
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.out = scratch.read("tool.stdout");
  r.err = scratch.read("tool.stderr");
  fs::remove(out);
  fs::remove(err);
  return r;
}
inline ToolResult run_tool_exe(const ScratchDir& scratch, const std::string& args) {
  return run_tool_exe(scratch, "", args);
}

}  // namespace hake::report::testing
