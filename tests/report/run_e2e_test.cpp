// The report on tables the projection program really wrote: a small one-box stock run by
// new-hakecast with three scenarios, then hakecast-report with and without its control file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "fixtures/control_file.hpp"
#include "projection/stock_fixture.hpp"
#include "report_fixture.hpp"

namespace hake::report {
namespace {

using testing::ScratchDir;

// The projection tests' one-box stock (ages 1..4, assessed 2001-2003), projected to 2012.
std::string control_text(int boots = 0) {
  hake::testing::StockFixture stock;
  stock.last_year = 2012;
  stock.boots = boots;
  hake::testing::ControlFile cf = stock.control_file();
  cf.title = "# report test stock";
  return cf.text();
}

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
    dir = new ScratchDir;
    write_stock(*dir, 0);
    const std::string cmd = "cd '" + dir->dir().string() + "' && '" + HAKE_NEW_EXE +
                            "' <answers.txt >console.txt 2>&1";
    status = std::system(cmd.c_str());
  }
  static void write_stock(const ScratchDir& d, int boots) {
    d.write("proj.ctl", control_text(boots));
    d.write("proj.scn", scenarios());
    d.write("naa.txt", " 1 2001 1000 700 450 600\n 1 2002 1010 680 435 575\n 1 2003 1020 660 420 550\n");
    d.write("faa.txt", " 1 2001 0.1 0.25 0.3 0.3\n 1 2002 0.1 0.25 0.3 0.3\n 1 2003 0.1 0.25 0.3 0.3\n");
    std::string w;
    for (int g = 0; g <= 1; ++g)
      for (int y = 2001; y <= 2003; ++y)
        w += " 1 " + std::to_string(g) + " " + std::to_string(y) + " 0.2 0.5 0.9 1.4\n";
    d.write("waa.txt", w);
    d.write("caa.txt", " 1 1 2001 80 140 110 150\n 1 1 2002 80 140 110 150\n 1 1 2003 80 140 110 150\n");
    d.write("discard.txt", " 1 1 2001 0 0 0 0\n 1 1 2002 0 0 0 0\n 1 1 2003 0 0 0 0\n");
    d.write("m.txt", " 1 0.2 0.2 0.2 0.2\n");
    d.write("selmod.txt", " 1 1 0.5 1 1 1\n");
    d.write("sr.txt", " 1 0 1000 0.0 0.0 0.0 0.0\n");
    d.write("answers.txt", "proj.ctl\n");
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

  static ScratchDir* dir;
  static int status;
};
ScratchDir* ProjectedStock::dir = nullptr;
int ProjectedStock::status = -1;

TEST_F(ProjectedStock, WithTheControlFileOnlyProjectionYearsAreJudged) {
  ASSERT_EQ(status, 0) << dir->read("console.txt");
  ASSERT_TRUE(std::filesystem::exists(dir->dir() / "BENCH-1.OUT"));
  // A relative control file is the run directory's, wherever the tool is started.
  const auto r = testing::run_tool_exe(*dir, "cd / && ", "--control proj.ctl --out '" +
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
    if (l.rfind("1,SSBIO,thousand t,1,scenario 1,0,2004,NA,", 0) == 0) ssb2004 = std::stod(l.substr(l.rfind(',') + 1));
  const auto bench = lines(dir->read("with/benchmarks-1.csv"));
  ASSERT_EQ(bench.size(), 2u);
  ssbmsy = std::stod(testing::split_csv(bench[1])[7]);  // SSB_MSY
  ASSERT_GT(ssbmsy, 0);
  EXPECT_DOUBLE_EQ(std::stod(first[18]), ssb2004 / ssbmsy);
}

// Every tidy export against the file it came from, read here by splitting lines on blanks.
TEST_F(ProjectedStock, TidyExportsRoundTripTheirFiles) {
  ASSERT_EQ(status, 0);
  const auto r = testing::run_tool_exe(*dir, "--control proj.ctl --out '" + dir->path("tidy") + "' '" +
                                                 dir->dir().string() + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto tokens = [](const std::string& line) {
    std::vector<std::string> t;
    std::istringstream in(line);
    for (std::string x; in >> x;) t.push_back(x);
    return t;
  };
  const auto number = [](std::string t) {
    for (char& c : t)
      if (c == 'D') c = 'E';
    return t == "NA" ? std::nan("") : std::stod(t);
  };

  // Summaries: class|scenario|year|statistic -> value.
  std::map<std::string, std::string> exported;
  const auto sum = lines(dir->read("tidy/summaries-1.csv"));
  ASSERT_EQ(sum.front(), "class,unit,scenario,label,year,statistic,value");
  for (std::size_t i = 1; i < sum.size(); ++i) {
    const auto f = testing::split_csv(sum[i]);
    ASSERT_EQ(f.size(), 7u) << sum[i];
    EXPECT_TRUE(exported.emplace(f[0] + "|" + f[2] + "|" + f[4] + "|" + f[5], f[6]).second) << sum[i];
  }
  const char* stats[] = {"lower", "median", "upper", "mean", "run0", "sd"};
  std::size_t compared = 0;
  const auto compare = [&](const std::string& key_head, const std::vector<std::string>& values) {
    ASSERT_EQ(values.size(), 6u) << key_head;
    for (int k = 0; k < 6; ++k) {
      const auto it = exported.find(key_head + "|" + stats[k]);
      ASSERT_NE(it, exported.end()) << key_head << " " << stats[k];
      EXPECT_EQ(number(it->second), number(values[static_cast<std::size_t>(k)])) << key_head;
      ++compared;
    }
  };
  for (const char* code : {"SSBIO", "YIELD", "BIO_f", "BIO_t", "SSNUM", "RECRT", "Fapex", "SSBMSY",
                           "SSBF01", "SSBF20", "SSBF30", "SSBF40", "Fcurr"}) {
    const bool fleet = std::string(code) == "Fcurr";
    for (const auto& l : lines(dir->read(std::string(code) + "-1.STA"))) {
      const auto t = tokens(l);
      if (t.empty() || t[0] == "SCENARIO") continue;
      compare(fleet ? std::string(code) + "." + t[1] + "|" + t[0] + "|NA"
                    : std::string(code) + "|" + t[0] + "|" + t[1],
              std::vector<std::string>(t.begin() + 2, t.end()));
    }
  }
  const auto names = testing::split_csv(lines(dir->read("tidy/benchmarks-1.csv")).front());
  const auto bench = lines(dir->read("BENCH-1.STA"));
  for (std::size_t m = 1; m <= 38; ++m)
    compare("BENCH." + names[m + 1] + "|1|NA", tokens(bench[m].substr(28)));
  EXPECT_EQ(compared, exported.size());  // nothing exported that is not in a summary
  EXPECT_NE(dir->read("tidy/summaries-1.csv").find("\nSSBIO,thousand t,1,scenario 1,2004,median,"),
            std::string::npos);
  EXPECT_NE(dir->read("tidy/summaries-1.csv").find("\nSSBMSY,ratio,"), std::string::npos);

  // SR_PARMS.OUT: run, then type, two parameters, std. dev. and rho of the box.
  const auto sr = lines(dir->read("SR_PARMS.OUT"));
  const auto sr_csv = lines(dir->read("tidy/sr-params.csv"));
  ASSERT_EQ(sr_csv.front(), "run,box,sr_type,parm_1,parm_2,std_dev,rho");
  ASSERT_EQ(sr_csv.size(), sr.size());
  for (std::size_t i = 1; i < sr.size(); ++i) {
    const auto t = tokens(sr[i]);
    const auto f = testing::split_csv(sr_csv[i]);
    ASSERT_EQ(t.size(), 6u);
    ASSERT_EQ(f.size(), 7u);
    EXPECT_EQ(f[0], t[0]);
    EXPECT_EQ(f[1], "1");
    for (std::size_t k = 1; k < 6; ++k) EXPECT_EQ(number(f[k + 1]), number(t[k])) << sr[i];
  }

  // sel.OUT: per run, fleets 0 and 1 of the box, ages 1 to 4.
  const auto sel = lines(dir->read("sel.OUT"));
  const auto sel_csv = lines(dir->read("tidy/selectivity.csv"));
  ASSERT_EQ(sel_csv.front(), "box,fleet,age,run,selectivity");
  ASSERT_EQ(sel.size(), 2u);  // run 0 only: fleets 0 and 1
  ASSERT_EQ(sel_csv.size(), 1u + 2u * 4u);
  for (std::size_t i = 1; i < sel_csv.size(); ++i) {
    const auto f = testing::split_csv(sel_csv[i]);
    const std::size_t fleet = std::stoul(f[1]), age = std::stoul(f[2]);
    EXPECT_EQ(f[0], "1");
    EXPECT_EQ(f[3], "0");
    EXPECT_EQ(number(f[4]), number(tokens(sel[fleet])[age - 1])) << sel_csv[i];
  }

  // run-info.csv carries what the control file says.
  const std::string info = dir->read("tidy/run-info.csv");
  for (const char* kv : {"key,value\n", "\nfirst_year,2001\n", "\nlast_assessment_year,2003\n",
                         "\nlast_projection_year,2012\n", "\nci,80\n", "\nboxes,1\n",
                         "\nbootstrap_runs,0\n", "\nscenarios,3\n", "\nlabel_3,scenario 3\n",
                         "\nunit_ssb,thousand t\n", "\nunit_yield,t\n", "\npartial,no\n"})
    EXPECT_NE(info.find(kv), std::string::npos) << kv;
  EXPECT_NE(info.find("\ncontrol_file," + dir->path("proj.ctl") + "\n"), std::string::npos) << info;
  // It ends with the rows of every tidy file, each as the file holds them, and its own last.
  int counted = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir->path("tidy"))) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() != ".csv" || name == "run-info.csv") continue;
    const std::string rows = std::to_string(lines(dir->read("tidy/" + name)).size() - 1);
    EXPECT_NE(info.find("\nrows_" + name + "," + rows + "\n"), std::string::npos) << name << "\n" << info;
    ++counted;
  }
  EXPECT_EQ(counted, 10);  // decision, options, matrix, quadrants, tables, summaries, benchmarks, sr, sel,
                          // observed-catch
  const auto info_lines = lines(info);
  EXPECT_EQ(info_lines.back(), "rows_run-info.csv," + std::to_string(info_lines.size() - 1));
}

