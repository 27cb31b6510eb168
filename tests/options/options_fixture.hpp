// The search's small stock (one box, one fleet, 20 bootstrap runs, 2004-2012) with discards,
// and what the options tests do with it: run hakecast-options, run new-hakecast on the
// scenarios.scn it wrote, and read run 0 of the tables by their own reading.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "search/search_fixture.hpp"

namespace hake::testing {

inline constexpr int kFirstYear = 2001;  // first assessment year of the stock

// The stock with a quarter of age 1 and a tenth of age 2 discarded; `spawn_month` is the month
// of the spawning-stock weights (0: spawning at the start of the year, unaffected by that
// year's F).
inline std::map<std::string, std::string> options_stock_files(int spawn_month = 0) {
  std::map<std::string, std::string> files = stock_with_discards();
  if (spawn_month != 0) {
    const std::string from = "1 50 0.2 0 1 1e-5 3 0 0";
    std::string& ctl = files["stock.ctl"];
    const std::size_t at = ctl.find(from);
    EXPECT_NE(at, std::string::npos);
    ctl.replace(at, from.size(), "1 50 0.2 0 1 1e-5 3 " + std::to_string(spawn_month) + " 0");
  }
  return files;
}

// The plaice example in `dir` with 20 bootstrap runs instead of 1000, which leaves run 0 as it is.
inline void write_plaice(const ScratchDir& dir) {
  namespace fs = std::filesystem;
  for (const auto& e : fs::directory_iterator(fs::path(HAKE_SOURCE_DIR) / "examples" / "plaice"))
    if (e.is_regular_file()) fs::copy_file(e.path(), dir.dir() / e.path().filename());
  std::string ctl = dir.read("ple4.ctl");
  const std::size_t boots = ctl.find("\n1000\n");
  ASSERT_NE(boots, std::string::npos);
  dir.write("ple4.ctl", ctl.replace(boots, 6, "\n20\n"));
}

// Records of a per-run table: [scenario][run] -> its values, as written (tokens).
using TableTokens = std::map<int, std::map<int, std::vector<std::string>>>;
inline TableTokens table_tokens(const std::string& text) {
  TableTokens t;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream f(line);
    int s = 0, run = 0;
    if (!(f >> s >> run)) continue;
    std::vector<std::string> v;
    for (std::string x; f >> x;) v.push_back(x);
    t[s][run] = v;
  }
  return t;
}

// Run 0's value of a year table in a calendar year.
inline double run0(const TableTokens& t, int scenario, int year) {
  return std::stod(t.at(scenario).at(0).at(static_cast<std::size_t>(year - kFirstYear)));
}

// Half a unit of the last of the 4 significant digits of a table value.
inline double table_half_unit(double v) {
  return v == 0.0 ? 0.0 : 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 3.0);
}

inline std::vector<std::map<std::string, std::string>> read_csv(const std::string& text) {
  std::vector<std::map<std::string, std::string>> rows;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  std::vector<std::string> head;
  std::istringstream h(line);
  for (std::string x; std::getline(h, x, ',');) head.push_back(x);
  while (std::getline(in, line)) {
    std::map<std::string, std::string> row;
    std::istringstream l(line);
    std::size_t i = 0;
    for (std::string x; std::getline(l, x, ','); ++i) row[i < head.size() ? head[i] : "?"] = x;
    rows.push_back(row);
  }
  return rows;
}

}  // namespace hake::testing
