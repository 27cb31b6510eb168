// The report on tables the projection program really wrote: a small one-box stock run by
// new-hakecast with three scenarios, then hakecast-report with and without its control file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "report_fixture.hpp"

namespace hake::report {
namespace {

using testing::Scratch;

const char* const kControl =
    "# report test stock\n1\n1\n0\n80\n-7\n0\n1\n0\n0.5\n2\n2001 2003 2012\n1 4\n0 0\n"
    "2001 2003 2001 2003\n1\n1\n6.0\n1 1 1 1\n1 50 0.2 0 1 1e-5 3 0 0\n1 50 0.2 0 1 1e-5 3 6 0\n"
    "0 proj.scn\n0 naa.txt\n0 faa.txt\n0 waa.txt\n0 caa.txt\n0 m.txt\n0 selmod.txt\n0 sr.txt\n"
    "-1 none\n0 discard.txt\n";

// Three scenarios over nine projection years: F 0.3, F 0.1, a binding catch of 150.
std::string scenarios() {
  auto row = [](const std::string& v) {
    std::string s = "1 1";
    for (int p = 0; p < 9; ++p) s += " " + v;
    return s + "\n0\n";
  };
  return "3\n" + row("1e6") + row("0.3") + row("1e6") + row("0.1") + row("150") + row("2");
}

class ProjectedStock : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new Scratch;
    dir->write("proj.ctl", kControl);
    dir->write("proj.scn", scenarios());
    dir->write("naa.txt", " 1 2001 1000 700 450 600\n 1 2002 1010 680 435 575\n 1 2003 1020 660 420 550\n");
    dir->write("faa.txt", " 1 2001 0.1 0.25 0.3 0.3\n 1 2002 0.1 0.25 0.3 0.3\n 1 2003 0.1 0.25 0.3 0.3\n");
    std::string w;
    for (int g = 0; g <= 1; ++g)
      for (int y = 2001; y <= 2003; ++y)
        w += " 1 " + std::to_string(g) + " " + std::to_string(y) + " 0.2 0.5 0.9 1.4\n";
    dir->write("waa.txt", w);
    dir->write("caa.txt", " 1 1 2001 80 140 110 150\n 1 1 2002 80 140 110 150\n 1 1 2003 80 140 110 150\n");
    dir->write("discard.txt", " 1 1 2001 0 0 0 0\n 1 1 2002 0 0 0 0\n 1 1 2003 0 0 0 0\n");
    dir->write("m.txt", " 1 0.2 0.2 0.2 0.2\n");
    dir->write("selmod.txt", " 1 1 0.5 1 1 1\n");
    dir->write("sr.txt", " 1 0 1000 0.0 0.0 0.0 0.0\n");
    dir->write("answers.txt", "proj.ctl\n");
    const std::string cmd = "cd '" + dir->dir().string() + "' && '" + HAKE_NEW_EXE +
                            "' <answers.txt >console.txt 2>&1";
    status = std::system(cmd.c_str());
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }

  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }

  static Scratch* dir;
  static int status;
};
Scratch* ProjectedStock::dir = nullptr;
int ProjectedStock::status = -1;

TEST_F(ProjectedStock, WithTheControlFileOnlyProjectionYearsAreJudged) {
  ASSERT_EQ(status, 0) << dir->read("console.txt");
  ASSERT_TRUE(std::filesystem::exists(dir->dir() / "BENCH-1.OUT"));
  const auto r = testing::run_tool_exe(*dir, "--control '" + dir->path("proj.ctl") + "' --out '" +
                                                 dir->path("with") + "' '" + dir->dir().string() + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto csv = lines(dir->read("with/decision-1.csv"));
  ASSERT_EQ(csv.size(), 1u + 3u * 9u);  // header, three scenarios of 2004..2012
  const auto first = testing::split_csv(csv[1]);
  EXPECT_EQ(first[2], "2004");
  EXPECT_EQ(first[3], "0");   // no bootstrap runs
  EXPECT_EQ(first[4], "NA");  // so no probability
  EXPECT_EQ(testing::split_csv(csv.back())[2], "2012");

  // Run 0's ratio agrees with the long tables written beside it.
  double ssb2004 = 0, ssbmsy = 0;
  for (const auto& l : lines(dir->read("with/tables-1.csv")))
    if (l.rfind("1,SSBIO,1,0,2004,NA,", 0) == 0) ssb2004 = std::stod(l.substr(l.rfind(',') + 1));
  const auto bench = lines(dir->read("with/benchmarks-1.csv"));
  ASSERT_EQ(bench.size(), 2u);
  ssbmsy = std::stod(testing::split_csv(bench[1])[7]);  // SSB_MSY
  ASSERT_GT(ssbmsy, 0);
  EXPECT_DOUBLE_EQ(std::stod(first[18]), ssb2004 / ssbmsy);

  const std::string fan = dir->read("with/fan-1-SSBIO-s1.svg");
  EXPECT_NE(fan.find("class=\"assessment\""), std::string::npos);
  EXPECT_NE(fan.find(">2004<"), std::string::npos);
}

TEST_F(ProjectedStock, WithoutItTheSummaryGivesTheFirstYear) {
  ASSERT_EQ(status, 0);
  const auto r = testing::run_tool_exe(*dir, "--out '" + dir->path("without") + "' '" +
                                                 dir->dir().string() + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("First calendar year 2001 taken from"), std::string::npos) << r.out;
  const auto csv = lines(dir->read("without/decision-1.csv"));
  ASSERT_EQ(csv.size(), 1u + 3u * 12u);  // every year counted as projection
  EXPECT_EQ(testing::split_csv(csv[1])[2], "2001");
  EXPECT_NE(dir->read("without/index.html").find("80% is used"), std::string::npos);
}

}  // namespace
}  // namespace hake::report
