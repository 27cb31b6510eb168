// A small one-box stock (ages 1..4, assessed 2001-2003) written as a complete set of input
// files (the control file through the shared writer), with an independent forward calculation
// to check projections against.
#pragma once

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/control_file.hpp"

namespace hake::testing {

struct StockFixture {
  int boots = 0;         // bootstrap runs asked for
  int last_year = 2008;  // last projection year (2003 = no projection years)
  int fleets = 1;
  int seed = -7;
  double sigma = 0.0;    // recruitment deviation standard deviation
  bool sexes = false;    // two sexes (boxes) of one stock sharing box 1's relation
  std::string scenarios = "0\n";
  // Per fleet, the same in every assessment year: catch and discard fraction at ages 1..4
  // (fleets without an entry catch 80 140 110 150 and discard nothing).
  std::vector<std::vector<double>> catches, discards;
  // Weights of assessment year y are weights() times (1 + weight_trend * (y - kFirst)).
  double weight_trend = 0.0;

  static constexpr int kFirst = 2001, kLast = 2003;
  static constexpr double kM = 0.2;
  static constexpr double kRecruits = 1000.0;
  // Numbers and F at ages 1..4 in the assessment years.
  static std::vector<double> numbers(int year) {
    const int i = year - kFirst;
    return {1000.0 + 10 * i, 700.0 - 20 * i, 450.0 - 15 * i, 600.0 - 25 * i};
  }
  static std::vector<double> hist_f() { return {0.1, 0.25, 0.3, 0.3}; }
  static std::vector<double> weights() { return {0.2, 0.5, 0.9, 1.4}; }
  std::vector<double> weights(int year) const {
    std::vector<double> w = weights();
    if (weight_trend != 0.0)
      for (double& x : w) x *= 1.0 + weight_trend * (year - kFirst);
    return w;
  }
  // Selectivity of a fleet (taken from the modifiers: no selectivity years).
  static std::vector<double> sel(int g) {
    return g == 1 ? std::vector<double>{0.5, 1, 1, 1} : std::vector<double>{0.2, 0.6, 1, 1};
  }

  static std::string join(const std::vector<double>& v) {
    std::ostringstream s;
    s.precision(17);
    for (double x : v) s << ' ' << x;
    return s.str();
  }

  ControlFile control_file() const {
    ControlFile cf = ControlFile::plain("# projection test stock");
    cf.model_type = sexes ? 3 : 1;
    cf.n_box = boxes();
    cf.boots = boots;
    cf.seed = seed;
    cf.yr_box = 1;
    cf.sex_type = sexes ? 1 : 0;
    cf.weight_type = 2;
    cf.y0 = kFirst;
    cf.y1 = kLast;
    cf.y2 = last_year;
    cf.old1 = cf.old2 = 4;
    cf.s1 = cf.s2 = 0;
    cf.r1 = cf.b1 = kFirst;
    cf.r2 = cf.b2 = kLast;
    for (std::size_t b = 0; b < 2; ++b) {
      cf.gears[b] = fleets;
      cf.plus[b] = "6.0";
      cf.maturity_text[b] = "1 1 1 1";
      for (int g = 0; g <= fleets; ++g)
        cf.growth_text[b].push_back(std::string("1 50 0.2 0 1 1e-5 3 ") + (g == 0 ? "0" : "6") +
                                    " 0");
    }
    return cf;
  }
  std::string control() const { return control_file().text(); }

  int boxes() const { return sexes ? 2 : 1; }

