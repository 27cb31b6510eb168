// The console dialogue: message lines with their leading blank, empty lines, and answers read
// from standard input under the same free-format rules as the files.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "support/free_reader.hpp"

namespace hake {

class Console {
 public:
  Console(std::istream& in, std::ostream& out) : reader_(in, "standard input", RealValues::kFiniteOnly), out_(out) {}

  // One message line: a blank in column 1, then the text.
  void message(const std::string& text) { out_ << ' ' << text << '\n'; }
  // A line written exactly as given (the caller supplies any leading blanks).
  void raw(const std::string& text) { out_ << text << '\n'; }
  void empty(int n = 1) {
    for (int i = 0; i < n; ++i) out_ << '\n';
  }
  void flush() { out_.flush(); }

  // Free-format reader over standard input; flush() before reading so prompts show.
  FreeReader& input() {
    out_.flush();
    return reader_;
  }
  // Reads one whole line and ignores it (the "press ENTER" pause). Standard input ending here
  // is an input error.
  void wait_line();

  std::ostream& out() { return out_; }

 private:
  FreeReader reader_;
  std::ostream& out_;
};

}  // namespace hake
