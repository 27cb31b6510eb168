// Fuzzes the text input files under the plaice settings. The input is a bundle of files: a
// line "@@ NAME" starts the file NAME (one of the eight text inputs the settings name), which
// runs to the next such line. A file the bundle leaves out is missing. The nine readings of one
// run are then made from them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "fuzz_support.hpp"
#include "inputs/getdata.hpp"
#include "state/statistics.hpp"
#include "support/fatal.hpp"

namespace {

const std::array<const char*, 8> kNames = {"naa.txt", "faa.txt", "waa.txt",    "caa.txt",
                                           "discard.txt", "m.txt", "selmod.txt", "sr.txt"};

std::map<std::string, std::string> split_bundle(const std::string& all) {
  std::map<std::string, std::string> files;
  std::string* current = nullptr;
  std::size_t pos = 0;
  while (pos < all.size()) {
    std::size_t end = all.find('\n', pos);
    end = end == std::string::npos ? all.size() : end + 1;
    const std::string line = all.substr(pos, end - pos);
    if (line.rfind("@@ ", 0) == 0) {
      std::string name = line.substr(3);
      while (!name.empty() && (name.back() == '\n' || name.back() == '\r' || name.back() == ' '))
        name.pop_back();
      current = &files[name];
      current->clear();
    } else if (current) {
      *current += line;
    }
    pos = end;
  }
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hake::fuzz;
  static const hake::Cntrl plaice = settings_from("plaice.ctl", kPlaiceControl);
  const auto files = split_bundle(as_string(data, size));
  for (const char* name : kNames) {
    const auto it = files.find(name);
    if (it != files.end()) {
      write_file(scratch().file(name), it->second);
    } else {
      std::error_code ec;
      std::filesystem::remove(scratch().file(name), ec);
    }
  }
  Session s;
  s.ctx.cntrl = plaice;
  try {
    hake::allocation(s.ctx.cntrl, s.ctx.stats);
    hake::read_inputs(s.ctx, 1, 1);
  } catch (const hake::Fatal& e) {
    hake::fuzz::refused(e);
  }
  return 0;
}
