// Runs a built program the way a user does: in a directory of its own that holds the files,
// with the answers piped to standard input. Shared by every end-to-end test.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace hake::testing {

struct RunResult {
  int status = -1;   // exit status (124 when the time limit ended it, -1 when it did not exit)
  std::string out;   // standard output
  std::string err;   // standard error
  std::vector<std::string> lines() const {
    std::vector<std::string> v;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }
};

// A fresh, empty directory under the system's temporary folder, removed when it goes out of
// scope (set keep = true to look at it after a failure).
class Scratch {
 public:
  explicit Scratch(const std::string& tag = "run") {
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("hake-e2e-" + tag + "-" + std::to_string(::getpid()) + "-" +
            std::to_string(counter++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "work");
  }
  ~Scratch() {
    keep_copy();
    if (!keep) {
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
    }
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  // The directory the program runs in.
  std::filesystem::path dir() const { return dir_ / "work"; }
  std::filesystem::path path(const std::string& name) const { return dir() / name; }

  void write(const std::string& name, const std::string& text) const {
    std::ofstream f(path(name), std::ios::binary);
    f << text;
  }
  void write(const std::map<std::string, std::string>& files) const {
    for (const auto& [name, text] : files) write(name, text);
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }
  std::string read(const std::string& name) const {
    std::ifstream f(path(name), std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }

  // Runs `exe` in dir() with `input` on standard input; stops it after `seconds`.
  RunResult run(const std::string& exe, const std::string& input, int seconds = 600) const {
    const auto in = dir_ / "stdin.txt";
    const auto out = dir_ / "stdout.txt";
    const auto err = dir_ / "stderr.txt";
    {
      std::ofstream f(in, std::ios::binary);
      f << input;
    }
    const std::string cmd = "cd " + quote(dir().string()) + " && timeout " +
                            std::to_string(seconds) + " " + quote(exe) + " < " +
                            quote(in.string()) + " > " + quote(out.string()) + " 2> " +
                            quote(err.string());
    const int raw = std::system(cmd.c_str());
    RunResult r;
    if (raw != -1 && WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
  }

  bool keep = false;

 private:
  // With HAKE_E2E_KEEP set to a folder, every run directory is copied there under the test's
  // name, so two builds' end-to-end runs can be compared file by file (scripts/compare_e2e.sh).
  void keep_copy() const {
    const char* keep_root = std::getenv("HAKE_E2E_KEEP");
    if (keep_root == nullptr || *keep_root == '\0') return;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "none";
    for (char& c : name)
      if (c == '/') c = '_';
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::path(keep_root) / name;
    int n = 0;
    while (std::filesystem::exists(base / std::to_string(n))) ++n;
    std::filesystem::create_directories(base / std::to_string(n), ec);
    std::filesystem::copy(dir_, base / std::to_string(n),
                          std::filesystem::copy_options::recursive, ec);
  }

  static std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  }
  static std::string slurp(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }

  std::filesystem::path dir_;
};

// Writes `files` into a fresh scratch directory and runs `exe` there with `input`.
inline RunResult run_in_scratch(const std::string& exe,
                                const std::map<std::string, std::string>& files,
                                const std::string& input) {
  Scratch s;
  s.write(files);
  return s.run(exe, input);
}

}  // namespace hake::testing
