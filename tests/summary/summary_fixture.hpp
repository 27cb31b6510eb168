// Scratch directory, a small run context and file helpers shared by the summary tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "state/context.hpp"

namespace hake::testing_summary {

class SummaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string leaf = std::string("hake_sum_") + info->test_suite_name() + "_" + info->name() +
                       "_" + std::to_string(::getpid());
    for (char& ch : leaf)
      if (ch == '/') ch = '_';
    dir_ = std::filesystem::path(::testing::TempDir()) / leaf;
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    con_ = std::make_unique<Console>(in_, out_);
    ctx_ = std::make_unique<RunContext>(*con_, dir_.string());
  }
  void TearDown() override {
    ctx_.reset();
    std::filesystem::remove_all(dir_);
  }

  RunContext& ctx() { return *ctx_; }
  std::string console() const { return out_.str(); }

  std::string read_file(const std::string& name) const {
    std::ifstream f(dir_ / name, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }

  // Opens a table as the projection phase leaves it: read/write, written, positioned at its end.
  void open_table(int b, int i, const std::string& name, const std::string& text) {
    auto& t = ctx().files.tables[static_cast<std::size_t>(b)][static_cast<std::size_t>(i)];
    t.open(dir_ / name, std::ios::in | std::ios::out | std::ios::trunc);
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

  std::filesystem::path dir_;
  std::istringstream in_;
  std::ostringstream out_;
  std::unique_ptr<Console> con_;
  std::unique_ptr<RunContext> ctx_;
};

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream s(text);
  std::string l;
  while (std::getline(s, l)) out.push_back(l);
  return out;
}

}  // namespace hake::testing_summary
