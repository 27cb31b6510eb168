// hakecast-options command line: the tool is in options/tool.cpp; this only finds its own
// folder, where new-hakecast is looked for first.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "options/tool.hpp"

int main(int argc, char** argv) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::string own_dir = ec ? std::string() : self.parent_path().string();
  const std::vector<std::string> args(argv + 1, argv + argc);
  return hake::options::run_tool(args, own_dir, std::cout, std::cerr);
}
