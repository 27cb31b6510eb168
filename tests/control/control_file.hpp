// A valid control file built from named settings, so each test changes only what it is about.
// Shared by the control unit tests and the end-to-end runs.
#pragma once

#include <string>
#include <vector>

namespace hake::testing {

struct ControlFile {
  int model_type = 1;
  int n_box = 1;
  int boots = 10;
  double ci = 80;
  std::string ci_text;  // written instead of ci when set (values a double cannot print)
  int seed = -12345;
  int patch = 0;
  int yr_box = 2;
  int sex_type = 1;
  double sex1 = 0.5;
  int weight_type = 1;
  int y0 = 1990, y1 = 2009, y2 = 2020;
  int first_age = 1, old1 = 10, old2 = 10;
  int s1 = 2005, s2 = 2009;
  int r1 = 1991, r2 = 2008, b1 = 1990, b2 = 2007;
  int errortype = 1;
  int growth_type = 1;
  int gears[2] = {2, 2};
  const char* plus[2] = {"12.9", "10"};
  std::vector<std::string> files = {"scen.txt", "n.dat", "f.dat", "w.txt", "c.txt",
                                    "m.txt",    "s.txt", "r.txt", "t.txt", "d.txt"};
  // Keep only the first `reads` groups (one readit call each; a growth slot is one). The
  // default writes them all.
  int reads = 9999;

  // Maturity of age a in box b, and the growth values x1..x8 of slot g.
  static double maturity(int b, int a) { return (10 * b + a) / 1000.0; }
  static double growth(int b, int g, int k) { return b * 100 + g * 10 + k; }

  std::string text() const {
    std::vector<std::string> lines;
    auto add = [&](const std::string& s) { lines.push_back(s); };
    auto num = [](double v) { return std::to_string(v); };
    add("! control file written by the tests");
    add(std::to_string(model_type) + "   model type");
    add(std::to_string(n_box) + "   boxes");
    add("# runs");
    add(std::to_string(boots));
    add(ci_text.empty() ? num(ci) : ci_text);
    add(std::to_string(seed));
    add(std::to_string(patch));
    add(std::to_string(yr_box));
    add(std::to_string(sex_type));
    add(num(sex1));
    add(std::to_string(weight_type));
    add(std::to_string(y0) + " " + std::to_string(y1) + " " + std::to_string(y2) + "  years");
    add(std::to_string(first_age) + " " + std::to_string(old1) +
        (n_box == 2 ? " " + std::to_string(old2) : std::string()));
    add(std::to_string(s1) + "," + std::to_string(s2));
    add(std::to_string(r1) + " " + std::to_string(r2) + " " + std::to_string(b1) + " " +
        std::to_string(b2));
    add(std::to_string(errortype));
    for (int b = 1; b <= n_box && b <= 2; ++b) {
      add("* box " + std::to_string(b));
      add(std::to_string(gears[b - 1]));
      add(plus[b - 1]);
      const int old = b == 1 ? old1 : old2;
      std::string m;
      for (int a = first_age; a <= old; ++a) m += num(maturity(b, a)) + " ";
      add(m);
      for (int g = 0; g <= gears[b - 1]; ++g) {
        std::string s = std::to_string(growth_type);
        for (int k = 1; k <= 8; ++k) s += " " + num(growth(b, g, k));
        add(s);
      }
    }
    int kind = 0;
    for (const auto& f : files) add(std::to_string(kind++ == 0 ? 0 : 1) + " '" + f + "'");
    // Every group is one data line here, so cutting lines cuts groups.
    std::string out;
    int seen = 0;
    for (const auto& l : lines) {
      const bool comment = !l.empty() && (l[0] == '!' || l[0] == '#' || l[0] == '*');
      if (!comment) {
        if (seen >= reads) break;
        ++seen;
      }
      out += l + "\n";
    }
    return out;
  }
};

}  // namespace hake::testing
