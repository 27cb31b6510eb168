// hakecast-search on a run the tests make: the value it finds is checked by running
// new-hakecast at that value and at the next one tried, and counting SSBIO-1.OUT here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "search/search_fixture.hpp"

namespace hake::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> csv_row(const std::string& text, std::size_t row) {
  std::istringstream in(text);
  std::string line;
  for (std::size_t i = 0; i <= row; ++i) std::getline(in, line);
  std::vector<std::string> f;
  std::istringstream l(line);
  for (std::string x; std::getline(l, x, ',');) f.push_back(x);
  return f;
}

// Every file of the run folder but the search's own output folder.
std::map<std::string, std::string> snapshot(const ScratchDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir.dir())) {
    const std::string rel = fs::relative(e.path(), dir.dir()).string();
    if (rel.rfind("search", 0) == 0 || !e.is_regular_file()) continue;
    files[rel] = dir.read(rel);
  }
  return files;
}

// A failed program run's scratch folder is kept and named in the message; returns its path
// after removing it.
std::string remove_kept(const RunResult& r) {
  const std::size_t at = r.err.find("its folder: ");
  if (at == std::string::npos) return "";
  const std::string kept = r.err.substr(at + 12, r.err.find(" (kept)", at) - at - 12);
  const bool was_there = fs::is_directory(kept);
  fs::remove_all(fs::path(kept).parent_path());
  return was_there ? kept : "(missing) " + kept;
}

struct Criterion {
  bool risk = true;  // P(SSB < level) at most prob; else P(SSB >= level) at least prob
  double level = 0, prob = 0;
  int first = kFirstProjection, last = kFirstProjection + kProjectionYears - 1;
};
// The criterion as counted here: the worst yearly probability over the judged years.
double worst(const std::vector<std::vector<double>>& runs, const Criterion& c) {
  double w = c.risk ? 0.0 : 1.0;
  for (int y = c.first; y <= c.last; ++y) {
    int n = 0;
    for (const auto& run : runs) {
      const double ssb = run[static_cast<std::size_t>(y - kFirstProjection)];
      n += c.risk ? (ssb < c.level) : (ssb >= c.level);
    }
    const double p = static_cast<double>(n) / static_cast<double>(runs.size());
    w = c.risk ? std::max(w, p) : std::min(w, p);
  }
  return w;
}
bool passes(double w, const Criterion& c) { return c.risk ? w <= c.prob + 1e-12 : w >= c.prob - 1e-12; }

