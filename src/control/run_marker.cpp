// The run-folder marker and the signal handling that keeps it true when a run is interrupted.
#include "control/run_marker.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>

#include "state/records.hpp"
#include "support/fatal.hpp"

namespace hake {

namespace {

// Opens both the marker that write_marker writes and the two signal texts prepared in start(), so
// the file begins alike whichever path wrote it.
constexpr const char* kHeading =
    "The run in this folder did not finish: any table it wrote is incomplete, and it left no "
    "summary (.STA).\n";
// Used when write_marker gets no cause, as start() calls it; it stays true if the process dies
// without being able to rewrite the marker.
constexpr const char* kInProgress =
    "Cause: the run is still going, or it was stopped without a message (killed, or the "
    "machine stopped).\n";

// What the signal handler needs, prepared before the handlers are installed: a handler may use
// no allocation and no library state, only these fixed buffers and system calls.
constexpr std::size_t kPathMax = 4096;
// Two boxes times the codes summary_file_names() uses: it skips entry 0 of kTableCodes, hence the
// minus 1. Keep both in step, because start() stores no more names than fit here.
constexpr std::size_t kSummaries = 2 * (kTableCodes.size() - 1 + kRelativeSummaries.size());
struct SignalPaths {
  std::array<char, kPathMax> marker{};
  std::array<std::array<char, kPathMax>, kSummaries> summaries{};
  std::size_t count = 0;
  std::array<char, 512> text_int{};
  std::size_t text_int_size = 0;
  std::array<char, 512> text_term{};
  std::size_t text_term_size = 0;
};
// Global because a signal handler receives only the signal number. start() fills it before
// installing the handler, and the handler only reads it.
SignalPaths signal_paths;

// Copies s with a terminating zero, or returns false and leaves `out` untouched when it does not
// fit: a 4096-byte buffer takes at most 4095 characters.
bool copy_to(const std::string& s, char* out, std::size_t size) {
  if (s.size() + 1 > size) return false;
  s.copy(out, s.size());
  out[s.size()] = '\0';
  return true;
}

extern "C" void on_stop_signal(int sig) {
  const int saved_errno = errno;
  const SignalPaths& p = signal_paths;
  // Summaries go before the marker is rewritten; until then the marker from start() still stands.
  // Unlinking a name that does not exist merely fails, and the result is ignored.
  for (std::size_t i = 0; i < p.count; ++i) ::unlink(p.summaries[i].data());
  const int fd = ::open(p.marker.data(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    const bool term = sig == SIGTERM;
    const char* text = term ? p.text_term.data() : p.text_int.data();
    const std::size_t size = term ? p.text_term_size : p.text_int_size;
    const ssize_t written = ::write(fd, text, size);
    (void)written;
    ::close(fd);
  }
  // The signal being handled stays blocked until the handler returns, so the one raised below is
  // delivered only after that, with the marker already written and closed.
  errno = saved_errno;
  // SA_RESETHAND has restored the default action: the program ends as the signal asks.
  ::raise(sig);
}

// With `once`, the first signal restores the default action before the handler runs.
void set_handlers(void (*handler)(int), bool once) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  // Each signal blocks the other while the handler runs, so a SIGTERM arriving during SIGINT
  // cannot interleave its own rewrite of the marker.
  sigaddset(&sa.sa_mask, SIGINT);
  sigaddset(&sa.sa_mask, SIGTERM);
  sa.sa_flags = once ? static_cast<int>(SA_RESETHAND) : 0;
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGTERM, &sa, nullptr);
}

}  // namespace

// Lists both boxes whatever the current run uses, so a two-box run's leftovers also go when a
// one-box run follows in the same folder.
std::vector<std::string> summary_file_names() {
  std::vector<std::string> names;
  for (int b = 1; b <= 2; ++b) {
    const std::string suffix = "-" + std::to_string(b) + ".STA";
    for (std::size_t i = 1; i < kTableCodes.size(); ++i) names.push_back(kTableCodes[i] + suffix);
    for (const RelativeSummary& r : kRelativeSummaries) names.push_back(r.code + suffix);
  }
  return names;
}

RunMarker::RunMarker(std::string dir) : dir_(std::move(dir)) {}

// Covers a run that ends without finish(), such as after fail(); finish() clears handlers_, so the
// reset is not repeated.
RunMarker::~RunMarker() {
  if (handlers_) set_handlers(SIG_DFL, false);
}

// With an empty dir_ the bare name is returned, since a leading "/" would point at the file system
// root.
std::string RunMarker::path(const std::string& name) const {
  return dir_.empty() ? name : dir_ + "/" + name;
}

void RunMarker::remove_summaries() const {
  for (const std::string& name : summary_file_names()) std::remove(path(name).c_str());
}

bool RunMarker::write_marker(const std::vector<std::string>& cause) const {
  std::ofstream out(path(kIncompleteName), std::ios::out | std::ios::trunc);
  out << kHeading;
  if (cause.empty()) {
    out << kInProgress;
  } else {
    // Further lines are indented by seven spaces, the width of "Cause: ", so they align under the
    // first.
    out << "Cause: " << cause.front() << '\n';
    for (std::size_t i = 1; i < cause.size(); ++i) out << "       " << cause[i] << '\n';
  }
  // Closing before the test flushes the buffer, so a write that fails only then, such as on a full
  // disk, also yields false.
  out.close();
  return static_cast<bool>(out);
}

void RunMarker::start() {
  SignalPaths& p = signal_paths;
  bool fits = copy_to(path(kIncompleteName), p.marker.data(), p.marker.size());
  const std::vector<std::string> names = summary_file_names();
  p.count = 0;
  // A path too long for its buffer is left out and not counted, so the handler sees only complete
  // names in the first `count` entries.
  for (const std::string& name : names)
    if (p.count < p.summaries.size() && copy_to(path(name), p.summaries[p.count].data(), kPathMax))
      ++p.count;
  const std::string head = kHeading;
  const std::string text_int = head + "Cause: interrupted by SIGINT\n";
  const std::string text_term = head + "Cause: terminated by SIGTERM\n";
  fits = fits && copy_to(text_int, p.text_int.data(), p.text_int.size());
  fits = fits && copy_to(text_term, p.text_term.data(), p.text_term.size());
  p.text_int_size = text_int.size();
  p.text_term_size = text_term.size();

  // The order matters: old summaries go first, then the marker appears, and the handler is
  // installed last, once its buffers are ready.
  remove_summaries();
  if (!write_marker({}))
    throw Fatal({std::string("ERROR: cannot write ") + kIncompleteName + " in the run folder"});
  // If the marker path or a text did not fit, the run goes on with the signals' existing handling,
  // and an interruption leaves the in-progress marker.
  if (fits) {
    set_handlers(on_stop_signal, true);
    handlers_ = true;
  }
}

// The result of write_marker is not checked here, so a failed rewrite raises no second error while
// the first is being reported.
void RunMarker::fail(const std::vector<std::string>& cause) {
  remove_summaries();
  write_marker(cause.empty() ? std::vector<std::string>{"the run was stopped at a question"}
                             : cause);
}

void RunMarker::finish() {
  // Handlers are reset before the marker is removed; otherwise a late signal would delete the
  // completed summaries and create the marker again.
  if (handlers_) set_handlers(SIG_DFL, false);
  handlers_ = false;
  if (std::remove(path(kIncompleteName).c_str()) != 0)
    throw Fatal({std::string("ERROR: cannot remove ") + kIncompleteName +
                 " after the run completed"});
}

}  // namespace hake