// Observed catches from the inputs: landings = sum over ages of C (1 - d) w with the fleet's
// weights (not the stock's), discards with the discard weights, recomputed here from the
// tables the test wrote; without discard weights the discards are not known.
TEST_F(ProjectedStock, ObservedCatchesComeFromTheInputs) {
  ScratchDir d("observed");
  write_stock(d, 0);
  const double caa[3][4] = {{80, 140, 110, 150}, {90, 130, 120, 140}, {70, 150, 100, 160}};
  const double dis[3][4] = {{0.6, 0.3, 0.1, 0}, {0.5, 0.2, 0, 0}, {0, 0, 0, 0}};
  const double w1[3][4] = {{0.25, 0.6, 1.0, 1.5}, {0.3, 0.55, 0.95, 1.6}, {0.2, 0.5, 0.9, 1.4}};
  const double dw[3][4] = {{0.1, 0.3, 0.5, 0.7}, {0.12, 0.28, 0.45, 0.6}, {0.1, 0.2, 0.3, 0.4}};
  std::string c, di, w, dws;
  const auto record = [](int fleet, int year, const double* v) {
    std::ostringstream r;
    r << " 1 " << fleet << ' ' << year;
    for (int a = 0; a < 4; ++a) r << ' ' << v[a];
    return r.str() + "\n";
  };
  for (int y = 0; y < 3; ++y) {
    c += record(1, 2001 + y, caa[y]);
    di += record(1, 2001 + y, dis[y]);
    dws += record(1, 2001 + y, dw[y]);
  }
  const double w0[4] = {0.2, 0.5, 0.9, 1.4};  // the stock's weights, not used for the catch
  for (int y = 0; y < 3; ++y) w += record(0, 2001 + y, w0);
  for (int y = 0; y < 3; ++y) w += record(1, 2001 + y, w1[y]);
  d.write("caa.txt", c);
  d.write("discard.txt", di);
  d.write("waa.txt", w);
  d.write("dw.txt", dws);
  const std::string cmd = "cd '" + d.dir().string() + "' && '" + HAKE_NEW_EXE +
                          "' --fbar 1-4 --discard-weights dw.txt <answers.txt >console.txt 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << d.read("console.txt");
  const std::string run = "'" + d.dir().string() + "'";
  auto r = testing::run_tool_exe(d, "--control proj.ctl --fbar 1-4 --discard-weights dw.txt " + run);
  ASSERT_EQ(r.status, 0) << r.err;
  auto csv = lines(d.read("report/observed-catch.csv"));
  ASSERT_EQ(csv.front(), "box,year,observed_landings,observed_discards,observed_catch,model_landings,"
                         "model_landings_median,model_catch,model_catch_median");
  ASSERT_EQ(csv.size(), 4u);  // 2001-2003, the assessment years
  std::map<int, double> model_yield;
  for (const auto& l : lines(d.read("report/tables-1.csv"))) {
    const auto f = testing::split_csv(l);
    if (f.size() > 8 && f[1] == "YIELD" && f[3] == "1" && f[5] == "0") model_yield[std::stoi(f[6])] = std::stod(f.back());
  }
  for (int y = 0; y < 3; ++y) {
    double landings = 0, discards = 0;
    for (int a = 0; a < 4; ++a) {
      landings += caa[y][a] * (1 - dis[y][a]) * w1[y][a];
      discards += caa[y][a] * dis[y][a] * dw[y][a];
    }
    const auto f = testing::split_csv(csv[static_cast<std::size_t>(y) + 1]);
    ASSERT_EQ(f.size(), 9u);
    EXPECT_EQ(f[0], "1");
    EXPECT_EQ(f[1], std::to_string(2001 + y));
    EXPECT_NEAR(std::stod(f[2]), landings, 1e-9 * landings) << csv[static_cast<std::size_t>(y) + 1];
    EXPECT_NEAR(std::stod(f[3]), discards, 1e-9 * (discards + 1)) << csv[static_cast<std::size_t>(y) + 1];
    EXPECT_NEAR(std::stod(f[4]), landings + discards, 1e-9 * landings);
    // Beside them the model's YIELD of run 0, as the tidy tables give it.
    ASSERT_TRUE(model_yield.count(2001 + y));
    EXPECT_EQ(std::stod(f[5]), model_yield[2001 + y]);
  }
  EXPECT_NE(d.read("report/run-info.csv").find("\nrows_observed-catch.csv,3\n"), std::string::npos);
  EXPECT_NE(d.read("report/index.html").find("href=\"observed-catch.csv\""), std::string::npos);

  // Without the discard weights the discards of years that have them are not known; 2003 has none.
  r = testing::run_tool_exe(d, "--control proj.ctl --fbar 1-4 " + run);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("observed discards and total catch are not known without --discard-weights"),
            std::string::npos)
      << r.out;
  csv = lines(d.read("report/observed-catch.csv"));
  ASSERT_EQ(csv.size(), 4u);
  EXPECT_EQ(testing::split_csv(csv[1])[3], "NA");
  EXPECT_EQ(testing::split_csv(csv[1])[4], "NA");
  EXPECT_EQ(testing::split_csv(csv[3])[3], "0");
  EXPECT_EQ(testing::split_csv(csv[3])[4], testing::split_csv(csv[3])[2]);

  // The discard weights are read from the inputs the control file names: without it, refused.
  const auto alone = testing::run_tool_exe(d, "--discard-weights dw.txt " + run);
  EXPECT_EQ(alone.status, 2);
  EXPECT_NE(alone.err.find("--discard-weights needs --control"), std::string::npos) << alone.err;
  // A file that is not there stops the report, naming it.
  const auto missing = testing::run_tool_exe(d, "--control proj.ctl --discard-weights nope.txt " + run);
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot weigh the observed discards with nope.txt"), std::string::npos) << missing.err;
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

