// Program runs in a scratch copy of the run folder. The program writes every output into its
// working folder, so a copy is the only way to run it without touching the user's files.
#include "search/trial_run.hpp"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "control/openfiles.hpp"
#include "projection/scenario.hpp"
#include "report/run_data.hpp"
#include "report/stats.hpp"
#include "state/statistics.hpp"
#include "support/fatal.hpp"
#include "support/free_reader.hpp"

namespace fs = std::filesystem;

namespace hake::search {

namespace {

// The status 2 given here is the tool's exit status for bad input or a failed program run. Since
// it does not return, the callers below go straight on after a failed check.
[[noreturn]] void fail(std::vector<std::string> lines) { throw Fatal(std::move(lines), 2); }

// Shortest text that reads back to the same double, with the exponent letter the reader knows.
std::string number(double v) {
  // Shortest form fits well within 64 characters, so the error code of to_chars needs no test. 0.1
  // stays 0.1, while 1e+30 becomes 1E+30.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, r.ptr);
  for (char& c : s)
    if (c == 'e') c = 'E';
  return s;
}

// Files a program run writes: left out of the copy and cleared before every run, so that a
// table of an earlier run can never pass for a new one.
bool program_output(const fs::path& p) {
  // The match is on the last suffix and its case: RISK.OUT counts as an output, risk.out does not.
  const std::string ext = p.extension().string();
  return ext == ".OUT" || ext == ".STA" || p.filename() == "RUN-INCOMPLETE";
}

// A file that cannot be opened gives "", so the searches in run_program simply find nothing in it.
std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Empty lines are kept, so positions still match the lines of the file; a final newline adds no
// extra element. "a\r\n\r\nb\n" gives "a", "" and "b".
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    v.push_back(l);
  }
  return v;
}

