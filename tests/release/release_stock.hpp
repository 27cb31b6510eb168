// A small one-box stock (ages 1..4, one fleet) whose control file (through the shared writer)
// and inputs can be bent one setting at a time, so the same files can be run by both releases
// side by side.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/control_file.hpp"
#include "fixtures/scratch_dir.hpp"

namespace hake::testing {

struct ReleaseStock {
  int first = 2001, last = 2003, proj_last = 2008;
  int boots = 0;
  int seed = -7;
  int weight_type = 2;
  std::string age_plus = "6.0";
  // Growth groups of slot 0 (spawning stock) and slot 1 (the fleet): type, then x1..x8.
  std::string growth0 = "1 50 0.2 0 1 1e-5 3 0 0";
  std::string growth1 = "1 50 0.2 0 1 1e-5 3 6 0";
  // Text spawner-recruit record: box, code, two parameters, sigma, rho, last residual.
  std::string sr = " 1 0 1000 0 0 0 0";
  double fleet_f = 0.3;  // the one scenario's F limit in every projection year
  // Kind flag and name of the nine inputs, in control-file order (abundance .. discards). The
  // transfer file is never read in a one-box run.
  std::vector<std::pair<int, std::string>> inputs = {
      {0, "naa.txt"}, {0, "faa.txt"},    {0, "waa.txt"}, {0, "caa.txt"},    {0, "m.txt"},
      {0, "selmod.txt"}, {0, "sr.txt"}, {9, "none"},    {0, "discard.txt"}};
  // Fleet-1 weight of the plus group in the last assessment year (0: the usual 1.4).
  double plus_weight = 0.0;

  int years() const { return last - first + 1; }
  int proj_years() const { return proj_last - last; }
  static std::vector<double> numbers(int i) {
    return {1000.0 + 10 * (i % 7), 700.0 - 3 * (i % 11), 450.0 - 2 * (i % 5), 600.0 - (i % 13)};
  }

  static std::string join(const std::vector<double>& v) {
    std::ostringstream s;
    s.precision(17);
    for (double x : v) s << ' ' << x;
    return s.str();
  }

  std::string control() const {
    ControlFile cf = ControlFile::plain("# release test stock");
    cf.boots = boots;
    cf.seed = seed;
    cf.yr_box = 1;
    cf.sex_type = 0;
    cf.weight_type = weight_type;
    cf.y0 = first;
    cf.y1 = last;
    cf.y2 = proj_last;
    cf.old1 = 4;
    cf.s1 = cf.s2 = 0;
    cf.r1 = cf.b1 = first;
    cf.r2 = cf.b2 = last;
    cf.gears[0] = 1;
    cf.plus[0] = age_plus;
    cf.maturity_text[0] = "1 1 1 1";
    cf.growth_text[0] = {growth0, growth1};
    cf.files = {"proj.scn"};
    cf.kinds = {0};
    for (const auto& [kind, name] : inputs) {
      cf.files.push_back(name);
      cf.kinds.push_back(kind);
    }
    return cf.text();
  }

  std::string scenarios() const {
    std::ostringstream s;
    s << "1\n1 1";
    for (int p = 0; p < proj_years(); ++p) s << " 1e6";
    s << "\n0\n1 1";
    for (int p = 0; p < proj_years(); ++p) s << ' ' << fleet_f;
    s << "\n0\n";
    return s.str();
  }

  std::map<std::string, std::string> files() const {
    std::ostringstream naa, faa, waa, caa, dis;
    for (int y = first; y <= last; ++y) {
      naa << " 1 " << y << join(numbers(y - first)) << '\n';
      faa << " 1 " << y << " 0.1 0.25 0.3 0.3\n";
      caa << " 1 1 " << y << " 80 140 110 150\n";
      dis << " 1 1 " << y << " 0 0 0 0\n";
    }
    for (int g = 0; g <= 1; ++g)
      for (int y = first; y <= last; ++y) {
        std::vector<double> w = {0.2, 0.5, 0.9, 1.4};
        if (g == 1 && y == last && plus_weight > 0.0) w[3] = plus_weight;
        waa << " 1 " << g << ' ' << y << join(w) << '\n';
      }
    return {{"proj.ctl", control()},   {"proj.scn", scenarios()}, {"naa.txt", naa.str()},
            {"faa.txt", faa.str()},    {"waa.txt", waa.str()},    {"caa.txt", caa.str()},
            {"discard.txt", dis.str()}, {"m.txt", " 1 0.2 0.2 0.2 0.2\n"},
            {"selmod.txt", " 1 1 0.5 1 1 1\n"}, {"sr.txt", sr + "\n"}};
  }

  // The abundance of every assessment year as one binary results record (box, age, year),
  // little-endian single precision.
  std::string binary_numbers() const {
    std::string out;
    for (int a = 0; a < 4; ++a)
      for (int y = 0; y < years(); ++y) {
        const float v = static_cast<float>(numbers(y)[static_cast<std::size_t>(a)]);
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        for (int k = 0; k < 4; ++k) out += static_cast<char>((bits >> (8 * k)) & 0xFFu);
      }
    return out;
  }
};

// One program run in its own scratch directory, kept for reading the files it wrote.
struct ProgramRun {
  ProgramRun(const std::string& exe, const std::map<std::string, std::string>& files,
             const std::string& input)
      : s(std::make_unique<ScratchDir>("rel", ScratchDir::Use::kProgram)) {
    s->write(files);
    result = s->run(exe, input, 300);
  }
  std::vector<std::string> lines() const { return result.lines(); }
  bool has_line(const std::string& l) const {
    for (const auto& x : result.lines())
      if (x == l) return true;
    return false;
  }
  std::unique_ptr<ScratchDir> s;
  RunResult result;
};

}  // namespace hake::testing
