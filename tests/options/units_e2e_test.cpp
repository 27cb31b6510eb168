// hakecast-options and the program's own options: reference points in another unit than the
// tables are refused after the first program run (or warned of, in the notes too), and
// --discard-weights and --forecast-means give the table of the program run with them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "options/options_fixture.hpp"

namespace hake::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kAdvice = 2006;

struct UnitCase {
  std::vector<std::string> args;
  int status;
  std::vector<std::string> says;   // on standard error, in order
  std::vector<std::string> notes;  // in options.txt
};

// Run 0's SSB of the stock in 2001-2003 peaks at 1.795 thousand t.
TEST(OptionsUnits, PointsFarFromTheTablesAreRefusedAfterTheFirstRunAndMilderOnesNoted) {
  ScratchDir dir("options", ScratchDir::Use::kProgram);
  dir.write(options_stock_files());
  const fs::path tmp = dir.dir().parent_path() / "tmp";
  const std::string refused = "hakecast-options: error: ";
  const std::vector<UnitCase> cases{
      // Every point refused is named, each with its fix.
      {{"--blim", "1000", "--bpa", "1500", "--btrigger", "1500", "--fmsy", "0.25", "--rows", "f0"},
       2,
       {refused + "--blim 1000 is more than 10 times every SSB of run 0 in 2001-2003 (largest 1.795 thousand t)",
        "  If 1000 is in t, give 1 thousand t instead.", "--bpa 1500 is more than 10 times",
        "  If 1500 is in t, give 1.5 thousand t instead.", "--btrigger 1500 is more than 10 times",
        "Checked on the tables of program run 1 before any other; nothing was written."},
       {}},
      {{"--fmsy", "21", "--rows", "fmsy"},
       2,
       {refused + "--fmsy 21 is above 5 per year: F reference points are rates per year, as Fbar(2-3) in the "
                  "FBART tables.",
        "  If 21 is a percentage, give 0.21 instead."},
       {}},
      {{"--flim", "700", "--rows", "flim"}, 2, {refused + "--flim 700 is above 5 per year", "  Give it as a rate per year."}, {}},
      // Milder: warned on the console and noted beside the table.
      {{"--blim", "5", "--tac", "400", "--rows", "f0"},
       0,
       {"hakecast-options: warning: --blim 5 is above every SSB of run 0 in 2001-2003 (largest 1.795 thousand t): "
        "is it in another unit than the SSBIO tables?",
        "hakecast-options: warning: --tac 400 (400000 t) is more than 10 times the yield of run 0 in 2003"},
       {"- warning: --blim 5 is above every SSB of run 0 in 2001-2003", "- warning: --tac 400 (400000 t)"}},
      // A TAC of 0 is a catch, not a unit slip.
      {{"--blim", "1", "--tac", "0", "--rows", "f0"}, 0, {}, {}},
  };
  const std::vector<std::string> base{"stock.ctl", "--advice-year", "2006", "--fbar", "2-3"};
  for (const UnitCase& c : cases) {
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    std::vector<std::string> args{"TMPDIR=" + tmp.string(), HAKE_OPTIONS_EXE};
    args.insert(args.end(), base.begin(), base.end());
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = dir.run("env", args, "", 300);
    const std::string what = c.args.front() + " " + c.args[1];
    EXPECT_EQ(r.status, c.status) << what << "\n" << r.err;
    std::size_t at = 0;
    for (const std::string& s : c.says) {
      at = r.err.find(s, at);
      EXPECT_NE(at, std::string::npos) << what << ": " << s << "\n" << r.err;
    }
    if (c.says.empty()) {
      EXPECT_EQ(r.err, "") << what;
    }
    if (c.status == 2) {
      // After program run 1, before any other: nothing written, the scratch folder gone.
      EXPECT_EQ(r.out.find("program run 1:"), std::string::npos) << r.out;
      EXPECT_FALSE(dir.exists("options")) << what;
      EXPECT_TRUE(fs::is_empty(tmp)) << what;
      continue;
    }
    const std::string txt = dir.read("options/options.txt");
    for (const std::string& n : c.notes) EXPECT_NE(txt.find(n), std::string::npos) << n << "\n" << txt;
    if (c.notes.empty()) {
      EXPECT_EQ(txt.find("warning"), std::string::npos) << txt;
    }
  }
}