// The regular-file test is needed because a directory usually passes X_OK as well.
bool is_executable(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

// The first line that answers with a word (the yes/no question); "" when none.
std::string word_answer(const std::vector<std::string>& user) {
  // Element 0 is passed over: it is the control-file name, which starts with a letter too and
  // would be taken for the answer. Leading blanks and commas are skipped, so " ,yes" counts as a
  // word and " 12" does not.
  for (std::size_t i = 1; i < user.size(); ++i) {
    const std::size_t a = user[i].find_first_not_of(" \t,");
    if (a != std::string::npos && std::isalpha(static_cast<unsigned char>(user[i][a])))
      return user[i];
  }
  return "";
}

// A signal handler can only leave a flag: the one piece of state outside the run context.
volatile std::sig_atomic_t g_stop_signal = 0;
// The signal number itself is stored, so caught() can tell which one arrived; a later signal
// replaces it.
extern "C" void on_stop_signal(int sig) { g_stop_signal = sig; }

// A closed terminal or a dropped session (HUP) and Ctrl-\ (QUIT) end a search as Ctrl-C does.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::size_t kStops = sizeof kStopSignals / sizeof kStopSignals[0];
// Entry i is the action found for kStopSignals[i]. These are shared by the whole process, so
// StopSignals objects must not overlap: a second one would save the handler of the first as the
// original.
struct sigaction g_saved[kStops];
struct sigaction g_saved_pipe;

void pause_briefly() {
  // 20 ms. A signal cuts the sleep short, which lets the polling loops see a stop request sooner.
  const timespec t{0, 20'000'000};
  ::nanosleep(&t, nullptr);
}

// Ends a program run: TERM first (it writes its marker and stops), KILL if it lingers.
void stop_child(pid_t pid) {
  ::kill(pid, SIGTERM);
  int status = 0;
  // 250 polls of 20 ms give the program about 5 seconds to stop by itself.
  for (int i = 0; i < 250; ++i) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return;
    pause_briefly();
  }
  ::kill(pid, SIGKILL);
  // KILL cannot be refused, so a blocking wait is enough. It is repeated on EINTR because another
  // stop signal may interrupt it, and the child must be reaped before its folder is removed.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

// Judged on the text of the name alone: sub/x.dat passes, ../x.dat does not, and neither does
// sub/../x.dat, although it would end up inside.
bool inside_folder(const std::string& name) {
  const fs::path p(name);
  if (p.is_absolute()) return false;
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

StopSignals::StopSignals() {
  // Cleared before the handlers go in: clearing it afterwards could lose a signal that had just
  // arrived.
  g_stop_signal = 0;
  // Zeroed flags mean no SA_RESTART, so a blocking call returns with EINTR when a stop signal
  // comes in.
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sigemptyset(&sa.sa_mask);
  for (std::size_t i = 0; i < kStops; ++i) {
    ::sigaction(kStopSignals[i], nullptr, &g_saved[i]);
    // A signal ignored when the tool started (nohup, a background job) stays ignored.
    if (g_saved[i].sa_handler != SIG_IGN) ::sigaction(kStopSignals[i], &sa, nullptr);
  }
  // A console that has gone away must not end the tool before it has cleaned up: a write to it
  // fails instead.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &g_saved_pipe);
}

// The flag is left as it is, so caught() still answers after the handlers are gone, until the next
// object clears it.
StopSignals::~StopSignals() {
  for (std::size_t i = 0; i < kStops; ++i) ::sigaction(kStopSignals[i], &g_saved[i], nullptr);
  ::sigaction(SIGPIPE, &g_saved_pipe, nullptr);
}

int StopSignals::caught() { return g_stop_signal; }

RunFolder read_run_folder(const std::string& control_path) {
  std::error_code ec;
  if (fs::is_directory(control_path, ec)) fail({"ERROR: the control file " + control_path + " is a directory"});
  if (!fs::is_regular_file(control_path, ec)) fail({"ERROR: the control file " + control_path + " does not exist"});
  RunFolder run;
  const fs::path p(control_path);
  run.dir = p.parent_path().empty() ? "." : p.parent_path().string();
  run.control_name = p.filename().string();
  // Turns true once the ControlPhase constructor has returned. The handler below uses it to tell a
  // fault in the control file itself from one met later, in the scenario file say.
  bool control_read = false;
  try {
    report::ControlPhase phase(control_path);
    control_read = true;
    RunContext& ctx = phase.ctx();
    const Cntrl& c = ctx.cntrl;
    run.n_box = c.n_box;
    run.n_loops = c.n_loops;
    // One loop is not a bootstrap run: 1001 loops give 1000 boots, and a single loop gives none.
    run.boots = c.n_loops - 1;
    run.gears = {c.n_gears(1), c.n_gears(2)};
    for (int b = 1; b <= c.n_box; ++b) {
      run.first_age[static_cast<std::size_t>(b - 1)] = c.age(1, b);
      run.last_age[static_cast<std::size_t>(b - 1)] = c.age(2, b);
    }
    run.first_calendar = c.year(YearSlot::kFirstCalendar);
    run.last_assessment = c.year(YearSlot::kLastData);
    run.years = c.year(YearSlot::kLast);
    run.scenario_name = trim_right(c.q_file.name);
    // A setting of kind -1 is left out, so copy_inputs never looks for its file. The scenario file
    // may be in this list; copy_inputs skips it because run_program writes its own.
    for (const FileSetting* f : {&c.q_file, &c.n_file, &c.f_file, &c.w_file, &c.c_file, &c.m_file,
                                 &c.s_file, &c.r_file, &c.t_file, &c.d_file})
      if (f->kind != -1) run.named_files.push_back(trim_right(f->name));
    // The arrays are created from the control settings before the scenario is read, and the loops
    // below then take the limits from ctx.stats. Scenario 1 becomes the base that the trial
    // scenarios change.
    open_scenario_file(ctx);
    create_project_arrays(ctx.cntrl, ctx.stats);
    read_scenario(ctx, 1);
    const int P = run.projection_years();
    for (int b = 1; b <= run.n_box; ++b) {
      const std::size_t bi = static_cast<std::size_t>(b - 1);
      for (int g = 1; g <= run.gears[bi]; ++g) {
        std::vector<double> q, f;
        // Projection year y ends up at position y - 1, the layout scenario_file_text relies on.
        // With no projection year the lists stay empty and the check after the try block reports
        // it.
        for (int y = 1; y <= P; ++y) {
          q.push_back(ctx.stats.quota(b, g, y));
          f.push_back(ctx.stats.fmax(b, g, y));
        }
        run.quota[bi].push_back(q);
        run.fmax[bi].push_back(f);
      }
    }
  } catch (const Fatal& e) {
    // Built anew so that the status is 2 whatever the original carried; the message lines and the
    // place are taken over.
    Fatal again(e.lines(), 2);
    // What the control-file reading says without a place ("end of file reached ...") is about
    // the control file itself: a cut file, say.
    again.locate(e.file().empty() && !control_read ? control_path : e.file(), e.line());
    throw again;
  }
  if (run.projection_years() < 1) fail({"ERROR: the control file " + control_path + " gives no projection year"});
  // run_program joins this name to the scratch folder. Joining an absolute path drops the folder
  // in front of it, and ".." climbs out of it, so either could overwrite a user's file.
  if (!inside_folder(run.scenario_name))
    fail({"ERROR: the control file " + control_path + " names its scenario file " + run.scenario_name +
              " outside the run folder;",
          "the search writes its trial scenarios in a scratch copy of the run folder: name a scenario",
          "file in the run folder"});
  return run;
}

// Layout: the number of scenarios, then for each one the catch limits closed by 0 and the F limits
// closed by -1. A row holds box, fleet and one value per projection year.
std::string scenario_file_text(const RunFolder& run, const std::vector<TrialScenario>& scenarios,
                               const std::vector<std::string>& heading) {
  std::ostringstream out;
  for (const std::string& h : heading) out << "# " << h << "\n";
  out << scenarios.size() << "\n";
  const int P = run.projection_years();
  // Indexed by block (0 catch, 1 F), box, fleet and year, all from 0.
  std::array<std::vector<std::vector<double>>, 2> limits[2];
  for (std::size_t s = 0; s < scenarios.size(); ++s) {
    out << "# scenario " << s + 1 << ": " << scenarios[s].title << "\n";
    // Both tables start again from the run's own limits, so changes made for one scenario do not
    // carry over into the next.
    limits[0] = run.quota;
    limits[1] = run.fmax;
    for (const LimitChange& c : scenarios[s].changes) {
      const std::size_t bi = static_cast<std::size_t>(c.box - 1), gi = static_cast<std::size_t>(c.fleet - 1);
      // A `to` of 0 means the last projection year: with 10 years, from 3 and to 0 change years 3
      // to 10, positions 2 to 9. Where changes overlap, the later one in the list wins. A fleet or
      // year out of range throws from at(); the box is not checked and must be 1 or 2.
      const int to = c.to == 0 ? P : c.to;
      for (int y = c.from; y <= to; ++y) {
        limits[0][bi].at(gi).at(static_cast<std::size_t>(y - 1)) = c.quota;
        limits[1][bi].at(gi).at(static_cast<std::size_t>(y - 1)) = c.fmax;
      }
    }
    for (int block = 0; block < 2; ++block) {
      for (int b = 1; b <= run.n_box; ++b) {
        const std::size_t bi = static_cast<std::size_t>(b - 1);
        for (int g = 1; g <= run.gears[bi]; ++g) {
          out << b << " " << g;
          for (const double x : limits[block][bi][static_cast<std::size_t>(g - 1)]) out << " " << number(x);
          out << "\n";
        }
      }
      out << (block == 0 ? "0\n" : "-1\n");
    }
  }
  return out.str();
}

std::string scenario_text(const RunFolder& run, const VariedFleet& varied, const std::vector<double>& values,
                          const std::vector<std::string>& heading) {
  const bool catches = varied.vary == Vary::Catch;
  std::vector<TrialScenario> scenarios;
  for (const double v : values) {
    LimitChange c;
    c.box = varied.box;
    c.fleet = varied.fleet;
    c.from = varied.from;
    // In a catch search a value of 50 gives quota 50 with the F cap beside it; kCapOnly lifts the
    // quota, so that the cap alone limits. In an F search 0.3 gives no catch limit and fmax 0.3.
    c.quota = catches && v != kCapOnly ? v : kNoCatchLimit;
    c.fmax = catches ? varied.f_cap : v;
    // Scenario i + 1 belongs to values[i]; operator() depends on this order when it reads the
    // results back.
    scenarios.push_back({(catches ? "catch " : "F ") + value_text(v), {c}});
  }
  return scenario_file_text(run, scenarios, heading);
}

std::vector<std::string> read_answers(const std::string& file, const std::string& run_dir,
                                      std::string& source) {
  source.clear();
  std::string path = file;
  if (path.empty()) {
    // answers.txt wins when both are present.
    for (const char* name : {"answers.txt", "stdin.txt"})
      if (fs::is_regular_file(fs::path(run_dir) / name)) {
        path = (fs::path(run_dir) / name).string();
        break;
      }
    // Finding neither default file is no error: the answers and `source` are empty. A file named
    // by the user must exist.
    if (path.empty()) return {};
  } else if (fs::is_directory(path)) {
    fail({"ERROR: the answers file " + path + " is a directory"});
  } else if (!fs::is_regular_file(path)) {
    fail({"ERROR: the answers file " + path + " does not exist"});
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) fail({"ERROR: cannot read the answers file " + path});
  source = path;
  std::ostringstream s;
  s << in.rdbuf();
  return split_lines(s.str());
}

std::string trial_answers(const std::vector<std::string>& user, const std::string& control_name,
                          int runs, int scenarios, bool name_line) {
  // A name with an apostrophe is put in double quotes, since the apostrophe would end a
  // single-quoted one early.
  const char quote = control_name.find('\'') == std::string::npos ? '\'' : '"';
  std::string text = name_line ? quote + control_name + quote + "\n" : std::string();
  for (std::size_t i = 1; i < user.size(); ++i) text += user[i] + "\n";
  const std::string word = word_answer(user);
  const std::size_t a = word.find_first_not_of(" \t,");
  // A yes-like word is repeated once per loop and scenario: 1001 loops and 4 scenarios add 4004
  // lines. A word starting with n is not repeated and appears just where the user gave it.
  if (a != std::string::npos && word[a] != 'n' && word[a] != 'N')
    for (int i = 0; i < runs * scenarios; ++i) text += word + "\n";
  return text;
}

bool is_release_201(const std::string& program) {
  std::string quoted = "'";
  // The command goes through a shell, so the name is single-quoted and an apostrophe inside it is
  // written as '\'': it's becomes 'it'\''s'.
  for (char c : program) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  FILE* p = ::popen((quoted + " --version 2>/dev/null </dev/null").c_str(), "r");
  if (p == nullptr) return false;
  std::string text;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p) != nullptr) text += buf;
  ::pclose(p);
  // The leading space keeps a number such as 12.01 from matching. A program that cannot be run
  // prints nothing and counts as not 2.01.
  return text.find(" 2.01") != std::string::npos;
}

