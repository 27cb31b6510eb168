// Reads the stored argument/bit tables of the function tests: rows of hexadecimal bit patterns,
// comment lines starting with '#'.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace hake {

// The rows of tests/support/NAME in the source tree.
inline std::vector<std::vector<std::uint64_t>> hex_rows(const std::string& name) {
  std::ifstream in(std::string(HAKE_SOURCE_DIR) + "/tests/support/" + name);
  std::vector<std::vector<std::uint64_t>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::vector<std::uint64_t> row;
    for (std::uint64_t v = 0; s >> std::hex >> v;) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace hake
