// hakecast-search and the program's own options: a level in another unit than the tables is
// refused after the first program run (or warned of), and --discard-weights and
// --forecast-means reach every program run, whose tables are those of the program run by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "search/search_fixture.hpp"

namespace hake::testing {
namespace {

namespace fs = std::filesystem;

// Run 0's SSB of the stock in 2001-2003 peaks at 1.795 thousand t (numbers in thousands,
// weights in kg).
struct UnitCase {
  std::string args;
  int status;
  std::vector<std::string> says;  // on standard error, in order
};

TEST(SearchUnits, LevelsFarFromTheTablesAreRefusedAfterTheFirstRunAndMilderOnesWarned) {
  ScratchDir dir("search", ScratchDir::Use::kProgram);
  dir.write(search_stock_files());
  const fs::path tmp = dir.dir().parent_path() / "tmp";
  const std::string refused = "hakecast-search: error: ";
  const std::vector<UnitCase> cases{
      {"--blim 1500 --risk 0.1", 2,
       {refused + "--blim 1500 is more than 10 times every SSB of run 0 in 2001-2003 (largest 1.795 thousand t): "
                  "SSB levels are in the unit of the SSBIO tables, thousand t with numbers in thousands and weights "
                  "in kg (--units thousands,kg).",
        "  If 1500 is in t, give 1.5 thousand t instead.",
        "Checked on the tables of program run 1 before any other; nothing was written."}},
      // The unit named is that of --units; a level too large even in the unit below is refused all the same.
      {"--bpa 1800 --prob 0.5 --by-year 2008 --units thousands,t", 2,
       {refused + "--bpa 1800 is more than 10 times every SSB of run 0 in 2001-2003 (largest 1.795 million t)",
        "  If 1800 is in thousand t, give 1.8 million t instead."}},
      {"--blim 2e6 --risk 0.1", 2, {refused + "--blim 2000000 is more than 10 times", "  Give it in thousand t."}},
      {"--fbar 2-4 --fmsy 25 --pstar 0.2", 2,
       {refused + "--fmsy 25 is above 5 per year: F reference points are rates per year, as Fbar(2-4) in the "
                  "FBART tables.",
        "  If 25 is a percentage, give 0.25 instead."}},
      // Above every SSB but within 10 times: warned, and the search goes on (here nothing passes).
      {"--blim 5 --risk 0.1 --precision 0.5", 1,
       {"hakecast-search: warning: --blim 5 is above every SSB of run 0 in 2001-2003 (largest 1.795 thousand t): "
        "is it in another unit than the SSBIO tables?"}},
      {"--fbar 2-4 --fmsy 0.9 --pstar 0.2 --precision 0.5", 0,
       {"hakecast-search: warning: --fmsy 0.9 is above every Fbar(2-4) of run 0 in 2001-2003"}},
      {"--blim 1.5 --risk 0.1 --precision 0.5", 0, {}},
  };
  for (const UnitCase& c : cases) {
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    std::vector<std::string> args{"TMPDIR=" + tmp.string(), HAKE_SEARCH_EXE, "stock.ctl"};
    std::istringstream words(c.args);
    for (std::string w; words >> w;) args.push_back(w);
    const RunResult r = dir.run("env", args, "", 300);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    std::size_t at = 0;
    for (const std::string& s : c.says) {
      at = r.err.find(s, at);
      EXPECT_NE(at, std::string::npos) << c.args << ": " << s << "\n" << r.err;
    }
    if (c.says.empty()) {
      EXPECT_EQ(r.err, "") << c.args;
    }
    if (c.status == 2) {
      // Refused after program run 1, before it was judged: no trial, no output, no scratch folder.
      EXPECT_EQ(r.out.find("program run 1:"), std::string::npos) << r.out;
      EXPECT_FALSE(dir.exists("search")) << c.args;
      EXPECT_TRUE(fs::is_empty(tmp)) << c.args;
    } else {
      const std::string txt = dir.read("search/result.txt");
      EXPECT_EQ(txt.find("Warning:    ") != std::string::npos, !c.says.empty()) << c.args << "\n" << txt;
      fs::remove_all(dir.dir() / "search");
    }
  }
}

// The last program run's scenarios run by hand with `args`: its tables, by name.
std::map<std::string, std::string> by_hand(const std::map<std::string, std::string>& stock, const std::string& scn,
                                           const std::vector<std::string>& args) {
  ScratchDir s("by-hand", ScratchDir::Use::kProgram);
  s.write(stock);
  s.write("proj.scn", scn);
  const RunResult r = s.run(HAKE_NEW_EXE, args, "stock.ctl\n");
  EXPECT_EQ(r.status, 0) << r.out;
  return {{"DISCW", s.read("DISCW-1.OUT")}, {"SSBIO", s.read("SSBIO-1.OUT")}, {"CATCH", s.read("CATCH-1.OUT")}};
}

TEST(SearchProgramOptions, DiscardWeightsAndForecastMeansReachEveryProgramRun) {
  ScratchDir dir("search", ScratchDir::Use::kProgram);
  const auto stock = advice_inputs_stock_files();
  dir.write(stock);
  const RunResult r = run_search_tool(
      dir, "--blim 1.5 --risk 0.1 --precision 0.5 --fbar 2-3 --discard-weights dw.txt --forecast-means 2 --keep-work");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string args = "--fbar 2-3 --discard-weights dw.txt --forecast-means 2";
  EXPECT_NE(r.out.find(" with " + std::string(HAKE_NEW_EXE) + " " + args + "\n"), std::string::npos) << r.out;
  EXPECT_NE(dir.read("search/result.txt").find("Program:    " + std::string(HAKE_NEW_EXE) + " " + args),
            std::string::npos);
  EXPECT_NE(dir.read("search/found.scn").find("give the program " + args), std::string::npos);

  const std::size_t at = r.out.find("scratch folder: ");
  ASSERT_NE(at, std::string::npos);
  const fs::path scratch = r.out.substr(at + 16, r.out.find('\n', at) - at - 16);
  int consoles = 0;
  for (const auto& e : fs::directory_iterator(scratch)) {
    if (e.path().filename().string().rfind("console-", 0) != 0) continue;
    ++consoles;
    std::ifstream f(e.path());
    const std::string log((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("DISCARD WEIGHTS FROM dw.txt"), std::string::npos) << e.path();
    EXPECT_NE(log.find("PROJECTION WEIGHTS: MEAN OF THE LAST 2 ASSESSMENT YEARS"), std::string::npos) << e.path();
  }
  EXPECT_GE(consoles, 2);

  // The last program run's tables are the program's own with the same options, and differ
  // without each of them.
  const auto read = [&](const char* name) {
    std::ifstream f(scratch / "work" / name);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  };
  const std::string scn = read("proj.scn");
  const auto same = by_hand(stock, scn, {"--fbar", "2-3", "--discard-weights", "dw.txt", "--forecast-means", "2"});
  EXPECT_EQ(read("DISCW-1.OUT"), same.at("DISCW"));
  EXPECT_EQ(read("SSBIO-1.OUT"), same.at("SSBIO"));
  const auto landings_weights = by_hand(stock, scn, {"--fbar", "2-3", "--forecast-means", "2"});
  EXPECT_NE(read("DISCW-1.OUT"), landings_weights.at("DISCW"));
  EXPECT_EQ(read("SSBIO-1.OUT"), landings_weights.at("SSBIO"));
  const auto last_year = by_hand(stock, scn, {"--fbar", "2-3", "--discard-weights", "dw.txt"});
  EXPECT_NE(read("SSBIO-1.OUT"), last_year.at("SSBIO"));
  fs::remove_all(scratch);
}

}  // namespace
}  // namespace hake::testing