std::string find_program(const std::string& name, const std::string& own_dir) {
  // A name with a slash is taken as a path and not searched for. Other names are tried in the
  // tool's own folder before PATH, so a program installed beside the tool is preferred. "" means
  // not found.
  if (name.find('/') != std::string::npos) return is_executable(name) ? name : "";
  if (!own_dir.empty() && is_executable(fs::path(own_dir) / name)) return (fs::path(own_dir) / name).string();
  const char* path = std::getenv("PATH");
  if (path == nullptr) return "";
  std::istringstream dirs(path);
  for (std::string d; std::getline(dirs, d, ':');)
    if (!d.empty() && is_executable(fs::path(d) / name)) return (fs::path(d) / name).string();
  return "";
}

TrialRunner::TrialRunner(const RunFolder& run, RunnerSettings settings, ProgramStart start)
    : run_(run), settings_(std::move(settings)), start_(std::move(start)) {
  // mkdtemp overwrites the X's in place, so the string must be writable; afterwards it holds the
  // real folder name.
  std::string tmpl = (fs::temp_directory_path() / (start_.tool + "-XXXXXX")).string();
  if (::mkdtemp(tmpl.data()) == nullptr)
    fail({"ERROR: cannot create a scratch folder in " + fs::temp_directory_path().string() + ": " +
          std::strerror(errno)});
  root_ = tmpl;
  // The program runs in work, while answers and console logs stay one level up, out of reach of
  // the clearing before a run.
  work_ = (fs::path(root_) / "work").string();
  fs::create_directories(work_);
  copy_inputs();
}

