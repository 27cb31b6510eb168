// Fuzzes the free-format reader. The input's first line is a plan of read statements, applied
// over and over to the rest of the input until it ends: 'i' an integer, 'r' a real, 'c' a
// character value, 's' skip comment lines before the statement, '|' ends a statement. Other
// plan characters are ignored.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "support/fatal.hpp"
#include "support/free_reader.hpp"

namespace {

struct Statement {
  bool skip = false;
  std::string items;
};

std::vector<Statement> parse_plan(const std::string& line) {
  std::vector<Statement> plan(1);
  for (char ch : line) {
    if (ch == '|') plan.emplace_back();
    else if (ch == 's') plan.back().skip = true;
    else if (ch == 'i' || ch == 'r' || ch == 'c') plan.back().items += ch;
  }
  return plan;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string all = hake::fuzz::as_string(data, size);
  const std::size_t nl = all.find('\n');
  const std::string plan_line = all.substr(0, nl);
  const std::vector<Statement> plan = parse_plan(plan_line.substr(0, 64));
  std::istringstream in(nl == std::string::npos ? std::string() : all.substr(nl + 1));
  hake::FreeReader reader(in, "fuzz input");
  try {
    // Each statement takes at least one line, so the input's lines bound the loop.
    for (std::size_t k = 0;; ++k) {
      const Statement& st = plan[k % plan.size()];
      if (st.skip && !reader.skip_comments()) break;
      if (reader.at_eof()) break;
      auto rd = reader.read();
      for (char item : st.items) {
        if (item == 'i') {
          int v = 0;
          rd >> v;
        } else if (item == 'r') {
          double v = 0.0;
          rd >> v;
        } else {
          std::string v;
          rd >> v;
          if (v.size() > 30) __builtin_trap();  // a character value keeps at most 30 characters
        }
      }
    }
  } catch (const hake::Fatal& e) {
    hake::fuzz::refused(e);
  }
  return 0;
}
