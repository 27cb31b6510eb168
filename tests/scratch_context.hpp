// Test base: a run context over a fresh scratch directory named after the running test, with
// string streams for the console, removed again after the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "state/context.hpp"

namespace hake::testing {

class ScratchContextTest : public ::testing::Test {
 protected:
  explicit ScratchContextTest(std::string prefix) : prefix_(std::move(prefix)) {}

  std::istringstream in;
  std::ostringstream out;
  Console con{in, out};
  std::string dir;
  std::unique_ptr<RunContext> ctxp;
  RunContext& ctx() { return *ctxp; }
  Cntrl& c() { return ctxp->cntrl; }
  Statistics& st() { return ctxp->stats; }

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& ch : name)
      if (ch == '/') ch = '_';
    dir = (std::filesystem::temp_directory_path() / (prefix_ + name)).string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ctxp = std::make_unique<RunContext>(con, dir);
  }
  void TearDown() override {
    ctxp.reset();
    std::filesystem::remove_all(dir);
  }

 private:
  std::string prefix_;
};

}  // namespace hake::testing