// Runs new-hakecast on the stock with the given scenarios and returns the bootstrap runs of a
// year table (SSB unless another is named, with the program's arguments it needs).
std::vector<std::vector<std::vector<double>>> project(const std::vector<std::string>& scenarios,
                                                      const std::map<std::string, std::string>& extra = {},
                                                      const std::string& table = "SSBIO-1.OUT",
                                                      const std::vector<std::string>& args = {}) {
  ScratchDir s("search-check", ScratchDir::Use::kProgram);
  s.write(search_stock_files());
  std::string scn = std::to_string(scenarios.size()) + "\n";
  for (const auto& x : scenarios) scn += x;
  s.write("proj.scn", scn);
  s.write(extra);
  const RunResult r = s.run(HAKE_NEW_EXE, args, "stock.ctl\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(s.exists("RUN-INCOMPLETE"));
  auto ssb = bootstrap_values(s.read(table));
  if (extra.count("proj.scn") == 0) {
    EXPECT_EQ(ssb.size(), scenarios.size());
  }
  for (const auto& sc : ssb) EXPECT_EQ(sc.size(), static_cast<std::size_t>(kSearchBoots));
  return ssb;
}

// Scenario 1 of the stock (catch 1e6, F 0.3) before `from`, the trial limits from it on.
std::string trial(double catch_limit, double f_limit, int from = kFirstProjection) {
  const auto row = [&](double before, double v) {
    char buf[64];
    std::string s = "1 1";
    for (int y = kFirstProjection; y < kFirstProjection + kProjectionYears; ++y) {
      std::snprintf(buf, sizeof buf, " %.17g", y < from ? before : v);
      s += buf;
    }
    return s + "\n";
  };
  return row(1e6, catch_limit) + "0\n" + row(0.3, f_limit) + "-1\n";
}

struct FoundCase {
  const char* name;
  std::string args;
  bool vary_f;
  Criterion crit;
  double precision;
  int from;
};

void PrintTo(const FoundCase& c, std::ostream* os) { *os << c.name; }

class SearchFinds : public ::testing::TestWithParam<FoundCase> {};

TEST_P(SearchFinds, ValueFoundPassesAndTheNextAboveItFails) {
  const FoundCase& c = GetParam();
  ScratchDir dir("search", ScratchDir::Use::kProgram);
  dir.write(search_stock_files());
  const auto before = snapshot(dir);
  const RunResult r = run_search_tool(dir, c.args);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Found: "), std::string::npos) << r.out;
  EXPECT_EQ(snapshot(dir), before);  // the run's own files are untouched

  const std::string result = dir.read("search/result.csv");
  ASSERT_EQ(csv_row(result, 0), (std::vector<std::string>{"vary", "box", "fleet", "value", "criterion", "year",
                                                           "next_value", "next_criterion"}));
  const auto row = csv_row(result, 1);
  ASSERT_EQ(row.size(), 8u) << result;
  EXPECT_EQ(row[0], c.vary_f ? "f" : "catch");
  const double value = std::stod(row[3]), next = std::stod(row[6]);
  EXPECT_GT(next, value);
  EXPECT_LE(next - value, c.precision * value) << result;

  // The program at both values, counted here.
  const auto at = [&](double v) { return c.vary_f ? trial(1e15, v, c.from) : trial(v, 2.0, c.from); };
  const auto ssb = project({at(value), at(next)});
  const double w_found = worst(ssb[0], c.crit), w_next = worst(ssb[1], c.crit);
  EXPECT_TRUE(passes(w_found, c.crit)) << value << ": " << w_found;
  EXPECT_FALSE(passes(w_next, c.crit)) << next << ": " << w_next;
  EXPECT_DOUBLE_EQ(std::stod(row[4]), w_found);
  EXPECT_DOUBLE_EQ(std::stod(row[7]), w_next);

  // found.scn is the scenario of the value found, and runs as it stands.
  const auto again = project({}, {{"proj.scn", dir.read("search/found.scn")}});
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0], ssb[0]);

  // Every trial is in search.csv, the two of the result among them.
  const std::string trials = dir.read("search/search.csv");
  EXPECT_EQ(csv_row(trials, 0).at(1), "value");
  EXPECT_NE(trials.find("," + row[3] + "," + row[4] + ","), std::string::npos) << trials;
  EXPECT_NE(dir.read("search/result.txt").find("Found: "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Stock, SearchFinds,
    ::testing::Values(
        FoundCase{"CatchUnderBlim", "--blim 1.5 --risk 0.1", false, {true, 1.5, 0.1}, 0.01, kFirstProjection},
        FoundCase{"FRebuildingAboveBpa", "--vary f --bpa 1.8 --prob 60% --by-year 2008", true,
                  {false, 1.8, 0.6, 2008}, 0.01, kFirstProjection},
        FoundCase{"CatchFromALaterYearInSomeYears",
                  "--blim 1.6 --risk 0.05 --years 2008-2012 --from-year 2006 --precision 0.02 --per-run 3",
                  false, {true, 1.6, 0.05, 2008, 2012}, 0.02, 2006}),
    [](const auto& p) { return std::string(p.param.name); });

// P*: the largest catch with P(Fbar2-4 > FMSY) at most P in every year; the Fbar of both the
// value found and the next one tried counted here from the program's own FBART table.
TEST(SearchPStar, CatchFoundKeepsFbarAboveFmsyRareEnoughAndTheNextDoesNot) {
  const double fmsy = 0.25, pstar = 0.2;
  ScratchDir dir("search", ScratchDir::Use::kProgram);
  dir.write(search_stock_files());
  const RunResult r = run_search_tool(dir, "--fbar 2-4 --fmsy 0.25 --pstar 20% --per-run 3");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("P(Fbar(2-4) > 0.25) at most 20% in every year 2004-2012"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("P(Fbar > FMSY)"), std::string::npos) << r.out;
  const auto row = csv_row(dir.read("search/result.csv"), 1);
  ASSERT_EQ(row.size(), 8u);
  const double value = std::stod(row[3]), next = std::stod(row[6]);
  EXPECT_LE(next - value, 0.01 * value);

  const auto fbar = project({trial(value, 2.0), trial(next, 2.0)}, {}, "FBART-1.OUT", {"--fbar", "2-4"});
  ASSERT_EQ(fbar.size(), 2u);
  const auto worst_share = [&](const std::vector<std::vector<double>>& runs) {
    double w = 0;
    for (int y = 0; y < kProjectionYears; ++y) {
      int above = 0;
      for (const auto& run : runs) above += run[static_cast<std::size_t>(y)] > fmsy;
      w = std::max(w, static_cast<double>(above) / static_cast<double>(runs.size()));
    }
    return w;
  };
  const double w_found = worst_share(fbar[0]), w_next = worst_share(fbar[1]);
  EXPECT_LE(w_found, pstar + 1e-12) << value;
  EXPECT_GT(w_next, pstar + 1e-12) << next;
  EXPECT_DOUBLE_EQ(std::stod(row[4]), w_found);
  EXPECT_DOUBLE_EQ(std::stod(row[7]), w_next);
  // Some runs already fish above FMSY at the value found: the criterion binds on the count.
  EXPECT_GT(w_found, 0.0);
}

struct EdgeCase {
  const char* name;
  std::string args;
  const char* says;
  const char* result;  // result.csv row
  std::string checked;  // the scenario that shows it, run here
  Criterion crit;
  bool passes_there;
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class SearchWithoutAnswer : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(SearchWithoutAnswer, SaysSoWithExitStatusOne) {
  const EdgeCase& c = GetParam();
  ScratchDir dir("search", ScratchDir::Use::kProgram);
  dir.write(search_stock_files());
  const RunResult r = run_search_tool(dir, c.args);
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  EXPECT_NE(dir.read("search/result.txt").find(c.says), std::string::npos);
  EXPECT_EQ(csv_row(dir.read("search/result.csv"), 1), csv_row(std::string("\n") + c.result, 1));
  EXPECT_FALSE(dir.exists("search/found.scn"));
  const auto ssb = project({c.checked});
  EXPECT_EQ(passes(worst(ssb[0], c.crit), c.crit), c.passes_there);
}

INSTANTIATE_TEST_SUITE_P(
    Stock, SearchWithoutAnswer,
    ::testing::Values(
        // Every run is below 5 even with no fishing.
        EdgeCase{"EvenZeroCatchFails", "--blim 5 --risk 0.1", "Not attainable: even a catch of 0 fails",
                 "catch,1,1,NA,NA,NA,0,1", trial(0, 2.0), {true, 5, 0.1}, false},
        EdgeCase{"EvenZeroFFails", "--vary f --blim 5 --risk 0.1", "Not attainable: even an F of 0 fails",
                 "f,1,1,NA,NA,NA,0,1", trial(1e15, 0), {true, 5, 0.1}, false},
        EdgeCase{"CatchNeverBindsBelowTheFCap", "--blim 0.001 --risk 0.1 --f-cap 1.5",
                 "does not bind below the cap", "catch,1,1,Inf,0,2004,NA,NA", trial(1e15, 1.5), {true, 0.001, 0.1},
                 true},
        EdgeCase{"FNeverBindsBelowFMax", "--vary f --f-max 0.05 --blim 1.5 --risk 0.1",
                 "does not bind below the cap", "f,1,1,0.05,0,2004,NA,NA", trial(1e15, 0.05), {true, 1.5, 0.1},
                 true}),
    [](const auto& p) { return std::string(p.param.name); });

struct FailCase {
  const char* name;
  std::map<std::string, std::string> files;  // written over the stock's
  std::vector<std::string> remove;
  std::string program;  // a script body; "" = new-hakecast
  std::string args;
  const char* says;
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class SearchStopsOnAFailedRun : public ::testing::TestWithParam<FailCase> {};

TEST_P(SearchStopsOnAFailedRun, WithTheProgramsMessageAndExitStatusTwo) {
  const FailCase& c = GetParam();
  ScratchDir dir("search", ScratchDir::Use::kProgram);
  dir.write(search_stock_files());
  dir.write(c.files);
  for (const auto& f : c.remove) fs::remove(dir.path(f));
  std::string args = c.args;
  if (!c.program.empty()) {
    const fs::path script = dir.dir().parent_path() / "fake-program";
    std::ofstream(script) << "#!/bin/sh\n" << c.program << "\n";
    fs::permissions(script, fs::perms::owner_all);
    args += " --program '" + script.string() + "'";
  }
  const RunResult r = run_search_tool(dir, "--blim 1.5 --risk 0.1 " + args);
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_NE(r.err.find("failed"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("spawner-recruit"), std::string::npos) << r.err;  // no answer was "no"
  EXPECT_EQ(r.out.find("passes"), std::string::npos) << r.out;  // nothing was judged
  EXPECT_FALSE(dir.exists("search/result.csv"));
  // The failed run's folder is kept for a look, and named.
  const std::string kept = remove_kept(r);
  EXPECT_FALSE(kept.empty()) << r.err;
  EXPECT_EQ(kept.rfind("(missing)", 0), std::string::npos) << kept;
}

const std::string kRealProgram = std::string("'") + HAKE_NEW_EXE + "'";

INSTANTIATE_TEST_SUITE_P(
    Stock, SearchStopsOnAFailedRun,
    ::testing::Values(
        FailCase{"InputMissing", {}, {"naa.txt"}, "", "", "naa.txt"},
        // The programs exit 0 after an error message: the message, not the status, tells.
        FailCase{"ErrorLineWithStatusZero", {}, {}, kRealProgram + " >/dev/null; echo ' ERROR: DISK FULL'; exit 0",
                 "", "ERROR: DISK FULL"},
        // Without an answer beginning with N, no question stopped it: what is missing is all.
        FailCase{"NoTablesWritten", {}, {}, "exit 0", "",
                 "SSBIO-1.OUT of box 1 is missing\nIt ended with exit status 0 and no error message, but did not "
                 "write the table named above."},
        FailCase{"IncompleteMarkerLeft", {}, {}, kRealProgram + "; echo 'Cause: killed' > RUN-INCOMPLETE",
                 "", "RUN-INCOMPLETE"},
        // A relation fitted with the recruitment penalty asks for its years; answers.txt
        // gives only the control-file name.
        FailCase{"QuestionNotAnswered", {{"sr.txt", " 1 11 1000 500 0.5 0.0 0.0\n"}}, {}, "", "",
                 "asked a question that the answers do not cover"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SearchAnswers, TheUsersAnswersReachEveryProgramRun) {
  ScratchDir dir("search", ScratchDir::Use::kProgram);
  dir.write(search_stock_files());
  dir.write("sr.txt", " 1 11 1000 500 0.5 0.0 0.0\n");
  dir.write("penalty.txt", "whatever.ctl\n-1 -1\n");  // the first line is taken from the command line
  const RunResult r = run_search_tool(dir, "--blim 1.5 --risk 0.1 --answers penalty.txt");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("answers: penalty.txt"), std::string::npos) << r.out;
}

// The yes/no question comes in every run of every trial scenario; the user's run answered it
// for one scenario only.
TEST(SearchAnswers, TheQuestionOfEveryRunAndScenarioIsAnsweredAsTheUsersRunDid) {
  struct Case {
    const char* answers;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"stock.ctl\nyes\nyes\nyes\nyes\nyes\n", 0, "Found: "},
      {"stock.ctl\n", 2, "asked a question that the answers do not cover"},
      {"stock.ctl\nno\n", 2, "It stopped without a message"},
  };
  for (const Case& c : cases) {
    ScratchDir dir("search", ScratchDir::Use::kProgram);
    dir.write(two_box_stock_files());
    dir.write("answers.txt", c.answers);
    const RunResult r = run_search_tool(dir, "--box 2 --blim 1.5 --risk 0.25 --per-run 3");
    EXPECT_EQ(r.status, c.status) << c.answers << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
    remove_kept(r);
    if (c.status != 0) continue;
    // Three trial scenarios a program run after the first: 4 + 1 runs in each.
    EXPECT_NE(r.out.find("program run 2: 3 trials"), std::string::npos) << r.out;
    const auto row = csv_row(dir.read("search/result.csv"), 1);
    ASSERT_EQ(row.size(), 8u);
    EXPECT_EQ(row[1], "2");
  }
}

// Release 2.01 opens proj.ctl before it asks for a name: with that name it is given none.
TEST(SearchRelease201, RunsUnderEitherControlFileName) {
  std::string results[2];
  for (int i = 0; i < 2; ++i) {
    ScratchDir dir("search", ScratchDir::Use::kProgram);
    auto files = search_stock_files();
    if (i == 1) {
      files["proj.ctl"] = files["stock.ctl"];
      files.erase("stock.ctl");
      files["answers.txt"] = "proj.ctl\n";
    }
    dir.write(files);
    const std::string cmd = "cd '" + dir.dir().string() + "' && '" + HAKE_SEARCH_EXE + "' " +
                            (i == 0 ? "stock.ctl" : "proj.ctl") + " --blim 1.5 --risk 0.1 --program '" +
                            HAKE_OLD_EXE + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << (i == 0 ? "stock.ctl" : "proj.ctl");
    results[i] = dir.read("search/result.csv");
  }
  EXPECT_EQ(results[0], results[1]);
  EXPECT_NE(results[0].find("\ncatch,1,1,"), std::string::npos) << results[0];
}

struct UsageCase {
  std::string args;
  const char* says;
};

TEST(SearchCommandLine, BadValuesStopBeforeAnyRunWithExitStatusTwo) {
  ScratchDir dir("search", ScratchDir::Use::kProgram);
  dir.write(search_stock_files());
  const UsageCase cases[] = {
      {"--blim 1.5", "--blim needs --risk"},
      {"--risk 0.1", "give one criterion"},
      {"--blim 1.5 --risk 0.1 --bpa 2 --prob 0.5 --by-year 2008", "give one criterion"},
      {"--bpa 2 --prob 0.5", "--bpa needs --prob P and --by-year Y"},
      {"--blim 1.5 --risk 1.2", "--risk is a probability"},
      {"--blim -1 --risk 0.1", "--blim must be above 0"},
      {"--blim 1.5 --risk 0.1 --box 2", "--box 2: the run has 1 box"},
      {"--blim 1.5 --risk 0.1 --fleet 2", "--fleet 2: box 1 has 1 fleet"},
      {"--blim 1.5 --risk 0.1 --from-year 2003", "--from-year 2003 is not a projection year of the run (2004-2012)"},
      {"--blim 1.5 --risk 0.1 --years 2004-2013", "--years 2013 is not a projection year"},
      {"--blim 1.5 --risk 0.1 --from-year 2008 --years 2004-2007",
       "--years 2004-2007 lies wholly before --from-year 2008: the varied catch cannot change those years"},
      {"--fbar 2-4 --fmsy 0.25 --pstar 0.1 --from-year 2010 --years 2005",
       "--years 2005 lies wholly before --from-year 2010"},
      // 0 is a year given, not a year left out.
      {"--blim 1.5 --risk 0.1 --from-year 0", "--from-year 0 is not a projection year of the run (2004-2012)"},
      {"--bpa 2 --prob 0.5 --by-year 0", "--by-year 0 is not a projection year of the run (2004-2012)"},
      {"--blim 1.5 --risk 0.1 --vary quota", "--vary takes catch or f"},
      {"--blim 1.5 --risk 0.1 --precision 1", "--precision is relative and below 1"},
      {"--blim 1.5 --risk 0.1 --per-run 0", "--per-run takes 1 to 100"},
      {"--blim 1.5 --risk 0.1 --colour red", "unknown option '--colour'"},
      {"--blim 1.5 --risk 0.1 --program /no/such/program", "cannot find the program /no/such/program"},
      {"--blim 1.5 --risk 0.1 --answers nothere.txt", "the answers file nothere.txt does not exist"},
      {"--blim 1.5 --risk 0.1 --out .", "is the run folder itself"},
      {"--blim 1.5 --risk 0.1 --out stock.ctl", "--out stock.ctl: cannot create the folder"},
      {"--pstar 0.1", "--pstar needs --fbar A1-A2 and --fmsy V"},
      {"--fbar 2-4 --fmsy 0.25 --pstar 0.1 --vary f", "with --vary f the F is set, not found"},
      {"--fbar 2-6 --fmsy 0.25 --pstar 0.1", "--fbar 2-6: the ages are not all ages of box 1, which has ages 1 to 4"},
      {"--fbar 4-2 --fmsy 0.25 --pstar 0.1", "--fbar 4-2: the first age is above the last"},
      {"--blim 1.5 --risk 0.1 --fmsy 0.25", "--fbar and --fmsy go with --pstar"},
      {"--blim 1.5 --risk 0.1 --fbar 2-4 --fmsy 0.25 --pstar 0.1", "give one criterion"},
      // The program's own options, checked before its first run.
      {"--blim 1.5 --risk 0.1 --discard-weights waa.txt", "--discard-weights needs --fbar A1-A2"},
      {"--blim 1.5 --risk 0.1 --fbar 2-4 --discard-weights nothere.txt",
       "--discard-weights nothere.txt: no such file in the run folder"},
      {"--blim 1.5 --risk 0.1 --forecast-means 0", "--forecast-means needs a whole number of years of at least 1"},
      {"--blim 1.5 --risk 0.1 --forecast-means 4", "--forecast-means 4 asks for more years than the 3 assessment years"},
      {"--blim 1.5 --risk 0.1 --units thousands,lb", "the unit of weights must be g, kg or t"},
  };
  for (const UsageCase& c : cases) {
    const RunResult r = run_search_tool(dir, c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(r.err.rfind("hakecast-search: error: ", 0), 0u) << r.err;
  }
  EXPECT_FALSE(dir.exists("search"));

  // A run without bootstrap runs has nothing to count the criterion over.
  dir.write("stock.ctl", search_control("# search test stock", 1, 0, 2012));
  for (const char* args : {"--blim 1.5 --risk 0.1", "--fbar 2-4 --fmsy 0.25 --pstar 0.1"}) {
    const RunResult r = run_search_tool(dir, args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err.find("hakecast-search: error: the run has no bootstrap runs (0 in the control file)"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("program run 1"), std::string::npos) << r.out;
  }
  dir.write("stock.ctl", search_control("# search test stock", 1, kSearchBoots, 2012));

  // A scenario file the program cannot read is named with its line, as a compiler would.
  dir.write("proj.scn", "1\n1 1 5 5 5\n0\n1 1 0.3 x\n-1\n");
  const RunResult bad = run_search_tool(dir, "--blim 1.5 --risk 0.1");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err.rfind("proj.scn:", 0), 0u) << bad.err;
  EXPECT_NE(bad.err.find(": error: "), std::string::npos) << bad.err;

  const RunResult help = run_search_tool(dir, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: hakecast-search"), std::string::npos);
}

}  // namespace
}  // namespace hake::testing