TrialRunner::~TrialRunner() {
  if (settings_.keep) return;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(root_, ec);
}

void TrialRunner::copy_inputs() {
  std::error_code ec;
  // The control file and the files it names, nothing else: a run folder may hold large files
  // the program never opens.
  std::vector<std::string> names{run_.control_name};
  for (const std::string& name : run_.named_files)
    if (inside_folder(name) && name != run_.scenario_name) names.push_back(name);
  names.insert(names.end(), start_.files.begin(), start_.files.end());
  for (const std::string& name : names) {
    const fs::path from = fs::path(run_.dir) / name;
    if (!fs::is_regular_file(from, ec)) continue;  // the program reports it as the run does
    const fs::path to = fs::path(work_) / name;
    // A name with a folder in it, such as data/x.dat, needs that folder in the scratch copy first.
    if (!to.parent_path().empty()) fs::create_directories(to.parent_path(), ec);
    // Overwriting lets a file that is named twice be copied twice without an error.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) fail({"ERROR: cannot copy " + from.string() + " to the scratch folder: " + ec.message()});
  }
}

report::RunData TrialRunner::run_program(const std::string& scenario_file, int scenarios, int program_run) {
  if (StopSignals::caught() != 0) throw Interrupted{StopSignals::caught()};
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(work_, ec))
    if (e.is_regular_file(ec) && program_output(e.path())) fs::remove(e.path(), ec);

  {
    std::ofstream scn(fs::path(work_) / run_.scenario_name, std::ios::binary | std::ios::trunc);
    scn << scenario_file;
    // Closed before the test, because a full disk may show only when the buffer is flushed. The
    // answers file below is handled the same way.
    scn.close();
    if (!scn) fail({"ERROR: cannot write the trial scenario file in " + work_ + ": " + std::strerror(errno)});
  }
  // Answers and console files carry the run number, so a later run does not replace those of an
  // earlier one.
  const std::string tag = std::to_string(program_run);
  const std::string answers = (fs::path(root_) / ("answers-" + tag + ".txt")).string();
  const std::string log = (fs::path(root_) / ("console-" + tag + ".txt")).string();
  {
    std::ofstream a(answers, std::ios::binary | std::ios::trunc);
    // The name line is left out just for release 2.01 with a control file called proj.ctl; in
    // every other case it comes first.
    a << trial_answers(settings_.answers, run_.control_name, run_.n_loops, scenarios,
                       !settings_.release_201 || run_.control_name != "proj.ctl");
    a.close();
    if (!a) fail({"ERROR: cannot write the answers file " + answers + ": " + std::strerror(errno)});
  }

  // Standard input is a file, so a question the answers do not cover meets its end and the
  // program stops instead of waiting.
  std::vector<char*> argv{settings_.program.data()};
  // These pointers lead into settings_ and start_, whose strings must not change before execv. The
  // list has to end with a null pointer.
  for (std::string& a : start_.args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) fail({"ERROR: cannot start " + settings_.program + ": " + std::strerror(errno)});
  if (pid == 0) {
    // An ignored signal stays ignored across exec: the program gets the default the tool had.
    ::signal(SIGPIPE, g_saved_pipe.sa_handler == SIG_IGN ? SIG_IGN : SIG_DFL);
    // Both files are opened before chdir, so their paths still mean what they meant in the parent.
    // The child leaves by _exit, which does not flush buffered output copied from the parent: 126
    // if this set-up fails, 127 if execv does.
    const int in = ::open(answers.c_str(), O_RDONLY);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (::chdir(work_.c_str()) != 0 || in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
        ::dup2(out, 2) < 0)
      ::_exit(126);
    ::execv(settings_.program.c_str(), argv.data());
    ::_exit(127);
  }
  // Polled, so that a stop signal at any moment ends the program run too.
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    // An interrupted wait is tried again; any other error ends the loop, since there is nothing
    // left to wait for.
    if (done == pid || (done < 0 && errno != EINTR)) break;
    if (StopSignals::caught() != 0) {
      stop_child(pid);
      throw Interrupted{StopSignals::caught()};
    }
    pause_briefly();
  }
  // Ctrl-C reaches the program as well, which may end before the loop sees the flag. Without this
  // test such a run would be reported as a failed one.
  if (StopSignals::caught() != 0) throw Interrupted{StopSignals::caught()};

  // Collects the reasons for failure; an empty list means the run is good so far. Exit status 0 is
  // not enough, as an error line in the console or a marker file also counts.
  std::vector<std::string> why;
  if (WIFSIGNALED(status))
    why.push_back("it was ended by signal " + std::to_string(WTERMSIG(status)));
  else if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
    why.push_back("it could not be started");
  else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    why.push_back("it ended with exit status " + std::to_string(WEXITSTATUS(status)));
  const std::string error_line = report::console_error(log);
  if (!error_line.empty()) why.push_back(error_line);
  const fs::path marker = fs::path(work_) / "RUN-INCOMPLETE";
  if (fs::exists(marker)) {
    std::string cause;
    // The last Cause: line is kept, and shown just when the console gave no error line, so the
    // reason is not told twice.
    for (const std::string& l : split_lines(slurp(marker.string())))
      if (l.rfind("Cause:", 0) == 0) cause = l;
    why.push_back("it left a RUN-INCOMPLETE file" +
                  (cause.empty() || !error_line.empty() ? std::string() : " (" + cause + ")"));
  }
  report::RunData data;
  // The tables are read only after a run without complaints. A table that cannot be loaded adds
  // its message to the same list and is reported like any other failure.
  if (why.empty()) {
    try {
      data = report::load_run({work_, run_.control_name, log, false});
    } catch (const Fatal& e) {
      for (const std::string& l : e.lines()) why.push_back(l);
    }
  }
  if (!why.empty()) {
    // Called before the failure is thrown, as the message points the user to the console and the
    // folder.
    keep();
    std::vector<std::string> lines{"ERROR: program run " + tag + " (" + settings_.program + ") failed:"};
    for (const std::string& w : why) lines.push_back("  " + w);
    const std::string console = slurp(log);
    if (console.find("standard input ended") != std::string::npos ||
        console.find("cannot read standard input") != std::string::npos) {
      // The question it asked: the last console lines before the error.
      std::vector<std::string> asked;
      for (const std::string& l : split_lines(console)) {
        if (l.find("ERROR:") != std::string::npos) break;
        if (l.find_first_not_of(' ') != std::string::npos) asked.push_back(l);
      }
      // Of 7 lines the first 4 go and the last 3 stay, which are nearest to the question.
      if (asked.size() > 3) asked.erase(asked.begin(), asked.end() - 3);
      lines.push_back("The program asked a question that the answers do not cover:");
      for (const std::string& l : asked) lines.push_back("  " + l);
      lines.push_back("Give --answers FILE with what a run of this folder is given on standard input "
                      "(first line the control-file name).");
    }
    else if (error_line.empty() && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      // Only a "no" among the answers stops it this way; otherwise the tables above are all
      // there is to go on.
      const std::string word = word_answer(settings_.answers);
      const std::size_t a = word.find_first_not_of(" \t,");
      if (a != std::string::npos && (word[a] == 'n' || word[a] == 'N'))
        lines.push_back("It stopped without a message: the answer '" + word.substr(a) +
                        "' to the question on differing spawner-recruit relations stops it.");
      else
        lines.push_back("It ended with exit status 0 and no error message, but did not write the table named above.");
    }
    lines.push_back("Its console: " + log + "; its folder: " + work_ + " (kept)");
    fail(lines);
  }
  // The run's own log names the Fbar ages it was given.
  data.fbar_first = data.console_fbar_first;
  data.fbar_last = data.console_fbar_last;
  // Called after the Fbar ages are set, so the callback sees them, and before the first results
  // are judged.
  if (program_run == 1 && settings_.first_run) settings_.first_run(data);
  return data;
}