// kill -9 in the second scenario: every table is cut where its own buffer last went out.
TEST_F(ProjectedStock, AKilledRunIsRefusedAndPartialReportsItsWholeScenarios) {
  ScratchDir killed("killed");
  write_stock(killed, 3000);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int in = ::open(killed.path("answers.txt").c_str(), O_RDONLY);
    const int out = ::open("/dev/null", O_WRONLY);
    if (::chdir(killed.dir().c_str()) != 0 || in < 0 || out < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execl(HAKE_NEW_EXE, HAKE_NEW_EXE, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Wait until every year table has begun scenario 2.
  const auto begun = [&] {
    for (const char* code : {"SSBIO", "YIELD", "BIO_f", "BIO_t", "SSNUM", "RECRT", "Fapex"})
      if (killed.read(std::string(code) + "-1.OUT").find("\n     2 ") == std::string::npos) return false;
    return true;
  };
  bool ready = false;
  int status_ = 0;
  for (int i = 0; i < 6000 && !ready; ++i) {
    if (::waitpid(pid, &status_, WNOHANG) == pid) break;
    ready = begun();
    if (!ready) ::usleep(10000);
  }
  if (!ready) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status_, 0);
    GTEST_SKIP() << "the run ended before the second scenario could be caught";
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status_, 0);
  const std::string args = "--control proj.ctl '" + killed.dir().string() + "'";
  const auto refused = testing::run_tool_exe(killed, args);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("did not finish:\nhakecast-report:   a RUN-INCOMPLETE file"), std::string::npos)
      << refused.err;
  const auto taken = testing::run_tool_exe(killed, "--partial " + args);
  ASSERT_EQ(taken.status, 0) << taken.err;
  const std::string info = killed.read("report/run-info.csv");
  EXPECT_TRUE(info.find("\nscenarios,1\n") != std::string::npos ||
              info.find("\nscenarios,2\n") != std::string::npos)
      << info;
  // The fleet and benchmark tables lose their last records in the buffer too: the runs that
  // every table holds are counted.
  const std::size_t at = info.find("\nbootstrap_runs,");
  ASSERT_NE(at, std::string::npos);
  const int boots = std::stoi(info.substr(at + 16));
  EXPECT_GT(boots, 0);
  EXPECT_LE(boots, 3000);
  EXPECT_NE(info.find("\npartial,yes\n"), std::string::npos);
}

}  // namespace
}  // namespace hake::report
