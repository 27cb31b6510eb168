// The summary tests' fixture: the shared scratch folder and run context, tables opened as the
// projection leaves them, benchmark records set by field.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fixtures/run_context.hpp"
#include "fixtures/scratch_dir.hpp"

namespace hake::testing_summary {

class SummaryTest : public ::testing::Test {
 protected:
  RunContext& ctx() { return run_.ctx; }
  std::string console() const { return run_.console(); }
  std::string read_file(const std::string& name) const { return scratch_.read(name); }
  bool exists(const std::string& name) const { return scratch_.exists(name); }

  // Opens a table as the projection phase leaves it: read/write, written, positioned at its end.
  void open_table(int b, int i, const std::string& name, const std::string& text) {
    auto& t = ctx().files.tables[static_cast<std::size_t>(b)][static_cast<std::size_t>(i)];
    t.open(scratch_.dir() / name, std::ios::in | std::ios::out | std::ios::trunc);
    ASSERT_TRUE(t.is_open()) << name;
    t << text;
  }

  // Benchmark records of every usable run: values[k-1][f-1] is field f of usable run k.
  void set_benchmarks(int b, const std::vector<std::vector<double>>& values) {
    auto& bm = ctx().stats.benchmarks;
    if (!bm.exists())
      bm.create(Extent{1, static_cast<int>(values.size())}, Extent{1, 2}, Extent{1, 38});
    for (std::size_t k = 0; k < values.size(); ++k)
      for (std::size_t f = 0; f < values[k].size(); ++f)
        bm(static_cast<int>(k) + 1, b, static_cast<int>(f) + 1) = values[k][f];
  }

  hake::testing::ScratchDir scratch_{"summary"};
  hake::testing::TestRun run_{scratch_};
};

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream s(text);
  std::string l;
  while (std::getline(s, l)) out.push_back(l);
  return out;
}

}  // namespace hake::testing_summary
