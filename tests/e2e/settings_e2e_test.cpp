// Settings whose every value has a meaning run with that meaning in both programs: a value
// written another way gives the very tables of its usual spelling, a growth curve is refused
// only where it is used, sex 2 takes sex 1's whole relation whatever its stored code, and a
// fitted run of more than 9,999 bootstrap runs reads its parameter table back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/control_file.hpp"
#include "fixtures/scratch_dir.hpp"

namespace hake {
namespace {

using hake::testing::ControlFile;
using hake::testing::RunResult;
using hake::testing::ScratchDir;
constexpr auto kProgram = ScratchDir::Use::kProgram;

struct Program {
  const char* name;
  std::string exe;
  bool asks_for_control_file;  // release 2.01 reads "proj.ctl" without asking
};
const Program kPrograms[] = {{"new-hakecast", HAKE_NEW_EXE, true}, {"hakecast", HAKE_OLD_EXE, false}};

// A small stock, ages 1-4, assessed 2001-2003 and projected to 2008, with bootstrap runs of
// random recruitment; one or two boxes (areas or sexes), each with one fleet. Every setting the
// tests vary is a member.
struct Stock {
  int boxes = 1;
  bool sexes = false;
  int sr_box = 1;          // sex type of a sex-specific run
  int model_type = 1;      // written as is (3 with sexes)
  int weight_type = 2;
  int errortype = 1;
  int boots = 4;
  std::string age_plus = "6.0";
  // Growth groups of slot 0 and slot 1: type, then x1..x8.
  std::string growth0 = "1 50 0.2 0 1 1e-5 3 0 0";
  std::string growth1 = "1 50 0.2 0 1 1e-5 3 6 0";
  // Text spawner-recruit record of box 1 (box, code, p1, p2, sigma, rho, last residual), or,
  // when binary_codes is set, a binary file with these stored codes of box 1 and box 2.
  std::string sr_text = " 1 0 1000 0.0 0.4 0.0 0.0";
  bool binary = false;
  float codes[2] = {1.0f, 1.0f};
  // Scenario 1 at F 0.3 with no binding catch limit; scenario 2 with a catch limit of 0.1
  // thousand (100 of the yield unit) that binds.
  std::string scenarios() const {
    std::string s = "2\n";
    for (const char* limit : {"1e6", "0.1"}) {
      for (const char* v : {limit, "0.3"}) {
        for (int b = 1; b <= n_box(); ++b) {
          s += std::to_string(b) + " 1";
          for (int p = 0; p < 5; ++p) s += std::string(" ") + v;
          s += "\n";
        }
        s += "0\n";
      }
    }
    return s;
  }

  int n_box() const { return sexes ? 2 : boxes; }

  std::string control() const {
    ControlFile cf = ControlFile::plain("# settings test stock");
    cf.model_type = sexes ? 3 : model_type;
    cf.n_box = n_box();
    cf.boots = boots;
    cf.seed = -7;
    cf.yr_box = 1;
    cf.sex_type = sexes ? sr_box : 0;
    cf.weight_type = weight_type;
    cf.errortype = errortype;
    cf.y0 = 2001;
    cf.y1 = 2003;
    cf.y2 = 2008;
    cf.old1 = cf.old2 = 4;
    cf.s1 = cf.s2 = 0;
    cf.r1 = cf.b1 = 2001;
    cf.r2 = cf.b2 = 2003;
    for (std::size_t b = 0; b < 2; ++b) {
      cf.gears[b] = 1;
      cf.plus[b] = age_plus;
      cf.maturity_text[b] = "0.5 1 1 1";
      cf.growth_text[b] = {growth0, growth1};
    }
    if (binary) {
      cf.kinds[7] = 2;  // release 2.01 reads 1 as "no file"
      cf.files[7] = "sr.bin";
    }
    if (n_box() == 2 && !sexes) {
      cf.kinds[8] = 0;
      cf.files[8] = "t.txt";
    }
    return cf.text();
  }

  // Binary spawner-recruit records, one per run: per box the code, Beverton-Holt parameters
  // (1000, 1), sigma 0.4, rho 0 and three residuals of 0.
  std::string sr_binary() const {
    std::string bytes;
    for (int r = 0; r <= boots; ++r)
      for (int b = 0; b < n_box(); ++b) {
        const float v[8] = {codes[b], 1000.0f, 1.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f};
        for (float x : v) {
          std::uint32_t u = 0;
          std::memcpy(&u, &x, 4);
          for (int k = 0; k < 4; ++k) bytes += static_cast<char>((u >> (8 * k)) & 0xff);
        }
      }
    return bytes;
  }

