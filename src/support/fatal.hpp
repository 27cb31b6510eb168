// The one way a run ends early: library code throws Fatal, only main catches it, writes its
// lines as console messages and returns its status.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace hake {

class Fatal : public std::runtime_error {
 public:
  // Each line is written as a console message (one leading blank added by main).
  explicit Fatal(std::vector<std::string> lines, int status = 1)
      : std::runtime_error(lines.empty() ? std::string("stop") : lines.front()),
        lines_(std::move(lines)),
        status_(status) {}

  const std::vector<std::string>& lines() const { return lines_; }
  int status() const { return status_; }

  // Where the fault lies when the reader knows it (file as named in the run, 1-based line);
  // line 0 when unknown. Never written by the programs; checking tools show it.
  void locate(std::string file, int line) {
    file_ = std::move(file);
    line_ = line;
  }
  const std::string& file() const { return file_; }
  int line() const { return line_; }

 private:
  std::vector<std::string> lines_;
  int status_;
  std::string file_;
  int line_ = 0;
};

// A stop the user chose (answering no to a question): no message, status 0.
inline Fatal user_stop() { return Fatal({}, 0); }

}  // namespace hake
