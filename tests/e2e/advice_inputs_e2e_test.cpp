// The advice inputs of the command line on the small stock: discard weights change the
// discarded weight and the catch and nothing else; forecast means give every projection year
// the mean weights of the last assessment years and leave the history as it is; the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/advice_run.hpp"

namespace hake {
namespace {

using hake::testing::AdviceRun;
using hake::testing::expect_close;
using hake::testing::kAssessed;
using hake::testing::kNewExe;
using hake::testing::kOldExe;
using hake::testing::kYears;
using hake::testing::StockFixture;
using hake::testing::TwoFleets;

// Discard weights of fleet g (0-based) at age a (0-based): lighter than the landed fish and
// different every year, so a slip of fleet, age or year shows.
double discard_weight(std::size_t g, std::size_t a, int year) {
  return 0.05 + 0.1 * static_cast<double>(a) + 0.03 * static_cast<double>(g) +
         0.01 * (year - StockFixture::kFirst);
}

// The discard weight file; `bad` (fleet 2, age 1, 2002) replaces one value when given.
std::string discard_weight_file(int boxes, const char* bad = nullptr) {
  std::ostringstream s;
  s.precision(17);
  for (int b = 1; b <= boxes; ++b)
    for (std::size_t g = 0; g < 2; ++g)
      for (int y = StockFixture::kFirst; y <= StockFixture::kLast; ++y) {
        s << b << ' ' << g + 1 << ' ' << y;
        for (std::size_t a = 0; a < 4; ++a) {
          if (bad && g == 1 && a == 0 && y == 2002)
            s << ' ' << bad;
          else
            s << ' ' << discard_weight(g, a, y);
        }
        s << '\n';
      }
  return s.str();
}

// A run of the fixture's files plus extra files, with arguments.
struct InputsRun {
  InputsRun(const std::map<std::string, std::string>& files, const std::vector<std::string>& args,
      const std::string& exe = kNewExe)
      : s("inputs", hake::testing::ScratchDir::Use::kProgram) {
    s.write(files);
    result = s.run(exe, args, exe == kNewExe ? "proj.ctl\n" : "");
  }
  hake::testing::ScratchDir s;
  hake::testing::RunResult result;
};

// Every file of `a` also in `b`, byte for byte, except those named.
void expect_same_files(const InputsRun& a, const InputsRun& b, const std::vector<std::string>& except) {
  int compared = 0;
  for (const auto& e : std::filesystem::directory_iterator(a.s.dir())) {
    const std::string name = e.path().filename().string();
    if (std::find(except.begin(), except.end(), name) != except.end()) continue;
    ASSERT_TRUE(b.s.exists(name)) << name;
    EXPECT_EQ(a.s.read(name), b.s.read(name)) << name;
    ++compared;
  }
  EXPECT_GT(compared, 20);
}

TEST(AdviceInputs, DiscardWeightsWeighTheDiscardsAndChangeNothingElse) {
  TwoFleets stock;
  auto files = stock.fixture().files();
  files["dwaa.txt"] = discard_weight_file(1);
  for (const char* exe : {HAKE_NEW_EXE, HAKE_OLD_EXE}) {
    const InputsRun plain(files, {"--fbar", "2-4"}, exe);
    const InputsRun weighed(files, {"--fbar", "2-4", "--discard-weights", "dwaa.txt"}, exe);
    ASSERT_EQ(plain.result.status, 0) << plain.result.out;
    ASSERT_EQ(weighed.result.status, 0) << weighed.result.out;

    // Projection years take the last assessment year's discard weights.
    stock.discard_weight = [](std::size_t g, std::size_t a, int year) {
      return discard_weight(g, a, std::min(year, StockFixture::kLast));
    };
    const auto want = stock.expected(2, 4);
    const auto discards = hake::testing::parse_table(weighed.s.read("DISCW-1.OUT"), kYears);
    const auto catches = hake::testing::parse_table(weighed.s.read("CATCH-1.OUT"), kYears);
    ASSERT_EQ(discards.size(), 1u);
    for (std::size_t y = 0; y < kYears; ++y) {
      const std::string at = std::string(exe) + " year " + std::to_string(2001 + y);
      expect_close(discards[0].value(y), want[y].discards, "DISCW " + at);
      expect_close(catches[0].value(y), want[y].yield + want[y].discards, "CATCH " + at);
    }
    expect_same_files(weighed, plain,
                      {"DISCW-1.OUT", "DISCW-1.STA", "CATCH-1.OUT", "CATCH-1.STA", "dwaa.txt"});
    // The console names the file once, after the Fbar ages.
    const std::string ages = "\n FBAR AGES 2 TO 4\n", named = " DISCARD WEIGHTS FROM dwaa.txt\n";
    const std::size_t at = weighed.result.out.find(ages + named);
    ASSERT_NE(at, std::string::npos) << weighed.result.out;
    std::string out = weighed.result.out;
    out.erase(at + ages.size(), named.size());
    EXPECT_EQ(out, plain.result.out);
  }
}

TEST(AdviceInputs, ForecastMeansGiveProjectionYearsTheMeanWeights) {
  StockFixture trend = TwoFleets().fixture();
  trend.weight_trend = 0.1;  // 1.0, 1.1, 1.2 times the base weights
  // The same stock with the mean weights, summed from the oldest year, in every year.
  StockFixture flat = trend;
  flat.weight_trend = 0.0;
  auto flat_files = flat.files();
  {
    std::ostringstream waa;
    waa.precision(17);
    for (int g = 0; g <= 2; ++g)
      for (int y = StockFixture::kFirst; y <= StockFixture::kLast; ++y) {
        waa << " 1 " << g << ' ' << y;
        for (std::size_t a = 0; a < 4; ++a) {
          double sum = 0.0;
          for (int yy = StockFixture::kFirst; yy <= StockFixture::kLast; ++yy)
            sum = sum + trend.weights(yy)[a];
          waa << ' ' << sum / 3;
        }
        waa << '\n';
      }
    flat_files["waa.txt"] = waa.str();
  }
  const InputsRun means(trend.files(), {"--forecast-means", "3"});
  const InputsRun last(trend.files(), {});
  const InputsRun mean_history(flat_files, {});
  const InputsRun one(trend.files(), {"--forecast-means=1"});
  for (const InputsRun* r : {&means, &last, &mean_history, &one}) ASSERT_EQ(r->result.status, 0) << r->result.out;

  // Projection years: as if every year had the mean weights; history: as read.
  for (const char* code : {"SSBIO-1", "YIELD-1", "BIO_t-1", "BIO_f-1"}) {
    const auto m = hake::testing::parse_table(means.s.read(std::string(code) + ".OUT"), kYears);
    const auto h = hake::testing::parse_table(last.s.read(std::string(code) + ".OUT"), kYears);
    const auto f = hake::testing::parse_table(mean_history.s.read(std::string(code) + ".OUT"), kYears);
    ASSERT_EQ(m.size(), 1u) << code;
    for (std::size_t y = 0; y < kYears; ++y) {
      const std::string at = std::string(code) + " year " + std::to_string(2001 + y);
      EXPECT_EQ(m[0].values[y], (y < kAssessed ? h : f)[0].values[y]) << at;
    }
    // The trend is large enough that the last year's weights give other numbers.
    EXPECT_NE(m[0].values[kAssessed], h[0].values[kAssessed]) << code;
  }
  // The benchmarks take the projection years' weights too.
  EXPECT_EQ(means.s.read("BENCH-1.OUT"), mean_history.s.read("BENCH-1.OUT"));
  // One year's mean is the last year's weights: every file as without the option.
  expect_same_files(one, last, {});
  EXPECT_NE(one.result.out.find("\n PROJECTION WEIGHTS: MEAN OF THE LAST 1 ASSESSMENT YEARS\n"),
            std::string::npos);
}

TEST(AdviceInputs, RefusedBeforeAnyTable) {
  const TwoFleets stock;
  const auto files = stock.fixture().files();
  auto curves = files;
  {
    auto cf = stock.fixture().control_file();
    cf.weight_type = 0;
    curves["proj.ctl"] = cf.text();
  }
  std::string shuffled = discard_weight_file(1);
  shuffled.replace(shuffled.find("1 1 2002"), 8, "1 1 2003");
  const std::string negative = discard_weight_file(1, "-0.5");
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
    std::string dwaa;
    std::vector<std::string> args;
    int status;
    const char* message;  // part of stdout + stderr
  } cases[] = {
      {"no --fbar", files, discard_weight_file(1), {"--discard-weights", "dwaa.txt"}, 2,
       "--discard-weights needs --fbar"},
      {"no file name", files, "", {"--fbar", "2-4", "--discard-weights"}, 2,
       "--discard-weights needs a file name"},
      {"no count", files, "", {"--forecast-means", "0"}, 2,
       "--forecast-means needs a whole number of years of at least 1, not '0'"},
      {"twice", files, "", {"--forecast-means", "1", "--forecast-means=2"}, 2,
       "--forecast-means is given twice"},
      {"missing file", files, "", {"--fbar", "2-4", "--discard-weights", "none.txt"}, 1,
       "none.txt"},
      {"out of sequence", files, shuffled, {"--fbar", "2-4", "--discard-weights", "dwaa.txt"}, 1,
       "ERROR: Inputs in discard weight file out of proper sequence"},
      {"negative", files, negative, {"--fbar", "2-4", "--discard-weights", "dwaa.txt"}, 1,
       "ERROR: Discard weight -0.5 of box 1, fleet 2, age 1, year 2002"},
      {"curves", curves, discard_weight_file(1), {"--fbar", "2-4", "--discard-weights", "dwaa.txt"},
       1, "ERROR: --discard-weights needs observed weights, but weight type 0"},
      {"curves means", curves, "", {"--forecast-means", "2"}, 1,
       "ERROR: --forecast-means needs observed weights, but weight type 0"},
      {"too many years", files, "", {"--forecast-means", "4"}, 1,
       "ERROR: --forecast-means 4 asks for more years than the 3 assessment years of the run"},
  };
  for (const Case& k : cases) {
    auto f = k.files;
    if (!k.dwaa.empty()) f["dwaa.txt"] = k.dwaa;
    const InputsRun run(f, k.args);
    EXPECT_EQ(run.result.status, k.status) << k.what << "\n" << run.result.out << run.result.err;
    EXPECT_NE((run.result.out + run.result.err).find(k.message), std::string::npos)
        << k.what << "\n" << run.result.out << run.result.err;
    EXPECT_FALSE(run.s.exists("SSBIO-1.OUT")) << k.what;
  }
}

}  // namespace
}  // namespace hake