std::vector<TrialResult> TrialRunner::operator()(const std::vector<double>& values, int program_run) {
  const VariedFleet& varied = settings_.varied;
  // All values go into one program run, one scenario each, and the results come back in the order
  // of the values.
  const report::RunData data = run_program(
      scenario_text(run_, varied, values,
                    {"trial scenarios of hakecast-search, program run " + std::to_string(program_run)}),
      static_cast<int>(values.size()), program_run);
  const report::BoxData& box = data.boxes.at(static_cast<std::size_t>(varied.box - 1));
  if (box.boots() < 1)
    fail({"ERROR: the run has no usable bootstrap run: the probabilities of the criterion are counted "
          "over them"});
  const Criterion& crit = settings_.criterion;
  const bool fishing = crit.kind == Criterion::Kind::PStar;
  if (fishing && !box.has_advice)
    fail({"ERROR: program run " + std::to_string(program_run) + " wrote no FBART table: the Fbar criterion needs a program that takes "
          "--fbar"});
  // Just the level the criterion needs is filled in; the other keeps its default.
  report::Levels levels;
  if (crit.kind == Criterion::Kind::Risk)
    levels.blim = crit.level;
  else if (crit.kind == Criterion::Kind::Rebuild)
    levels.bpa = crit.level;
  // Computed once for all scenarios. For PStar it stays empty, as the judging below then uses Fbar
  // counts instead.
  const std::vector<report::RiskRow> rows = fishing ? std::vector<report::RiskRow>{} : report::risk_rows(data, box, levels);
  std::vector<TrialResult> results;
  // With last_assessment 30 and from 1 this is 31, and column_quantiles below is given 30. The
  // yield reported is thus that of the first varied year.
  const int first = run_.last_assessment + varied.from;
  for (int s = 1; s <= static_cast<int>(values.size()); ++s) {
    TrialResult r;
    try {
      r.judged = fishing ? judge(crit, fbar_counts(box.classes[report::kFbarT], s, crit.first, crit.last, crit.level))
                         : judge(crit, rows, s);
    } catch (const Fatal& e) {
      // Thrown again through fail so that the status is 2.
      fail(e.lines());
    }
    // Catch limits are in thousands of the yield unit.
    r.yield = report::column_quantiles(box.classes[report::kYield], s, first - 1, data.ci).median / 1000.0;
    results.push_back(r);
  }
  return results;
}

}  // namespace hake::search
