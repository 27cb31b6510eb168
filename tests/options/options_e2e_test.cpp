// hakecast-options on a stock the tests make: every row's target is checked on the tables of
// new-hakecast run here on the scenarios.scn the tool wrote, read by the tests' own reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "options/options_fixture.hpp"

namespace hake::testing {
namespace {

constexpr int kAdvice = 2006;

RunResult run_options(const ScratchDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> all{"stock.ctl"};
  all.insert(all.end(), args.begin(), args.end());
  return dir.run(HAKE_OPTIONS_EXE, all, "", 300);
}

// The tables of new-hakecast run on the tool's scenarios.scn in a fresh copy of the stock.
struct Rerun {
  TableTokens fbar, ssb, yield, catches;
};
Rerun rerun(const std::map<std::string, std::string>& stock, const std::string& scenarios) {
  ScratchDir s("rerun", ScratchDir::Use::kProgram);
  s.write(stock);
  s.write("proj.scn", scenarios);
  const RunResult r = s.run(HAKE_NEW_EXE, {"--fbar", "2-3"}, "stock.ctl\n");
  EXPECT_EQ(r.status, 0) << r.out;
  return {table_tokens(s.read("FBART-1.OUT")), table_tokens(s.read("SSBIO-1.OUT")), table_tokens(s.read("YIELD-1.OUT")),
          table_tokens(s.read("CATCH-1.OUT"))};
}

double csv(const std::map<std::string, std::string>& row, const std::string& col) { return std::stod(row.at(col)); }

// Every record of every scenario holds the same values before the advice year.
void expect_shared_years(const TableTokens& t, const std::string& table) {
  const auto& first = t.begin()->second;
  for (const auto& [scenario, runs] : t)
    for (const auto& [run, values] : runs)
      for (int y = kFirstYear; y < kAdvice; ++y) {
        const std::size_t j = static_cast<std::size_t>(y - kFirstYear);
        EXPECT_EQ(values.at(j), first.at(run).at(j)) << table << " scenario " << scenario << " run " << run << " " << y;
      }
}

// F = 0 and status quo first, to set SSB levels the rows can reach.
struct Levels {
  double ssb_f0, ssb_sq, ssb_advice;
};
Levels probe(const ScratchDir& dir) {
  const RunResult r = run_options(dir, {"--advice-year", "2006", "--fbar", "2-3", "--rows", "f0,fsq"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const auto rows = read_csv(dir.read("options/options.csv"));
  EXPECT_EQ(rows.size(), 2u);
  const double ssb_next = csv(rows.at(0), "ssb_next"), change = csv(rows.at(0), "ssb_change_pct");
  return {ssb_next, csv(rows.at(1), "ssb_next"), ssb_next / (1.0 + change / 100.0)};
}

TEST(OptionsE2e, EveryRowMeetsItsTargetOnTheTablesOfItsScenario) {
  ScratchDir dir("options", ScratchDir::Use::kProgram);
  const auto stock = options_stock_files();
  dir.write(stock);
  const Levels lv = probe(dir);
  ASSERT_GT(lv.ssb_f0, lv.ssb_sq);
  // Levels between SSB at status quo and at F = 0 need less F than status quo; one below it more.
  const double blim = lv.ssb_sq * 0.9, bpa = 0.5 * (lv.ssb_sq + lv.ssb_f0);
  const double btrigger = 0.8 * lv.ssb_advice;  // below SSB: the MSY approach is FMSY
  const RunResult r = run_options(
      dir, {"--advice-year", "2006", "--fbar", "2-3", "--intermediate", "sq", "--fmsy", "0.25", "--fmsy-lower", "0.2",
            "--fmsy-upper", "0.3", "--fpa", "0.35", "--flim", "0.5", "--blim", std::to_string(blim), "--bpa",
            std::to_string(bpa), "--btrigger", std::to_string(btrigger), "--tac", "0.3", "--advice", "0.25", "--f",
            "0.15", "--catch", "0.2"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const auto rows = read_csv(dir.read("options/options.csv"));
  const std::vector<std::string> keys{"msy_approach", "f0", "fpa", "flim", "fmsy", "fmsy_lower", "fmsy_upper",
                                      "ssb_blim", "ssb_bpa", "ssb_btrigger", "fsq", "rollover", "f_0.15", "catch_0.2"};
  ASSERT_EQ(rows.size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(rows[i].at("key"), keys[i]);
  EXPECT_NE(dir.read("options/options.txt").find("Catch options for 2006"), std::string::npos);

  const Rerun t = rerun(stock, dir.read("options/scenarios.scn"));
  ASSERT_EQ(t.fbar.size(), keys.size());
  struct Target {
    std::string key;
    double fbar, ssb_next;  // NaN: not this row's target
  };
  const double nan = std::nan("");
  const std::vector<Target> targets{{"msy_approach", 0.25, nan}, {"f0", 0.0, nan},        {"fpa", 0.35, nan},
                                    {"flim", 0.5, nan},          {"fmsy", 0.25, nan},     {"fmsy_lower", 0.2, nan},
                                    {"fmsy_upper", 0.3, nan},    {"ssb_blim", nan, blim}, {"ssb_bpa", nan, bpa},
                                    {"ssb_btrigger", nan, btrigger}, {"f_0.15", 0.15, nan}};
  for (const Target& g : targets) {
    std::size_t i = 0;
    while (keys[i] != g.key) ++i;
    const int s = static_cast<int>(i) + 1;
    if (!std::isnan(g.fbar)) {
      EXPECT_NEAR(run0(t.fbar, s, kAdvice), g.fbar, table_half_unit(g.fbar) * 1.000001) << g.key;
    }
    if (!std::isnan(g.ssb_next)) {
      EXPECT_NEAR(run0(t.ssb, s, kAdvice + 1), g.ssb_next, table_half_unit(g.ssb_next) * 1.000001) << g.key;
    }
    // The table's values are those of its scenario.
    EXPECT_DOUBLE_EQ(csv(rows[i], "fbar"), run0(t.fbar, s, kAdvice)) << g.key;
    EXPECT_DOUBLE_EQ(csv(rows[i], "ssb_next"), run0(t.ssb, s, kAdvice + 1)) << g.key;
    EXPECT_DOUBLE_EQ(csv(rows[i], "catch_total"), run0(t.catches, s, kAdvice)) << g.key;
    EXPECT_DOUBLE_EQ(csv(rows[i], "landings"), run0(t.yield, s, kAdvice)) << g.key;
  }
  // F = 0 catches nothing; the ssb_bpa row fishes less than status quo, ssb_blim more.
  EXPECT_EQ(run0(t.catches, 2, kAdvice), 0.0);
  EXPECT_EQ(run0(t.yield, 2, kAdvice), 0.0);
  EXPECT_LT(csv(rows[8], "fbar"), csv(rows[10], "fbar"));
  EXPECT_GT(csv(rows[7], "fbar"), csv(rows[10], "fbar"));
  // Catch rows limit landings (thousands of the yield unit); discards come on top.
  EXPECT_NEAR(run0(t.yield, 12, kAdvice), 300.0, table_half_unit(300.0));
  EXPECT_NEAR(run0(t.yield, 14, kAdvice), 200.0, table_half_unit(200.0));
  EXPECT_GT(run0(t.catches, 14, kAdvice), 200.0);
  EXPECT_NEAR(csv(rows[11], "tac_change_pct"), 0.0, 0.1);
  EXPECT_NEAR(csv(rows[13], "advice_change_pct"), 100.0 * (0.2 - 0.25) / 0.25, 0.1);
  for (const auto* table : {&t.fbar, &t.ssb, &t.yield, &t.catches}) expect_shared_years(*table, "table");
  // Status quo keeps each run's own current F: the -999 code.
  const std::string scn = dir.read("options/scenarios.scn");
  EXPECT_NE(scn.find("# scenario 11: fsq"), std::string::npos);
  EXPECT_NE(scn.find("-999 -999 -999 -999 -999 -999 -999"), std::string::npos);
  EXPECT_NE(dir.read("options/options.txt").find("-999 code"), std::string::npos);
  EXPECT_NE(dir.read("options/trials.csv").find("program_run,scenario,trial,rows,factor,fbar,ssb,ssb_next"),
            std::string::npos);
  EXPECT_NE(r.out.find("program run 1:"), std::string::npos);
}

// Spawning in mid-year: SSB of the advice year depends on its F, so the MSY approach is a fixed
// point; MSY Btrigger above SSB also leaves its own SSB row out of reach. The intermediate
// years carry a catch limit that binds.
TEST(OptionsE2e, MsyApproachBelowBtriggerIsAFixedPointAndAnUnreachableLevelIsReported) {
  ScratchDir dir("options", ScratchDir::Use::kProgram);
  const auto stock = options_stock_files(6);
  dir.write(stock);
  const Levels lv = probe(dir);
  const double btrigger = 2.0 * lv.ssb_f0;
  const RunResult r = run_options(dir, {"--advice-year", "2006", "--fbar", "2-3", "--intermediate", "tac", "0.3",
                                        "--fmsy", "0.25", "--btrigger", std::to_string(btrigger), "--rows",
                                        "msy_approach,ssb_btrigger,f0,fsq"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const auto rows = read_csv(dir.read("options/options.csv"));
  ASSERT_EQ(rows.size(), 4u);
  // In the standard order, whatever the order of --rows.
  EXPECT_EQ(rows[1].at("key"), "f0");
  EXPECT_EQ(rows[2].at("key"), "ssb_btrigger");
  EXPECT_EQ(rows[2].at("fbar"), "NA");
  const std::string txt = dir.read("options/options.txt");
  EXPECT_NE(txt.find("not attainable"), std::string::npos);
  EXPECT_NE(txt.find("ssb_btrigger not attainable: even F = 0 leaves SSB 2007 at "), std::string::npos) << txt;

  const Rerun t = rerun(stock, dir.read("options/scenarios.scn"));
  ASSERT_EQ(t.fbar.size(), 3u);  // the unreachable row has no scenario
  // SSB of the advice year moves with its F, so the test is of a fixed point.
  EXPECT_NE(run0(t.ssb, 2, kAdvice), run0(t.ssb, 3, kAdvice));
  const double ssb = run0(t.ssb, 1, kAdvice), fbar = run0(t.fbar, 1, kAdvice);
  const double want = 0.25 * ssb / btrigger;
  EXPECT_NEAR(fbar, want, table_half_unit(want) + 0.25 * table_half_unit(ssb) / btrigger + 1e-12);
  EXPECT_EQ(rows[0].at("basis"), "MSY approach: FMSY x SSB 2006/MSY Btrigger");
  // A binding catch limit draws from the shared random stream: the years before agree to
  // table precision.
  for (const auto* table : {&t.fbar, &t.ssb, &t.yield}) expect_shared_years(*table, "table");
  EXPECT_NEAR(run0(t.yield, 1, 2004), 300.0, table_half_unit(300.0));
}

// The pstar row: the largest landings of fleet 1 from the advice year with P(Fbar > FMSY) at
// most P* in that year. The catch found and the next one tried (named in the notes) are run
// here from scenarios written by the test, and the bootstrap runs counted from FBART-1.OUT.
TEST(OptionsE2e, PStarRowKeepsFbarAboveFmsyRareEnoughAndTheNextCatchDoesNot) {
  ScratchDir dir("options", ScratchDir::Use::kProgram);
  const auto stock = options_stock_files();
  dir.write(stock);
  const RunResult r =
      run_options(dir, {"--advice-year", "2006", "--fbar", "2-3", "--fmsy", "0.25", "--pstar", "20%", "--rows", "pstar"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const auto rows = read_csv(dir.read("options/options.csv"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("key"), "pstar");
  const std::string txt = dir.read("options/options.txt");
  const std::string say = "pstar: catch ";
  const std::size_t at = txt.find(say);
  ASSERT_NE(at, std::string::npos) << txt;
  const double found = std::stod(txt.substr(at + say.size()));
  const std::size_t next_at = txt.find("; ", at);
  ASSERT_NE(next_at, std::string::npos) << txt;
  const double next = std::stod(txt.substr(next_at + 2));
  EXPECT_GT(next, found);
  EXPECT_LE(next - found, 0.001 * found) << txt;

  // Scenario 1 (catch 1e6, F 0.3) before 2006; from 2006 the catch limit, F at most 2.
  const auto scenario = [](double c) {
    std::string q = "1 1", f = "1 1";
    for (int y = 2004; y <= 2012; ++y) {
      q += " " + (y < kAdvice ? std::string("1e6") : std::to_string(c));
      f += y < kAdvice ? " 0.3" : " 2";
    }
    return q + "\n0\n" + f + "\n-1\n";
  };
  const Rerun t = rerun(stock, "2\n" + scenario(found) + scenario(next));
  const auto share_above = [&](int s) {
    int above = 0, runs = 0;
    for (const auto& [run, values] : t.fbar.at(s)) {
      if (run == 0) continue;
      ++runs;
      above += std::stod(values.at(static_cast<std::size_t>(kAdvice - kFirstYear))) > 0.25;
    }
    EXPECT_EQ(runs, kSearchBoots);
    return static_cast<double>(above) / static_cast<double>(runs);
  };
  EXPECT_LE(share_above(1), 0.2 + 1e-12) << found;
  EXPECT_GT(share_above(2), 0.2 + 1e-12) << next;
  // The table's row is that scenario, and the catch limit is its landings.
  const Rerun own = rerun(stock, dir.read("options/scenarios.scn"));
  EXPECT_EQ(own.fbar.at(1), t.fbar.at(1));
  EXPECT_DOUBLE_EQ(csv(rows[0], "landings"), run0(t.yield, 1, kAdvice));
  EXPECT_NEAR(run0(t.yield, 1, kAdvice), 1000.0 * found, table_half_unit(1000.0 * found));
}

TEST(OptionsE2e, BadInputStopsBeforeAnyProgramRun) {
  ScratchDir dir("options", ScratchDir::Use::kProgram);
  const auto stock = options_stock_files();
  dir.write(stock);
  const std::string& ctl = stock.at("stock.ctl");
  dir.write("cut.ctl", ctl.substr(0, ctl.size() / 2));
  dir.write("noboots.ctl", search_control("# search test stock", 1, 0, 2012));
  struct Case {
    std::vector<std::string> args;
    std::string message;
    std::string control = "stock.ctl";
    std::string prefix = "hakecast-options: error: ";
  };
  const std::vector<std::string> base{"--advice-year", "2006", "--fbar", "2-3"};
  const auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> a = base;
    a.insert(a.end(), more.begin(), more.end());
    return a;
  };
  const std::vector<Case> cases{
      {with({"--rows", "fpa"}), "--rows: row fpa needs --fpa"},
      {with({"--rows", "fmsy,msy_approach", "--fmsy", "0.2"}), "row msy_approach needs --btrigger"},
      {with({"--rows", "fbar"}), "--rows: no row 'fbar'"},
      {{"--fbar", "2-3"}, "--advice-year Y is needed"},
      {{"--advice-year", "2012", "--fbar", "2-3"}, "--advice-year 2012: the advice year and the year after"},
      {{"--advice-year", "2003", "--fbar", "2-3"}, "--advice-year 2003"},
      // Given, but out of range: not missing.
      {{"--advice-year", "0", "--fbar", "2-3"},
       "--advice-year 0: the advice year and the year after must be projection years (2004-2012)"},
      {with({"--box", "2"}), "--box 2: the run has 1 box"},
      {with({"--intermediate", "fixed"}), "--intermediate takes scenario1, sq or tac V"},
      {with({"--fmsy", "-1"}), "--fmsy -1: expected a positive number"},
      {with({"--f", "0.1,-0.5"}), "--f -0.5: expected 0 or a positive number"},
      {with({"--tac", "-1"}), "--tac -1: expected 0 or a positive number"},
      // Reference points out of their order, also when the point between them is not given.
      {with({"--fmsy-lower", "0.3", "--fmsy-upper", "0.2"}), "--fmsy-lower is above --fmsy-upper (0.3 > 0.2)"},
      {with({"--fpa", "0.5", "--flim", "0.3"}), "--fpa is above --flim (0.5 > 0.3)"},
      {with({"--rows", "pstar", "--fmsy", "0.2"}), "row pstar needs --pstar"},
      {with({"--pstar", "1"}), "--pstar 1 is always met"},
      {{"--advice-year", "2006", "--fbar", "2-6"}, "--fbar 2-6: the ages are not all ages of box 1"},
      {with({"--fmsy", "0.2", "--pstar", "0.5", "--rows", "pstar"}),
       "row pstar: the run has no bootstrap runs (0 in the control file), and P(Fbar > FMSY) is counted over them",
       "noboots.ctl"},
      // A cut control file is named, as any file at fault is.
      {base, "End of file reached before all required inputs have", "cut.ctl", "cut.ctl: error: "},
  };
  for (const Case& c : cases) {
    std::vector<std::string> all{c.control};
    all.insert(all.end(), c.args.begin(), c.args.end());
    const RunResult r = dir.run(HAKE_OPTIONS_EXE, all, "", 300);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_EQ(r.err.rfind(c.prefix, 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("program run 1"), std::string::npos) << r.out;
    EXPECT_FALSE(dir.exists("options")) << c.message;
  }
}

TEST(OptionsE2e, AFailedProgramRunIsShownAndNothingIsWritten) {
  ScratchDir dir("options", ScratchDir::Use::kProgram);
  dir.write(options_stock_files());
  std::filesystem::remove(dir.path("naa.txt"));
  const RunResult r = run_options(dir, {"--advice-year", "2006", "--fbar", "2-3"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("program run 1"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("naa.txt"), std::string::npos) << r.err;
  EXPECT_FALSE(dir.exists("options"));  // not even an empty folder
  const std::size_t at = r.err.find("its folder: ");
  ASSERT_NE(at, std::string::npos);
  std::filesystem::remove_all(
      std::filesystem::path(r.err.substr(at + 12, r.err.find(" (kept)", at) - at - 12)).parent_path());
}

// A closed terminal stops the tool as Ctrl-C does: the program run ended, the scratch folder
// removed, and no output folder, though nothing is left to read the message.
TEST(OptionsE2e, AHangupEndsTheProgramRunAndRemovesTheScratchFolder) {
  ScratchDir dir("options", ScratchDir::Use::kProgram);
  auto files = options_stock_files();
  files["stock.ctl"] = search_control("# search test stock", 1, 3000, 2012);  // runs long enough
  dir.write(files);
  for (const bool closed : {true, false}) {
    const Stopped s = stop_during_run(dir, HAKE_OPTIONS_EXE, {"stock.ctl", "--advice-year", "2006", "--fbar", "2-3"},
                                      SIGHUP, closed);
    EXPECT_TRUE(s.exited) << "ended by signal " << s.killed_by;
    EXPECT_EQ(s.status, 128 + SIGHUP);
    EXPECT_FALSE(s.program_left);
    EXPECT_FALSE(s.scratch_left);
    EXPECT_FALSE(dir.exists("options"));
    if (!closed) {
      EXPECT_EQ(s.err, "hakecast-options: stopped by signal 1 (SIGHUP); the program run under way was ended and the "
                       "scratch folder removed (kept with --keep-work)\n");
    }
  }
}

// The plaice example (with 20 bootstrap runs), advice year 2019 after a status-quo 2018, one
// options table after another in the same folder. Every row that cannot be had says so in
// options.csv and options.txt, and a table of none of them is still written whole.
TEST(OptionsPlaice, EveryRowThatCannotBeHadSaysWhy) {
  ScratchDir dir("plaice", ScratchDir::Use::kProgram);
  write_plaice(dir);

  struct Row {
    std::string key, attained;
    std::string column = "", value = "";  // one value the row must have
  };
  struct Case {
    std::vector<std::string> args;
    std::vector<Row> rows;
    std::vector<std::string> notes;  // in options.txt
    bool scenarios;                  // scenarios.scn written
  };
  const std::string cap = "within its F cap (--f-max 2);\n  the values shown are those at the cap (landings 466900 t, Fbar 1.618)";
  const std::vector<Case> cases{
      // The fleet at F 2 lands 466,900 t in 2019: the roll-over TAC of 600 and a catch of 500
      // are not taken; 100 is.
      {{"--catch", "100,500", "--tac", "600", "--rows", "rollover"},
       {{"rollover", "no"}, {"catch_100", "yes"}, {"catch_500", "no"}},
       {"- rollover not attained: box 1, fleet 1 cannot take landings of 600 thousand t in 2019 " + cap,
        "- catch_500 not attained: box 1, fleet 1 cannot take landings of 500 thousand t in 2019 " + cap,
        "Roll-over TAC (not attained)", "Landings = 500 (not attained)"},
       true},
      // A TAC of 0 and an F of 0.00 are rows like any other.
      {{"--tac", "0", "--f", "0.00", "--rows", "rollover"}, {{"rollover", "yes", "landings", "0"}, {"f_0", "yes", "fbar", "0"}}, {}, true},
      // Even F 2 leaves SSB 2020 above all three levels: no row has a scenario.
      {{"--blim", "207.288", "--bpa", "290.203", "--btrigger", "564.599", "--rows", "ssb_blim,ssb_bpa,ssb_btrigger"},
       {{"ssb_blim", "no"}, {"ssb_bpa", "no"}, {"ssb_btrigger", "no"}},
       {"- ssb_blim not attainable: even the largest F allowed (--f-max 2, Fbar 1.618) leaves SSB 2020 at 570.1, "
        "above 207.288 (F = 0: 1206)",
        "- ssb_bpa not attainable: even the largest F allowed", "- ssb_btrigger not attainable: even the largest F allowed",
        "no row has a scenario to run, so there is no scenarios.scn"},
       false},
      {{"--fmsy", "4", "--rows", "fmsy"},
       {{"fmsy", "no"}},
       {"- fmsy not attainable: it needs an F above --f-max 2 (the largest Fbar allowed is 1.618)"},
       false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"ple4.ctl", "--advice-year", "2019", "--fbar", "2-6", "--intermediate", "sq"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = dir.run(HAKE_OPTIONS_EXE, args, "", 300);
    const std::string what = c.args.back();
    ASSERT_EQ(r.status, 0) << what << r.out << r.err;
    const auto rows = read_csv(dir.read("options/options.csv"));
    ASSERT_EQ(rows.size(), c.rows.size()) << what;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].at("key"), c.rows[i].key) << what;
      EXPECT_EQ(rows[i].at("attained"), c.rows[i].attained) << c.rows[i].key;
      const bool has_values = rows[i].at("fbar") != "NA";
      if (c.rows[i].attained == "no" && has_values) {
        // Held at the cap: the values reached, short of the limit.
        EXPECT_EQ(rows[i].at("fbar"), "1.618") << c.rows[i].key;
        EXPECT_LT(csv(rows[i], "landings"), 1000.0 * std::stod(c.rows[i].key == "rollover" ? "600" : "500"));
      }
      if (c.rows[i].attained == "yes") {
        EXPECT_TRUE(has_values) << c.rows[i].key;
      }
      if (!c.rows[i].column.empty()) {
        EXPECT_EQ(rows[i].at(c.rows[i].column), c.rows[i].value) << c.rows[i].key;
      }
    }
    const std::string txt = dir.read("options/options.txt");
    EXPECT_NE(r.out.find(txt), std::string::npos) << what;  // the console shows the table too
    for (const std::string& note : c.notes) EXPECT_NE(txt.find(note), std::string::npos) << note << "\n" << txt;
    // An earlier table's scenarios.scn does not stay beside a table without one.
    EXPECT_EQ(dir.exists("options/scenarios.scn"), c.scenarios) << what;
  }
}

// The plaice example against the published catch options of its 2018 advice, with the
// assessment's discard weights: within 3% with the forecast's three-year mean weights; with the
// last year's weights within the measured gap the guide explains (unwanted catch +3.9%, SSB
// 2020 +3.1%).
TEST(OptionsPlaice, PublishedRowsWithDiscardWeights) {
  ScratchDir dir("plaice", ScratchDir::Use::kProgram);
  write_plaice(dir);
  struct Published {
    const char* key;
    const char* column;
    double value;
    double gap_last_year;  // largest relative gap with the last year's weights
  } published[] = {
      {"msy_approach", "catch_total", 142217, 0.03}, {"msy_approach", "landings", 92764, 0.03},
      {"msy_approach", "discards", 49453, 0.04},     {"fsq", "landings", 88244, 0.03},
      {"fsq", "ssb_next", 1040, 0.035},
  };
  for (const bool means : {false, true}) {
    std::vector<std::string> args{"ple4.ctl", "--advice-year", "2019", "--fbar", "2-6", "--intermediate",
                                  "sq", "--fmsy", "0.21", "--blim", "207.288", "--bpa", "290.203",
                                  "--btrigger", "564.599", "--discard-weights", "dwaa.txt",
                                  "--rows", "msy_approach,fsq"};
    if (means) args.insert(args.end(), {"--forecast-means", "3"});
    const RunResult r = dir.run(HAKE_OPTIONS_EXE, args, "", 300);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const auto rows = read_csv(dir.read("options/options.csv"));
    for (const Published& p : published) {
      const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& x) { return x.at("key") == p.key; });
      ASSERT_NE(row, rows.end()) << p.key;
      const double gap = csv(*row, p.column) / p.value - 1.0;
      const std::string what = std::string(p.key) + " " + p.column + (means ? " (means)" : "");
      EXPECT_LT(std::fabs(gap), means ? 0.03 : p.gap_last_year) << what << " " << csv(*row, p.column);
      // The three-year mean weights bring every row closer.
      if (means) {
        EXPECT_LT(std::fabs(gap), 0.025) << what;
      }
    }
  }
}

}  // namespace
}  // namespace hake::testing