  std::map<std::string, std::string> files() const {
    std::string naa, faa, waa, caa, dis, m, sel, t;
    const char* numbers[3] = {" 1000 700 450 600", " 1010 680 435 575", " 1020 660 420 550"};
    for (int b = 1; b <= n_box(); ++b) {
      const std::string B = " " + std::to_string(b);
      for (int i = 0; i < 3; ++i) {
        const std::string Y = " " + std::to_string(2001 + i);
        naa += B + Y + numbers[i] + "\n";
        faa += B + Y + " 0.1 0.25 0.3 0.3\n";
        caa += B + " 1" + Y + " 80 140 110 150\n";
        dis += B + " 1" + Y + " 0 0 0 0\n";
      }
      for (int g = 0; g <= 1; ++g)
        for (int i = 0; i < 3; ++i)
          waa += B + " " + std::to_string(g) + " " + std::to_string(2001 + i) + " 0.2 0.5 0.9 1.4\n";
      m += B + " 0.2 0.2 0.2 0.2\n";
      sel += B + " 1 0.5 1 1 1\n";
      t += B + " 0.1 0.1 0.2 0.2\n";
    }
    std::map<std::string, std::string> f = {
        {"proj.ctl", control()}, {"proj.scn", scenarios()}, {"naa.txt", naa}, {"faa.txt", faa},
        {"waa.txt", waa},        {"caa.txt", caa},        {"discard.txt", dis},
        {"m.txt", m},            {"selmod.txt", sel},     {"t.txt", t}};
    if (binary)
      f["sr.bin"] = sr_binary();
    else  // two areas: box 2's record repeats box 1's values
      f["sr.txt"] = sr_text + "\n" + (n_box() == 2 && !sexes ? " 2" + sr_text.substr(2) + "\n" : "");
    return f;
  }