// The slip as a user made it on plaice (SSB in thousand t): three points in t, refused.
TEST(OptionsUnits, PlaicePointsInTonnesAreRefused) {
  ScratchDir dir("plaice", ScratchDir::Use::kProgram);
  write_plaice(dir);
  const RunResult r = dir.run(HAKE_OPTIONS_EXE,
                              {"ple4.ctl", "--advice-year", "2019", "--fbar", "2-6", "--intermediate", "sq", "--fmsy",
                               "0.21", "--blim", "21000", "--bpa", "40000", "--btrigger", "40000"},
                              "", 300);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(r.err.rfind("hakecast-options: error: --blim 21000 is more than 10 times every SSB of run 0 in 1980-2017", 0),
            0u)
      << r.err;
  for (const char* s : {"  If 21000 is in t, give 21 thousand t instead.", "--bpa 40000 is more than 10 times",
                        "--btrigger 40000 is more than 10 times", "  If 40000 is in t, give 40 thousand t instead."})
    EXPECT_NE(r.err.find(s), std::string::npos) << s << "\n" << r.err;
  EXPECT_FALSE(dir.exists("options"));
}

// Run 0 of a per-run table of the options' scenarios run by hand with `args`.
TableTokens by_hand(const std::map<std::string, std::string>& stock, const std::string& scn,
                    const std::vector<std::string>& args, const std::string& table) {
  ScratchDir s("by-hand", ScratchDir::Use::kProgram);
  s.write(stock);
  s.write("proj.scn", scn);
  const RunResult r = s.run(HAKE_NEW_EXE, args, "stock.ctl\n");
  EXPECT_EQ(r.status, 0) << r.out;
  return table_tokens(s.read(table));
}

// A discard-weights file outside the run folder (../dw.txt) is given to the program by a path
// that works from the scratch copy.
TEST(OptionsProgramOptions, TheTableIsThatOfTheProgramRunWithDiscardWeightsAndForecastMeans) {
  ScratchDir dir("options", ScratchDir::Use::kProgram);
  auto stock = advice_inputs_stock_files();
  const std::string dw = stock.at("dw.txt");
  stock.erase("dw.txt");
  dir.write(stock);
  const fs::path outside = dir.dir().parent_path() / "dw.txt";
  {
    std::ofstream f(outside);
    f << dw;
  }
  const RunResult r = dir.run(HAKE_OPTIONS_EXE,
                              {"stock.ctl", "--advice-year", "2006", "--fbar", "2-3", "--rows", "fsq", "--catch", "0.2",
                               "--discard-weights", "../dw.txt", "--forecast-means", "2"},
                              "", 300);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string args = "--fbar 2-3 --discard-weights " + outside.string() + " --forecast-means 2";
  const std::string txt = dir.read("options/options.txt");
  EXPECT_NE(txt.find("Program:       " + std::string(HAKE_NEW_EXE) + " " + args + "\n"), std::string::npos) << txt;
  EXPECT_NE(txt.find("unwanted catch discards (weighed with the discard weights of ../dw.txt)"), std::string::npos)
      << txt;
  const std::string scn = dir.read("options/scenarios.scn");
  EXPECT_NE(scn.find(args + " after copying"), std::string::npos) << scn;

  const auto rows = read_csv(dir.read("options/options.csv"));
  ASSERT_EQ(rows.size(), 2u);
  const std::vector<std::string> with{"--fbar",          "2-3", "--discard-weights", outside.string(),
                                      "--forecast-means", "2"};
  const TableTokens discw = by_hand(stock, scn, with, "DISCW-1.OUT"), catches = by_hand(stock, scn, with, "CATCH-1.OUT");
  const TableTokens ssb = by_hand(stock, scn, with, "SSBIO-1.OUT");
  const TableTokens landings_weights = by_hand(stock, scn, {"--fbar", "2-3", "--forecast-means", "2"}, "DISCW-1.OUT");
  const TableTokens last_year =
      by_hand(stock, scn, {"--fbar", "2-3", "--discard-weights", outside.string()}, "SSBIO-1.OUT");
  for (int s = 1; s <= 2; ++s) {
    const auto& row = rows[static_cast<std::size_t>(s - 1)];
    EXPECT_DOUBLE_EQ(std::stod(row.at("discards")), run0(discw, s, kAdvice)) << row.at("key");
    EXPECT_DOUBLE_EQ(std::stod(row.at("catch_total")), run0(catches, s, kAdvice)) << row.at("key");
    EXPECT_DOUBLE_EQ(std::stod(row.at("ssb_next")), run0(ssb, s, kAdvice + 1)) << row.at("key");
    // Each option changes what it should: discards weighed lighter, SSB from the mean weights.
    EXPECT_LT(run0(discw, s, kAdvice), run0(landings_weights, s, kAdvice)) << row.at("key");
    EXPECT_NE(run0(ssb, s, kAdvice + 1), run0(last_year, s, kAdvice + 1)) << row.at("key");
  }
}

}  // namespace
}  // namespace hake::testing
