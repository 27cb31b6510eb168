// Small run contexts in scratch directories for the projection unit tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "state/context.hpp"

namespace hake::testing {

inline std::string scratch_dir(const std::string& tag) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() /
                       ("hake_proj_" + tag + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

inline void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A context whose console reads `answers` and writes into `out`, with files in `dir`.
struct Ctx {
  explicit Ctx(const std::string& dir, const std::string& answers = "")
      : in(answers), con(in, out), ctx(con, dir) {}
  std::istringstream in;
  std::ostringstream out;
  Console con;
  RunContext ctx;
};

// One box (or two), years 1..y2 assessed and y3 projected, ages a1..a2, g fleets per box.
inline void basic_settings(Cntrl& c, int n_box, int y2, int y3, int a1, int a2, int g1, int g2 = 0) {
  c.n_box = n_box;
  c.year(1) = 1;
  c.year(2) = y2;
  c.year(3) = y3;
  c.year(4) = 2000;
  c.age(1, 1) = a1;
  c.age(1, 2) = a1;
  c.age(2, 1) = a2;
  c.age(2, 2) = n_box == 2 ? a2 : 0;
  c.n_gears(1) = g1;
  c.n_gears(2) = g2;
  c.n_loops = 1;
}

}  // namespace hake::testing
