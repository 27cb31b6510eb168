// A small one-box stock with 20 bootstrap runs of recruitment variability, projected 2004-2012,
// and what the search tests do with it: run hakecast-search or new-hakecast in a scratch
// folder, and count P(SSB < Blim) from SSBIO-1.OUT by their own reading of the table.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/control_file.hpp"
#include "fixtures/scratch_dir.hpp"

namespace hake::testing {

inline constexpr int kSearchBoots = 20;
inline constexpr int kFirstProjection = 2004;
inline constexpr int kProjectionYears = 9;  // 2004-2012

// Control file of the search stocks: assessment 2001-2003, ages 1-4, one fleet a box, weights
// and maturity from the text files, plain text inputs.
inline std::string search_control(const std::string& title, int boxes, int boots, int last_year) {
  ControlFile cf = ControlFile::plain(title);
  cf.n_box = boxes;
  cf.boots = boots;
  cf.seed = -7;
  cf.yr_box = 1;
  cf.sex_type = 0;
  cf.weight_type = 2;
  cf.y0 = 2001;
  cf.y1 = 2003;
  cf.y2 = last_year;
  cf.old1 = cf.old2 = 4;
  cf.s1 = cf.s2 = 0;
  cf.r1 = cf.b1 = 2001;
  cf.r2 = cf.b2 = 2003;
  for (std::size_t b = 0; b < 2; ++b) {
    cf.gears[b] = 1;
    cf.plus[b] = "6.0";
    cf.maturity_text[b] = "1 1 1 1";
    cf.growth_text[b] = {"1 50 0.2 0 1 1e-5 3 0 0", "1 50 0.2 0 1 1e-5 3 6 0"};
  }
  return cf.text();
}

inline std::map<std::string, std::string> search_stock_files() {
  std::string w;
  for (int g = 0; g <= 1; ++g)
    for (int y = 2001; y <= 2003; ++y) w += " 1 " + std::to_string(g) + " " + std::to_string(y) + " 0.2 0.5 0.9 1.4\n";
  return {
      {"stock.ctl", search_control("# search test stock", 1, kSearchBoots, 2012)},
      // Scenario 1: F 0.3 with no binding catch limit.
      {"proj.scn", "1\n1 1 1e6 1e6 1e6 1e6 1e6 1e6 1e6 1e6 1e6\n0\n1 1 0.3 0.3 0.3 0.3 0.3 0.3 0.3 0.3 0.3\n-1\n"},
      {"naa.txt", " 1 2001 1000 700 450 600\n 1 2002 1010 680 435 575\n 1 2003 1020 660 420 550\n"},
      {"faa.txt", " 1 2001 0.1 0.25 0.3 0.3\n 1 2002 0.1 0.25 0.3 0.3\n 1 2003 0.1 0.25 0.3 0.3\n"},
      {"waa.txt", w},
      {"caa.txt", " 1 1 2001 80 140 110 150\n 1 1 2002 80 140 110 150\n 1 1 2003 80 140 110 150\n"},
      {"discard.txt", " 1 1 2001 0 0 0 0\n 1 1 2002 0 0 0 0\n 1 1 2003 0 0 0 0\n"},
      {"m.txt", " 1 0.2 0.2 0.2 0.2\n"},
      {"selmod.txt", " 1 1 0.5 1 1 1\n"},
      // Constant recruitment of 1000 with lognormal deviations of standard deviation 0.5.
      {"sr.txt", " 1 0 1000 0.0 0.5 0.0 0.0\n"},
      {"answers.txt", "stock.ctl\n"},
  };
}

// The stock with a quarter of age 1 and a tenth of age 2 discarded.
inline std::map<std::string, std::string> stock_with_discards() {
  std::map<std::string, std::string> files = search_stock_files();
  files["discard.txt"] = " 1 1 2001 0.25 0.1 0 0\n 1 1 2002 0.25 0.1 0 0\n 1 1 2003 0.25 0.1 0 0\n";
  return files;
}

// The stock with discards, weights that differ between the assessment years (so that the mean
// of the last two is not the last year's) and discard weights below the landings weights in
// dw.txt.
inline std::map<std::string, std::string> advice_inputs_stock_files() {
  std::map<std::string, std::string> files = stock_with_discards();
  std::string w;
  for (int g = 0; g <= 1; ++g) {
    w += " 1 " + std::to_string(g) + " 2001 0.2 0.5 0.9 1.4\n";
    w += " 1 " + std::to_string(g) + " 2002 0.3 0.7 1.1 1.6\n";
    w += " 1 " + std::to_string(g) + " 2003 0.2 0.5 0.9 1.4\n";
  }
  files["waa.txt"] = w;
  files["dw.txt"] = " 1 1 2001 0.05 0.2 0.4 0.6\n 1 1 2002 0.06 0.25 0.5 0.7\n 1 1 2003 0.07 0.3 0.6 0.8\n";
  return files;
}

// The same stock in two boxes whose spawner-recruit relations differ (constant recruitment in
// box 1, Beverton-Holt in box 2), with 4 bootstrap runs, projected 2004-2006: the program asks
// whether to continue in every run of every scenario. The user's answers are those of a run of
// the one scenario of proj.scn.
inline std::map<std::string, std::string> two_box_stock_files() {
  std::string naa, faa, waa, caa, dis;
  for (int b = 1; b <= 2; ++b) {
    const std::string B = " " + std::to_string(b);
    naa += B + " 2001 1000 700 450 600\n" + B + " 2002 1010 680 435 575\n" + B + " 2003 1020 660 420 550\n";
    for (int y = 2001; y <= 2003; ++y) {
      const std::string Y = " " + std::to_string(y);
      faa += B + Y + " 0.1 0.25 0.3 0.3\n";
      caa += B + " 1" + Y + " 80 140 110 150\n";
      dis += B + " 1" + Y + " 0 0 0 0\n";
    }
    for (int g = 0; g <= 1; ++g)
      for (int y = 2001; y <= 2003; ++y) waa += B + " " + std::to_string(g) + " " + std::to_string(y) + " 0.2 0.5 0.9 1.4\n";
  }
  return {
      {"stock.ctl", search_control("# two-box search test stock", 2, 4, 2006)},
      {"proj.scn", "1\n1 1 1e6 1e6 1e6\n2 1 1e6 1e6 1e6\n0\n1 1 0.3 0.3 0.3\n2 1 0.3 0.3 0.3\n-1\n"},
      {"naa.txt", naa}, {"faa.txt", faa}, {"waa.txt", waa}, {"caa.txt", caa}, {"discard.txt", dis},
      {"m.txt", " 1 0.2 0.2 0.2 0.2\n 2 0.2 0.2 0.2 0.2\n"},
      {"selmod.txt", " 1 1 0.5 1 1 1\n 2 1 0.5 1 1 1\n"},
      {"sr.txt", " 1 0 1000 0.0 0.5 0.0 0.0\n 2 -1 1100 0.2 0.5 0.0 0.0\n"},
      {"answers.txt", "stock.ctl\nyes\nyes\nyes\nyes\nyes\n"},
  };
}

// Runs hakecast-search on the stock in `dir` (from that folder) with `args`.
inline RunResult run_search_tool(const ScratchDir& dir, const std::string& args) {
  const std::string cmd = "cd '" + dir.dir().string() + "' && '" + HAKE_SEARCH_EXE + "' stock.ctl " + args +
                          " > ../search-out.txt 2> ../search-err.txt";
  const int raw = std::system(cmd.c_str());
  RunResult r;
  if (raw != -1 && WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  const auto slurp = [](const std::filesystem::path& p) {
    std::ifstream f(p);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  };
  r.out = slurp(dir.dir().parent_path() / "search-out.txt");
  r.err = slurp(dir.dir().parent_path() / "search-err.txt");
  return r;
}

// One scenario of the stock with fleet 1's catch limit and F limit the same in every
// projection year, written here (not by the tool) so the check is independent.
inline std::string constant_scenario(double catch_limit, double f_limit) {
  char buf[64];
  std::string s = "1 1";
  std::snprintf(buf, sizeof buf, " %.17g", catch_limit);
  for (int p = 0; p < kProjectionYears; ++p) s += buf;
  s += "\n0\n1 1";
  std::snprintf(buf, sizeof buf, " %.17g", f_limit);
  for (int p = 0; p < kProjectionYears; ++p) s += buf;
  return s + "\n-1\n";
}

// The bootstrap runs' projection years of a year table (SSBIO-1.OUT, FBART-1.OUT):
// values[scenario-1][run-1][projection year-1].
inline std::vector<std::vector<std::vector<double>>> bootstrap_values(const std::string& table) {
  std::vector<std::vector<std::vector<double>>> out;
  std::istringstream in(table);
  for (std::string line; std::getline(in, line);) {
    std::istringstream f(line);
    int s = 0, run = 0;
    f >> s >> run;
    std::vector<double> v;
    for (std::string t; f >> t;) v.push_back(std::stod(t));
    if (run == 0) continue;
    if (static_cast<int>(out.size()) < s) out.resize(static_cast<std::size_t>(s));
    // Years 2001-2003 are assessment years.
    out[static_cast<std::size_t>(s - 1)].emplace_back(v.begin() + 3, v.end());
  }
  return out;
}

inline std::vector<std::vector<std::vector<double>>> bootstrap_ssb(const std::string& table) {
  return bootstrap_values(table);
}

// The first child process of `parent`, from /proc; 0 when it has none.
inline pid_t child_of(pid_t parent) {
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(e.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t ppid = 0;
    rest >> state >> ppid;
    if (ppid == parent) return static_cast<pid_t>(std::stol(name));
  }
  return 0;
}

// A tool stopped by a signal during its first program run.
struct Stopped {
  bool exited = false;
  int status = -1;           // exit status
  int killed_by = 0;         // the signal that ended it, when it did not exit
  std::string err;           // its standard error ("" when closed)
  bool program_left = true;  // the program run still there after the tool ended
  bool scratch_left = true;  // anything left in its TMPDIR
};

// Runs `exe` with `args` in dir() (stdout to /dev/null; stderr to a file, or to a pipe whose
// reader is gone when `closed_stderr`), with its own TMPDIR, and sends `sig` once its program
// run is under way. The run must take a while: a stock of many bootstrap runs.
inline Stopped stop_during_run(const ScratchDir& dir, const char* exe, const std::vector<std::string>& args, int sig,
                               bool closed_stderr) {
  namespace fs = std::filesystem;
  Stopped s;
  const fs::path tmp = dir.dir().parent_path() / "tmp";
  const fs::path err = dir.dir().parent_path() / "stop-err.txt";
  fs::create_directories(tmp);
  int pipe_fds[2] = {-1, -1};
  if (closed_stderr && ::pipe(pipe_fds) != 0) return s;
  const pid_t tool = ::fork();
  if (tool < 0) return s;
  if (tool == 0) {
    ::setenv("TMPDIR", tmp.c_str(), 1);
    // As from a terminal: nothing ignored that a hangup or quit should end.
    for (const int stop : {SIGHUP, SIGQUIT, SIGINT, SIGTERM, SIGPIPE}) ::signal(stop, SIG_DFL);
    if (::chdir(dir.dir().c_str()) != 0) ::_exit(126);
    const int null = ::open("/dev/null", O_WRONLY);
    const int e = closed_stderr ? pipe_fds[1] : ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(null, 1);
    ::dup2(e, 2);
    if (closed_stderr) ::close(pipe_fds[0]);
    std::vector<char*> argv{const_cast<char*>(exe)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(exe, argv.data());
    ::_exit(127);
  }
  if (closed_stderr) {
    ::close(pipe_fds[0]);  // the reader is gone before anything is written
    ::close(pipe_fds[1]);
  }
  pid_t program = 0;
  for (int i = 0; i < 500 && program == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    program = child_of(tool);
  }
  EXPECT_NE(program, 0) << "the tool started no program run";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(::kill(tool, sig), 0);
  int status = 0;
  if (::waitpid(tool, &status, 0) != tool) return s;
  s.exited = WIFEXITED(status);
  s.status = s.exited ? WEXITSTATUS(status) : -1;
  s.killed_by = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  if (!closed_stderr) {
    std::ifstream f(err);
    std::ostringstream t;
    t << f.rdbuf();
    s.err = t.str();
  }
  errno = 0;
  s.program_left = program != 0 && !(::kill(program, 0) == -1 && errno == ESRCH);
  s.scratch_left = !fs::is_empty(tmp);
  if (s.program_left) ::kill(program, SIGKILL);  // not left to run on after the test
  return s;
}

}  // namespace hake::testing
