// Entry point of hakecast-report; everything else lives in the hake_report library.
#include <iostream>
#include <string>
#include <vector>

#include "report/report.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return hake::report::run_tool(args, std::cout, std::cerr);
}