  // The console answers: the control file's name (3.00), ENTER after the sex-specific notice,
  // then "yes" to every question on differing relations.
  std::string answers(const Program& p) const {
    std::string a = p.asks_for_control_file ? "proj.ctl\n" : "";
    if (sexes) a += "\n";
    for (int k = 0; k < 2 * (boots + 1); ++k) a += "yes\n";
    return a;
  }
};

// Every table and summary a run wrote, by file name.
using Outputs = std::map<std::string, std::string>;

Outputs run_stock(const Program& p, const Stock& stock, RunResult* result = nullptr) {
  ScratchDir s("settings", kProgram);
  s.write(stock.files());
  const RunResult r = s.run(p.exe, stock.answers(p));
  EXPECT_EQ(r.status, 0) << p.name << "\n" << r.out;
  EXPECT_FALSE(s.exists("RUN-INCOMPLETE")) << p.name;
  if (result) *result = r;
  Outputs out;
  for (const auto& e : std::filesystem::directory_iterator(s.dir())) {
    const std::string ext = e.path().extension().string();
    if (ext == ".OUT" || ext == ".STA") out[e.path().filename().string()] = s.read(e.path().filename().string());
  }
  EXPECT_TRUE(out.count("SSBIO-1.STA")) << p.name << "\n" << r.out;
  return out;
}

void expect_same_outputs(const Outputs& got, const Outputs& want, const std::string& what) {
  ASSERT_FALSE(want.empty()) << what;
  std::vector<std::string> got_names, want_names;
  for (const auto& [n, t] : got) got_names.push_back(n);
  for (const auto& [n, t] : want) want_names.push_back(n);
  ASSERT_EQ(got_names, want_names) << what;
  for (const auto& [name, text] : want) EXPECT_EQ(got.at(name), text) << what << ": " << name;
}

// Whether two runs differ in any table: the control of each case, so that a case whose two
// spellings could not differ anyway proves nothing.
bool outputs_differ(const Outputs& a, const Outputs& b) { return a != b; }

struct SameMeaning {
  const char* what;
  std::function<void(Stock&)> usual;    // the value as usually written
  std::function<void(Stock&)> other;    // another value with the same meaning
  // A value with another meaning, which must change the tables (none where the setting cannot
  // change anything: an unused curve).
  std::function<void(Stock&)> distinct;
};

TEST(SettingsEveryValue, AnotherValueGivesTheTablesOfItsMeaning) {
  const SameMeaning cases[] = {
      {"recruitment error 0 is additive", [](Stock& s) { s.errortype = 2; },
       [](Stock& s) { s.errortype = 0; }, [](Stock& s) { s.errortype = 1; }},
      {"recruitment error 5 is additive", [](Stock& s) { s.errortype = 2; },
       [](Stock& s) { s.errortype = 5; }, [](Stock& s) { s.errortype = 1; }},
      {"model type 7 is overlap",
       [](Stock& s) {
         s.boxes = 2;
         s.model_type = 2;
       },
       [](Stock& s) {
         s.boxes = 2;
         s.model_type = 7;
       },
       [](Stock& s) {
         s.boxes = 2;
         s.model_type = 1;
       }},
      {"weight type 5 is the weight file", [](Stock& s) { s.weight_type = 2; },
       [](Stock& s) { s.weight_type = 5; }, [](Stock& s) { s.weight_type = 1; }},
      {"unused curve types with weights from the file and a given plus-group age",
       [](Stock&) {},
       [](Stock& s) {
         s.growth0 = "8 50 0.2 0 1 1e-5 3 0 0";
         s.growth1 = "0 50 0.2 0 1 1e-5 3 6 0";
       },
       nullptr},
      {"unused slot-0 curve with the plus-group age from slot 1's curve",
       [](Stock& s) { s.age_plus = "3"; },
       [](Stock& s) {
         s.age_plus = "3";
         s.growth0 = "8 50 0.2 0 1 1e-5 3 0 0";
       },
       nullptr},
  };
  for (const Program& p : kPrograms) {
    for (const SameMeaning& c : cases) {
      const std::string what = std::string(p.name) + ", " + c.what;
      SCOPED_TRACE(what);
      Stock usual, other;
      c.usual(usual);
      c.other(other);
      const Outputs want = run_stock(p, usual);
      expect_same_outputs(run_stock(p, other), want, what);
      if (c.distinct) {
        Stock distinct;
        c.distinct(distinct);
        EXPECT_TRUE(outputs_differ(run_stock(p, distinct), want)) << what << ": the control case";
      }
    }
  }
}

struct UsedCurve {
  const char* what;
  std::function<void(Stock&)> edit;
  std::vector<std::string> message;
};

TEST(SettingsEveryValue, CurveTypeRefusedWhereTheCurveIsUsed) {
  const UsedCurve cases[] = {
      {"weight type 0, fleet slot",
       [](Stock& s) {
         s.weight_type = 0;
         s.growth1 = "8 50 0.2 0 1 1e-5 3 6 0";
       },
       {" ERROR: Growth curve type of box 1, weight slot 1 is 8; it must be 1 (von Bertalanffy) "
        "or 2 (Gompertz),",
        "        since weight type 0 takes every weight from the growth curves"}},
      {"weight type 1, spawning slot",
       [](Stock& s) {
         s.weight_type = 1;
         s.growth0 = "3 50 0.2 0 1 1e-5 3 0 0";
       },
       {" ERROR: Growth curve type of box 1, weight slot 0 is 3; it must be 1 (von Bertalanffy) "
        "or 2 (Gompertz),",
        "        since weight type 1 takes the plus group's weight from the growth curves"}},
      {"plus-group age from slot 1's curve",
       [](Stock& s) {
         s.age_plus = "3";
         s.growth1 = "-1 50 0.2 0 1 1e-5 3 6 0";
       },
       {" ERROR: Growth curve type of box 1, weight slot 1 is -1; it must be 1 (von "
        "Bertalanffy) or 2 (Gompertz),",
        "        since the plus-group age 3 below the oldest age asks for the plus group's mean "
        "age from this curve"}},
  };
  for (const Program& p : kPrograms) {
    for (const UsedCurve& c : cases) {
      SCOPED_TRACE(std::string(p.name) + ", " + c.what);
      Stock stock;
      c.edit(stock);
      ScratchDir s("curve", kProgram);
      s.write(stock.files());
      const RunResult r = s.run(p.exe, stock.answers(p));
      const auto lines = r.lines();
      ASSERT_GE(lines.size(), c.message.size()) << r.out;
      const std::vector<std::string> tail(lines.end() - static_cast<long>(c.message.size()), lines.end());
      EXPECT_EQ(tail, c.message) << r.out;
      EXPECT_NE(r.status, 0);
      EXPECT_FALSE(s.exists("SSBIO-1.OUT"));
    }
  }
}

TEST(SettingsEveryValue, CurveTypeOfBoxTwoIsNamed) {
  Stock stock;
  stock.boxes = 2;
  stock.weight_type = 0;
  ScratchDir s("curve2", kProgram);
  auto files = stock.files();
  // Box 2's fleet slot is the last growth line of the control file.
  std::string& ctl = files["proj.ctl"];
  const std::string fleet_line = stock.growth1 + "\n";
  const std::size_t at = ctl.rfind(fleet_line);
  ASSERT_NE(at, std::string::npos);
  ctl.replace(at, fleet_line.size(), "5 50 0.2 0 1 1e-5 3 6 0\n");
  s.write(files);
  const RunResult r = s.run(HAKE_NEW_EXE, stock.answers(kPrograms[0]));
  const auto lines = r.lines();
  ASSERT_GE(lines.size(), 2u) << r.out;
  EXPECT_EQ(lines[lines.size() - 2],
            " ERROR: Growth curve type of box 2, weight slot 1 is 5; it must be 1 (von Bertalanffy) "
            "or 2 (Gompertz),")
      << r.out;
  EXPECT_NE(r.status, 0);
}

// Sex 2's stored code differs from sex 1's: the question is asked, and sex 2 then uses sex 1's
// relation, so every table equals that of the run whose codes agree.
TEST(SexSpecificRelation, SexTwoTakesSexOnesTypeWhateverItsStoredCode) {
  struct Case {
    int sr_box;
    float code1, code2;  // as stored: positive = given parameters, negative = fitted
  };
  std::vector<Case> cases;
  for (int sr_box : {1, 2, 3})
    for (float code2 : {2.0f, 6.0f}) cases.push_back({sr_box, 1.0f, code2});
  cases.push_back({2, -1.0f, -2.0f});  // fitted: the second scenario reads the table back
  for (const Program& p : kPrograms) {
    for (const Case& c : cases) {
      const std::string what = std::string(p.name) + ", sr_box " + std::to_string(c.sr_box) +
                               ", stored codes " + std::to_string(c.code1) + " and " +
                               std::to_string(c.code2);
      SCOPED_TRACE(what);
      Stock same;
      same.sexes = true;
      same.binary = true;
      same.sr_box = c.sr_box;
      same.codes[0] = same.codes[1] = c.code1;
      Stock differ = same;
      differ.codes[1] = c.code2;
      const Outputs want = run_stock(p, same);
      RunResult r;
      const Outputs got = run_stock(p, differ, &r);
      EXPECT_NE(r.out.find("WARNING: Spawner recruit curve specified for area/stock 1 differs"),
                std::string::npos)
          << "the question is still asked";
      expect_same_outputs(got, want, what);
      ASSERT_TRUE(want.count("BENCH-2.OUT"));
    }
  }
}

// The run number of a parameter-table row has four columns: from run 10,000 on it is written as
// asterisks, which the second scenario must read past.
TEST(LargeFittedRun, TenThousandAndOneRunsReadTheirParameterTableBack) {
  Stock stock;
  stock.boots = 10001;
  stock.sr_text = " 1 1 1000 1.0 0.4 0.0 0.0";  // Beverton-Holt, fitted in every run
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    ScratchDir s("large", kProgram);
    s.write(stock.files());
    const RunResult r = s.run(p.exe, stock.answers(p));
    ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
    EXPECT_FALSE(s.exists("RUN-INCOMPLETE"));
    const std::string table = s.read("SR_PARMS.OUT");
    std::istringstream in(table);
    std::string line;
    int rows = -1;  // the header
    std::string row_10000, last;
    while (std::getline(in, line)) {
      if (rows == 10000) row_10000 = line;
      last = line;
      ++rows;
    }
    EXPECT_EQ(rows, 10002);
    EXPECT_EQ(row_10000.substr(0, 5), " ****") << row_10000;
    EXPECT_EQ(last.substr(0, 5), " ****") << last;
    // Both scenarios reached the tables: two records per run.
    std::istringstream ssb(s.read("SSBIO-1.OUT"));
    int records = 0, scenario = 0, run = 0;
    for (std::string l; std::getline(ssb, l);) {
      std::istringstream f(l);
      if (f >> scenario >> run) ++records;
    }
    EXPECT_EQ(records, 2 * 10002);
    EXPECT_EQ(scenario, 2);
    EXPECT_TRUE(s.exists("SSBIO-1.STA"));
  }
}

}  // namespace
}  // namespace hake
