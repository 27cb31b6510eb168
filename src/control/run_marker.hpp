// Keeps a run folder from passing for a finished run: the summaries of an earlier run go when a
// run starts, and a file "RUN-INCOMPLETE" stands in the folder until the run completes. A fatal
// error or SIGINT/SIGTERM leaves the marker naming the cause and no summary behind.
#pragma once

#include <string>
#include <vector>

namespace hake {

inline constexpr const char* kIncompleteName = "RUN-INCOMPLETE";

// Every summary name a run can write ("BENCH-1.STA" ... "SSBF40-2.STA").
std::vector<std::string> summary_file_names();

class RunMarker {
 public:
  // `dir` is the run folder ("" = the working directory).
  explicit RunMarker(std::string dir);
  ~RunMarker();
  RunMarker(const RunMarker&) = delete;
  RunMarker& operator=(const RunMarker&) = delete;

  // Removes the earlier run's summaries, writes the marker and catches SIGINT and SIGTERM.
  // Fatal when the marker cannot be written.
  void start();
  // The run ended early: the marker names the cause, and no summary is left.
  void fail(const std::vector<std::string>& cause);
  // The run completed: the marker goes. Fatal when it cannot be removed.
  void finish();

 private:
  std::string path(const std::string& name) const;
  void remove_summaries() const;
  bool write_marker(const std::vector<std::string>& cause) const;

  std::string dir_;
  bool handlers_ = false;
};

}  // namespace hake
