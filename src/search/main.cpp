// hakecast-search command line: the tool is in search/tool.cpp; this only finds its own folder,
// where new-hakecast is looked for first.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "search/tool.hpp"

int main(int argc, char** argv) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::string own_dir = ec ? std::string() : self.parent_path().string();
  const std::vector<std::string> args(argv + 1, argv + argc);
  return hake::search::run_tool(args, own_dir, std::cout, std::cerr);
}