  std::map<std::string, std::string> files() const {
    std::ostringstream naa, faa, waa, caa, dis, sel, m;
    for (int b = 1; b <= boxes(); ++b) {
      for (int y = kFirst; y <= kLast; ++y) {
        naa << ' ' << b << ' ' << y << join(numbers(y)) << '\n';
        faa << ' ' << b << ' ' << y << join(hist_f()) << '\n';
      }
      for (int g = 0; g <= fleets; ++g)
        for (int y = kFirst; y <= kLast; ++y)
          waa << ' ' << b << ' ' << g << ' ' << y << join(weights(y)) << '\n';
      for (int g = 1; g <= fleets; ++g) {
        for (int y = kFirst; y <= kLast; ++y) {
          const auto i = static_cast<std::size_t>(g - 1);
          caa << ' ' << b << ' ' << g << ' ' << y
              << (i < catches.size() ? join(catches[i]) : std::string(" 80 140 110 150")) << '\n';
          dis << ' ' << b << ' ' << g << ' ' << y
              << (i < discards.size() ? join(discards[i]) : std::string(" 0 0 0 0")) << '\n';
        }
        sel << ' ' << b << ' ' << g << join(StockFixture::sel(g)) << '\n';
      }
      m << ' ' << b << " 0.2 0.2 0.2 0.2\n";
    }
    std::ostringstream sr;
    sr << " 1 0 " << kRecruits << " 0.0 " << sigma << " 0.0 0.0\n";
    return {{"proj.ctl", control()},  {"proj.scn", scenarios}, {"naa.txt", naa.str()},
            {"faa.txt", faa.str()},   {"waa.txt", waa.str()},  {"caa.txt", caa.str()},
            {"discard.txt", dis.str()}, {"m.txt", m.str()},
            {"selmod.txt", sel.str()}, {"sr.txt", sr.str()}};
  }

  // Scenario text: catch limits and F limits of fleet g for every projection year.
  static std::string block(const std::vector<std::pair<int, double>>& entries, int years) {
    std::ostringstream s;
    for (const auto& [g, v] : entries) {
      s << "1 " << g;
      for (int p = 0; p < years; ++p) s << ' ' << v;
      s << '\n';
    }
    s << "0\n";
    return s.str();
  }
};

// Deterministic one-fleet projection at a fixed F: the yearly quantities of the tables.
struct Projected {
  std::vector<double> ssn, ssb, yield, biomass, recruits;
};

inline Projected project_fixed_f(double F, int last_year) {
  using S = StockFixture;
  Projected out;
  std::vector<double> n = S::numbers(S::kFirst);
  const auto w = S::weights();
  const auto sel = S::sel(1);
  auto record = [&](const std::vector<double>& f) {
    double ssn = 0, ssb = 0, yld = 0, bio = 0;
    for (std::size_t a = 0; a < 4; ++a) {
      const double Z = S::kM + f[a];
      ssn += n[a];
      ssb += n[a] * w[a] / 1000;
      yld += f[a] * n[a] * w[a] * (1 - std::exp(-Z)) / Z;
      bio += n[a] * w[a] * (1 - std::exp(-Z)) / Z / 1000;
    }
    out.ssn.push_back(ssn);
    out.ssb.push_back(ssb);
    out.yield.push_back(yld < 0.1 ? 0 : yld);
    out.biomass.push_back(bio);
    out.recruits.push_back(n[0]);
  };
  for (int y = S::kFirst; y <= last_year; ++y) {
    std::vector<double> f(4);
    for (std::size_t a = 0; a < 4; ++a) f[a] = y <= S::kLast ? S::hist_f()[a] : F * sel[a];
    if (y <= S::kLast) n = S::numbers(y);
    record(f);
    std::vector<double> next(4);
    next[0] = S::kRecruits;
    for (std::size_t a = 0; a < 3; ++a) next[a + 1] = n[a] * std::exp(-S::kM - f[a]);
    next[3] += n[3] * std::exp(-S::kM - f[3]);
    n = next;
  }
  return out;
}

// A table read back: for each record its scenario, run and value fields (as text).
struct TableRecord {
  int scenario = 0, run = 0;
  std::vector<std::string> values;
  double value(std::size_t i) const { return std::stod(values.at(i)); }
};

inline std::vector<TableRecord> parse_table(const std::string& text, int values_per_record) {
  std::istringstream in(text);
  std::vector<TableRecord> out;
  TableRecord r;
  while (in >> r.scenario >> r.run) {
    r.values.assign(static_cast<std::size_t>(values_per_record), "");
    for (auto& v : r.values) in >> v;
    out.push_back(r);
  }
  return out;
}

}  // namespace hake::testing
