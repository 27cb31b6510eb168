// Both programs on the same files: where release 2.01 (hakecast) must part from release 3.00
// (new-hakecast), and that it agrees with it everywhere else.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "release/release_stock.hpp"

namespace hake {
namespace {

using hake::testing::ProgramRun;
using hake::testing::ReleaseStock;

const std::string kOld = HAKE_OLD_EXE;
const std::string kNew = HAKE_NEW_EXE;

// 8 empty lines, 13 banner lines and 3 empty lines come before the dialogue.
constexpr std::size_t kAfterBanner = 24;

const char* const kTables[] = {"SSBIO-1.OUT", "YIELD-1.OUT", "BIO_f-1.OUT", "BIO_t-1.OUT",
                               "SSNUM-1.OUT", "RECRT-1.OUT", "Fapex-1.OUT", "Fcurr-1.OUT",
                               "BENCH-1.OUT"};

// Value fields of each record of a per-run table (scenario and run columns dropped) or of the
// benchmark table (header dropped, run column dropped).
std::vector<std::vector<double>> records(const std::string& text, int values, bool bench = false) {
  std::istringstream in(text);
  std::vector<std::vector<double>> out;
  if (bench) {
    std::string header;
    std::getline(in, header);
  }
  int scenario = 0, run = 0;
  while (bench ? static_cast<bool>(in >> run) : static_cast<bool>(in >> scenario >> run)) {
    std::vector<double> v(static_cast<std::size_t>(values));
    for (double& x : v) in >> x;
    out.push_back(v);
  }
  return out;
}

void expect_same_tables(const ProgramRun& a, const ProgramRun& b, const std::string& what) {
  for (const char* t : kTables) {
    EXPECT_FALSE(a.s->read(t).empty()) << what << " " << t;
    EXPECT_EQ(a.s->read(t), b.s->read(t)) << what << " " << t;
  }
}

std::string fixed(double v, int width, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.*f", width, digits, v);
  return buf;
}

TEST(ReleaseSideBySide, BannerDialogueAndSelectivityListing) {
  ReleaseStock fx;
  // proj.ctl present: 2.01 asks nothing and needs no standard input at all.
  {
    const ProgramRun old(kOld, fx.files(), "");
    const ProgramRun cur(kNew, fx.files(), "");
    ASSERT_EQ(old.result.status, 0) << old.result.out;
    const auto l = old.lines();
    ASSERT_GT(l.size(), kAfterBanner);
    EXPECT_EQ(l[9], " | Program HAKECAST, Version 2.01 (October 15, 2002)                       |");
    EXPECT_EQ(l[kAfterBanner], " READING CONTROL FILE");
    EXPECT_FALSE(old.s->exists("sel.OUT"));
    // 3.00 prompts, and without an answer stops.
    const auto n = cur.lines();
    ASSERT_GT(n.size(), kAfterBanner);
    EXPECT_EQ(n[9], " | Program HAKECAST, Version 3.00 (September 1, 2010)                      |");
    EXPECT_EQ(n[kAfterBanner], " ENTER THE NAME OF CONTROL FILE: ");
    EXPECT_NE(cur.result.status, 0);
    EXPECT_TRUE(cur.s->exists("sel.OUT"));
  }
  // proj.ctl absent: 2.01 reports it missing at once and takes the name typed next.
  {
    auto files = fx.files();
    files["other.ctl"] = files["proj.ctl"];
    files.erase("proj.ctl");
    const ProgramRun old(kOld, files, "other.ctl\n");
    const ProgramRun cur(kNew, files, "other.ctl\n");
    ASSERT_EQ(old.result.status, 0) << old.result.out;
    ASSERT_EQ(cur.result.status, 0) << cur.result.out;
    const auto l = old.lines();
    const std::vector<std::string> want = {
        "", "", "", "", " ERROR: The control file proj.ctl                      ",
        " is not in the current directory or is being used by another process.",
        " Use CONTROL-C to abort or enter a new name: ", " READING CONTROL FILE"};
    ASSERT_GE(l.size(), kAfterBanner + want.size());
    EXPECT_EQ(std::vector<std::string>(l.begin() + kAfterBanner, l.begin() + kAfterBanner + 8), want);
    const auto n = cur.lines();
    const std::vector<std::string> want_new = {" ENTER THE NAME OF CONTROL FILE: ", "", "", "", "",
                                               " READING CONTROL FILE"};
    ASSERT_GE(n.size(), kAfterBanner + want_new.size());
    EXPECT_EQ(std::vector<std::string>(n.begin() + kAfterBanner, n.begin() + kAfterBanner + 6),
              want_new);
    // Apart from the dialogue the two releases project this stock alike.
    expect_same_tables(old, cur, "other.ctl");
  }
}

TEST(ReleaseSideBySide, AbsentFileFlags) {
  // The natural mortality file marked absent: its rates stay 0, exactly as a text file of zeros.
  ReleaseStock zeros;
  auto zero_files = zeros.files();
  zero_files["m.txt"] = " 1 0 0 0 0\n";
  const ProgramRun old_zero(kOld, zero_files, "");
  const ProgramRun new_zero(kNew, zero_files, "proj.ctl\n");
  ASSERT_EQ(old_zero.result.status, 0) << old_zero.result.out;
  ASSERT_EQ(new_zero.result.status, 0) << new_zero.result.out;

  struct Case {
    int flag;
    bool old_reads_none, new_reads_none;
  } cases[] = {{1, true, false}, {-1, false, true}};
  for (const Case& c : cases) {
    ReleaseStock fx;
    fx.inputs[4] = {c.flag, "absent.m"};
    const ProgramRun old(kOld, fx.files(), "");
    const ProgramRun cur(kNew, fx.files(), "proj.ctl\n");
    const std::string why = "flag " + std::to_string(c.flag);
    for (const auto* run : {&old, &cur}) {
      const bool none = run == &old ? c.old_reads_none : c.new_reads_none;
      const ProgramRun& same = run == &old ? old_zero : new_zero;
      if (none) {
        ASSERT_EQ(run->result.status, 0) << why << run->result.out;
        expect_same_tables(*run, same, why);
      } else {
        // Read as a binary results file, which does not exist.
        EXPECT_NE(run->result.status, 0) << why;
        EXPECT_NE(run->lines().back().find("absent.m"), std::string::npos) << why;
        EXPECT_TRUE(run->has_line(" READING NATURAL MORTALITY RATES")) << why;
        EXPECT_EQ(run->s->read("SSBIO-1.OUT"), "") << why;
      }
    }
  }
}

TEST(ReleaseSideBySide, BinaryAbundanceYearsBeyondTheEarlierTable) {
  struct Case {
    int first;
    bool old_reads;
  } cases[] = {{1951, true}, {1941, false}};  // 50 and 60 assessment years to 2000
  for (const Case& c : cases) {
    ReleaseStock fx;
    fx.first = c.first;
    fx.last = 2000;
    fx.proj_last = 2002;
    const ReleaseStock text = fx;
    fx.inputs[0] = {2, "naa.bin"};
    auto files = fx.files();
    files["naa.bin"] = fx.binary_numbers();
    const std::string why = std::to_string(fx.years()) + " years";
    const ProgramRun old(kOld, files, "");
    const ProgramRun cur(kNew, files, "proj.ctl\n");
    const ProgramRun cur_text(kNew, text.files(), "proj.ctl\n");
    ASSERT_EQ(cur.result.status, 0) << why << cur.result.out;
    // 3.00 reads the record: every assessment year's spawning numbers (all mature) are the
    // sums of the binary values, and the run equals the one from the same numbers as text.
    const auto ssn = records(cur.s->read("SSNUM-1.OUT"), fx.years() + 2);
    ASSERT_EQ(ssn.size(), 1u) << why;
    for (int y = 0; y < fx.years(); ++y) {
      double sum = 0.0;
      for (double v : ReleaseStock::numbers(y)) sum += v;
      EXPECT_NEAR(ssn[0][static_cast<std::size_t>(y)], sum, 5e-4 * sum) << why << " year " << y;
    }
    expect_same_tables(cur, cur_text, why);
    if (c.old_reads) {
      ASSERT_EQ(old.result.status, 0) << why << old.result.out;
      expect_same_tables(old, cur, why);
    } else {
      EXPECT_NE(old.result.status, 0) << why;
      EXPECT_EQ(old.lines().back(),
                " ERROR: binary file naa.bin: at most 50 assessment years can be read");
      EXPECT_EQ(old.s->read("SSBIO-1.OUT"), "");
    }
  }
}

TEST(ReleaseSideBySide, CodeSevenIsConstantRecruitmentInTheEarlierRelease) {
  constexpr double kR0 = 5000.0, kH = 0.5;
  ReleaseStock fx;
  fx.sr = " 1 -7 5000 0.5 0 0 0";
  const ProgramRun old(kOld, fx.files(), "");
  const ProgramRun cur(kNew, fx.files(), "proj.ctl\n");
  ASSERT_EQ(old.result.status, 0) << old.result.out;
  ASSERT_EQ(cur.result.status, 0) << cur.result.out;
  const int years = fx.years() + fx.proj_years();

  const auto rec_old = records(old.s->read("RECRT-1.OUT"), years);
  ASSERT_EQ(rec_old.size(), 1u);
  for (int y = fx.years(); y < years; ++y) EXPECT_EQ(rec_old[0][static_cast<std::size_t>(y)], kR0);

  // 3.00: Beverton-Holt from (R0, h) with the unfished spawning stock per recruit (weights of
  // the last year, all mature, spawning at the start of the year, plus group closed).
  const double s = std::exp(-0.2);
  const double phi0 = (0.2 + 0.5 * s + 0.9 * s * s + 1.4 * s * s * s / (1.0 - s)) / 1000.0;
  const double alpha = 4.0 * kH * kR0 / (5.0 * kH - 1.0);
  const double beta = (alpha - kR0) * phi0;
  const auto rec = records(cur.s->read("RECRT-1.OUT"), years);
  const auto ssb = records(cur.s->read("SSBIO-1.OUT"), years);
  ASSERT_EQ(rec.size(), 1u);
  ASSERT_EQ(ssb.size(), 1u);
  for (int y = fx.years(); y < years; ++y) {
    const double S = ssb[0][static_cast<std::size_t>(y - 1)];
    const double want = alpha * S / (S + beta);
    EXPECT_NEAR(rec[0][static_cast<std::size_t>(y)], want, 1e-3 * want) << "year " << y;
  }

  // The parameter table: type 7 with the rows as read in 2.01; R0 and h of a type 1 in 3.00.
  std::istringstream t_old(old.s->read("SR_PARMS.OUT")), t_new(cur.s->read("SR_PARMS.OUT"));
  std::string h, row_old, row_new;
  std::getline(t_old, h);
  std::getline(t_old, row_old);
  std::getline(t_new, h);
  std::getline(t_new, row_new);
  EXPECT_EQ(row_old, "    0   " + std::string(" ") + "         7" + " " + fixed(kR0, 12, 2) + " " +
                         fixed(kH, 12, 2) + " " + fixed(0, 12, 2) + " " + fixed(0, 12, 2));
  EXPECT_EQ(row_new, "    0   " + std::string(" ") + "         1" + " " + fixed(kR0, 14, 4) + " " +
                         fixed(kH, 14, 4) + " " + fixed(0, 14, 4) + " " + fixed(0, 14, 4));
}

TEST(ReleaseSideBySide, ParameterTableFields) {
  struct Case {
    const char* record;
    std::string p1, p2;  // the parameter fields, the same in both releases when in exponent form
  } cases[] = {
      {" 1 -1 2.5e6 1.2e5 0.6 0.5 0.1", "", ""},
      {" 1 -1 0.0052 1.2e5 0.6 0.5 0.1", " 0.52000D-02", " 0.12000D+06"},
      {" 1 -1 2.5e6 0.004 0.6 0.5 0.1", " 0.25000D+07", " 0.40000D-02"},
  };
  const double sigma = 0.6 * std::sqrt(1.0 - 0.5 * 0.5);
  for (const Case& c : cases) {
    ReleaseStock fx;
    fx.sr = c.record;
    const ProgramRun old(kOld, fx.files(), "");
    const ProgramRun cur(kNew, fx.files(), "proj.ctl\n");
    ASSERT_EQ(old.result.status, 0) << c.record << old.result.out;
    ASSERT_EQ(cur.result.status, 0) << c.record << cur.result.out;
    const std::string header =
        " RUN #    SR_TYPE         PARM 1       PARM 2    STD. DEV.       RHO   \n";
    const bool exponent = !c.p1.empty();
    const std::string start = "    0   " + std::string(" ") + "         1";
    const std::string old_row =
        start + (exponent ? " " + c.p1 + " " + c.p2 : " " + fixed(2.5e6, 12, 2) + " " + fixed(1.2e5, 12, 2)) +
        " " + fixed(sigma, 12, 2) + " " + fixed(0.5, 12, 2) + "\n";
    const std::string new_row =
        start + (exponent ? " " + c.p1 + " " + c.p2 : " " + fixed(2.5e6, 14, 4) + " " + fixed(1.2e5, 14, 4)) +
        " " + fixed(sigma, 14, 4) + " " + fixed(0.5, 14, 4) + "\n";
    EXPECT_EQ(old.s->read("SR_PARMS.OUT"), header + old_row) << c.record;
    EXPECT_EQ(cur.s->read("SR_PARMS.OUT"), header + new_row) << c.record;
  }
}

// The diagnostic lines of the spawning-potential search of one usable run: (counter, ratio, 3)
// per step, then 4.
struct TraceBlock {
  std::vector<int> counters;
  std::vector<double> ratios;
};

bool integer_line(const std::string& l) {
  if (l.size() < 2 || l[0] != ' ') return false;
  for (std::size_t i = 1; i < l.size(); ++i)
    if (l[i] < '0' || l[i] > '9') return false;
  return true;
}

// Reads the blocks in order; the lines of a block follow each other without interruption.
std::vector<TraceBlock> trace_blocks(const std::vector<std::string>& lines, std::string& error) {
  std::vector<TraceBlock> blocks;
  TraceBlock cur;
  bool open = false;
  for (std::size_t i = 0; i < lines.size();) {
    if (i + 2 < lines.size() && lines[i + 2] == " 3" && integer_line(lines[i]) &&
        lines[i + 1].size() > 1 && lines[i + 1][0] == ' ' &&
        lines[i + 1].find('.') != std::string::npos) {
      cur.counters.push_back(std::stoi(lines[i]));
      cur.ratios.push_back(std::stod(lines[i + 1]));
      open = true;
      i += 3;
    } else if (open && lines[i] == " 4") {
      blocks.push_back(cur);
      cur = TraceBlock{};
      open = false;
      ++i;
    } else {
      if (open) error = "search lines interrupted by: " + lines[i];
      ++i;
    }
  }
  if (open) error = "steps after the last 4 line";
  return blocks;
}

TEST(ReleaseSideBySide, SearchTraceInEveryRunAndMsyOfATwoLineRelation) {
  constexpr double kHinge = 4.0;  // 1000 * beta / alpha, with alpha = 1000
  ReleaseStock fx;
  fx.boots = 3;
  fx.sr = " 1 -3 1000 4.0 0 0 0";
  const ProgramRun old(kOld, fx.files(), "");
  const ProgramRun cur(kNew, fx.files(), "proj.ctl\n");
  ASSERT_EQ(old.result.status, 0) << old.result.out;
  ASSERT_EQ(cur.result.status, 0) << cur.result.out;
  const auto bm_old = records(old.s->read("BENCH-1.OUT"), 38, true);
  const auto bm_new = records(cur.s->read("BENCH-1.OUT"), 38, true);
  ASSERT_EQ(bm_old.size(), 4u);
  ASSERT_EQ(bm_new.size(), 4u);

  std::string error;
  const auto blocks = trace_blocks(old.lines(), error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(blocks.size(), 4u);  // once per usable run
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    const TraceBlock& b = blocks[k];
    ASSERT_FALSE(b.ratios.empty());
    for (int counter : b.counters) EXPECT_EQ(counter, static_cast<int>(k) + 1);
    for (std::size_t i = 1; i < b.ratios.size(); ++i) EXPECT_GT(b.ratios[i], b.ratios[i - 1]);
    EXPECT_GE(b.ratios.back(), 0.4009999930858612);
    // The search starts 0.2 above Fmax and ends at F40%, one step of 0.001 per line triple.
    const double fmax = bm_old[k][6], f40 = bm_old[k][24];
    EXPECT_NEAR(fmax + 0.2 - 0.001 * static_cast<double>(b.ratios.size()), f40, 2e-4) << k;
  }
  std::string none;
  EXPECT_TRUE(trace_blocks(cur.lines(), none).empty());
  EXPECT_FALSE(cur.has_line(" 3"));

  for (std::size_t k = 0; k < 4; ++k) {
    // The hinge lies above the spawning stock per recruit at Fmax.
    ASSERT_LT(bm_new[k][8], kHinge);
    // 3.00 searches down from Fmax to the hinge; 2.01 places MSY at Fmax.
    EXPECT_LT(bm_new[k][0], bm_new[k][6]) << k;
    // It stops on the first step of 0.001 that reaches the hinge.
    EXPECT_GE(bm_new[k][3], kHinge) << k;
    EXPECT_LT(bm_new[k][3], kHinge + 0.05) << k;
    EXPECT_EQ(bm_old[k][0], bm_old[k][6]) << k;  // F at MSY = Fmax
    EXPECT_EQ(bm_old[k][1], bm_old[k][7]) << k;  // MSY = alpha * Y/R at Fmax / 1000
    EXPECT_EQ(bm_old[k][3], bm_old[k][8]) << k;  // spawning stock per recruit at Fmax
    EXPECT_EQ(bm_old[k][5], bm_old[k][8]) << k;  // SSB at MSY = alpha * that / 1000
    // Every benchmark other than MSY's agrees between the releases.
    for (std::size_t f = 6; f < 38; ++f) EXPECT_EQ(bm_old[k][f], bm_new[k][f]) << k << " #" << f + 1;
  }
}

TEST(ReleaseSideBySide, PlusGroupAgeFromTheGrowthCurve) {
  // Fleet 1 follows a Gompertz curve (p1 3, p2 0.6, start 0.5, month 6) whose weight in the last
  // year's plus group is reached at t = 10.9; no plus-group age of the user's (0 is below 4).
  ReleaseStock curve;
  curve.weight_type = 1;
  curve.age_plus = "0";
  curve.growth1 = "2 3 0.6 0.5 0 0 0 6 0";
  curve.plus_weight = 3.0 * std::exp(-std::exp(-0.6 * (10.9 - 0.5)));
  auto given = [&](const char* age) {
    ReleaseStock fx = curve;
    fx.age_plus = age;
    return fx.files();
  };
  const ProgramRun old(kOld, curve.files(), "");
  const ProgramRun cur(kNew, curve.files(), "proj.ctl\n");
  const ProgramRun ten(kNew, given("10"), "proj.ctl\n");
  const ProgramRun nine(kNew, given("9"), "proj.ctl\n");
  for (const auto* r : {&old, &cur, &ten, &nine}) ASSERT_EQ(r->result.status, 0) << r->result.out;
  // 2.01 starts the plus group at 10, 3.00 at 9: each equals the run given that age.
  expect_same_tables(old, ten, "2.01 from the curve against 10 given");
  expect_same_tables(cur, nine, "3.00 from the curve against 9 given");
  EXPECT_NE(old.s->read("YIELD-1.OUT"), cur.s->read("YIELD-1.OUT"));
}

}  // namespace
}  // namespace hake
