// Small input files for the input-reading tests, over the shared scratch folder and run
// context: a two-box, two-fleet history of three years written as text, and binary results
// records built byte by byte.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "inputs/getdata.hpp"
#include "inputs/input_files.hpp"
#include "fixtures/run_context.hpp"
#include "fixtures/scratch_dir.hpp"
#include "support/fatal.hpp"

namespace hake::testing {

// Every value the fixture writes, as a function of its indices, so tests can check cells.
inline double N(int b, int a, int y) { return 1000.0 * b + 100.0 * a + y; }
inline double F(int b, int a, int y) { return 0.01 * (10 * b + a) + 0.001 * y; }
inline double W(int b, int g, int a, int y) { return b + 0.1 * g + 0.01 * a + 0.001 * y; }
inline double C(int b, int g, int a, int y) { return 100.0 * b + 10.0 * g + a + 0.5 * y; }
inline double D(int b, int g, int a, int y) { return 0.05 * g + 0.01 * a + 0.001 * b + 0.0001 * y; }
inline double M(int b, int a) { return 0.2 + 0.01 * a * b; }
inline double T(int b, int a) { return 0.1 * b + 0.01 * a; }
inline double S(int b, int g, int a) { return 0.5 + 0.1 * g + 0.01 * a + 0.001 * b; }

inline std::string num(double v) {
  std::ostringstream o;
  o << std::setprecision(17) << v;
  return o.str();
}

// Little-endian single-precision bytes of each value, as the assessment program writes them.
inline std::string le_floats(const std::vector<float>& v) {
  std::string out;
  for (float x : v) {
    std::uint32_t bits;
    std::memcpy(&bits, &x, 4);
    for (int k = 0; k < 4; ++k) out += static_cast<char>((bits >> (8 * k)) & 0xFFu);
  }
  return out;
}

class InputsTest : public ScratchRunTest {
 protected:
  InputsTest() : ScratchRunTest("inputs") {}

  void SetUp() override { configure(2, 2, 0); }

  // Ages 1..3, assessment years 1990..1992 (year(2) = 3), two projection years.
  void configure(int n_box, int gears2, int sr_box) {
    run_.boxes(n_box).sr_box(sr_box).ages(1, 3, 3).years(3, 5, 1990).fleets(1, gears2).loops(3);
    Cntrl& k = c();
    set_file(k.n_file, 0, "abund.txt");
    set_file(k.f_file, 0, "fmort.txt");
    set_file(k.w_file, 0, "weight.txt");
    set_file(k.c_file, 0, "catch.txt");
    set_file(k.d_file, 0, "discard.txt");
    set_file(k.m_file, 0, "natmort.txt");
    set_file(k.t_file, 0, "transfer.txt");
    set_file(k.s_file, 0, "selmod.txt");
    set_file(k.r_file, 0, "sr.txt");
  }

  void allocate() { run_.allocate(); }

  static void set_file(FileSetting& fs, int kind, const std::string& name) {
    fs.kind = kind;
    fs.name = pad(name, kNameWidth);
  }

  void write(const std::string& name, const std::string& text) const { scratch.write(name, text); }

  std::string ages(const std::function<double(int)>& v) {
    std::string s;
    for (int a = 1; a <= 3; ++a) s += " " + num(v(a));
    return s;
  }

  // The text files of the configured run, in their record order.
  void write_text_files() {
    const Cntrl& k = c();
    std::string n, f, w, ca, d, m, t, s, sr;
    for (int b = 1; b <= k.n_box; ++b) {
      for (int y = 1; y <= 3; ++y) {
        const std::string id = std::to_string(b) + " " + std::to_string(1989 + y);
        n += id + ages([&](int a) { return N(b, a, y); }) + "\n";
        f += id + ages([&](int a) { return F(b, a, y); }) + "\n";
      }
      for (int g = 0; g <= k.n_gears(b); ++g)
        for (int y = 1; y <= 3; ++y) {
          const std::string id =
              std::to_string(b) + " " + std::to_string(g) + " " + std::to_string(1989 + y);
          w += id + ages([&](int a) { return W(b, g, a, y); }) + "\n";
          if (g == 0) continue;
          ca += id + ages([&](int a) { return C(b, g, a, y); }) + "\n";
          d += id + ages([&](int a) { return D(b, g, a, y); }) + "\n";
        }
      m += std::to_string(b) + ages([&](int a) { return M(b, a); }) + "\n";
      t += std::to_string(b) + ages([&](int a) { return T(b, a); }) + "\n";
      for (int g = 1; g <= k.n_gears(b); ++g)
        s += std::to_string(b) + " " + std::to_string(g) + ages([&](int a) { return S(b, g, a); }) +
             "\n";
      sr += std::to_string(b) + " -1 2.5e6 1.2e5 0.6 0.5 " + num(0.1 * b) + "\n";
    }
    write("abund.txt", n);
    write("fmort.txt", f);
    write("weight.txt", w);
    write("catch.txt", ca);
    write("discard.txt", d);
    write("natmort.txt", m);
    write("transfer.txt", t);
    write("selmod.txt", s);
    write("sr.txt", sr);
  }

  // Binary results file of `records` records for the configured boxes, ages and years; the
  // value of (record, b, a, y) is given by v.
  void write_results(const std::string& name, int records,
                     const std::function<float(int, int, int, int)>& v) {
    const Cntrl& k = c();
    std::vector<float> all;
    for (int r = 1; r <= records; ++r)
      for (int b = 1; b <= k.n_box; ++b)
        for (int a = k.age(1, b); a <= k.age(2, b); ++a)
          for (int y = 1; y <= k.year(2); ++y) all.push_back(v(r, b, a, y));
    write(name, le_floats(all));
  }

  // Runs f, expecting a Fatal; returns its lines.
  template <class Fn>
  std::vector<std::string> fatal_lines(Fn&& f) {
    try {
      f();
    } catch (const Fatal& e) {
      EXPECT_NE(e.status(), 0);
      return e.lines();
    }
    ADD_FAILURE() << "expected a fatal error";
    return {};
  }

  // Console lines written so far, without their leading blank.
  std::vector<std::string> console_lines() const {
    std::vector<std::string> lines;
    std::istringstream s(out.str());
    std::string l;
    while (std::getline(s, l)) {
      EXPECT_FALSE(l.empty());
      if (!l.empty()) {
        EXPECT_EQ(l[0], ' ');
        lines.push_back(l.substr(1));
      }
    }
    return lines;
  }
};

}  // namespace hake::testing
