// Reading the per-run tables back: records over several lines, the forms the writer uses.
#include "summary/table_reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "support/fatal.hpp"

namespace hake {
namespace {

// Checks how the text of a table becomes numbers, first for single values through
// parse_table_value, then for whole records through TableReader. A record is read by count, not by
// line, so a caller must ask for the number of values the table holds. A clean end of input makes
// next and next_benchmark return false, while a damaged record, or an end where require needs a
// record, throws Fatal with the table's name.
TEST(ParseTableValue, WriterForms) {
  struct Case {
    const char* text;
    double value;
  };
  // A sign after the digits starts the exponent even without a letter, so 0.1234+100 is
  // 0.1234e100, and D serves as well as E.
  const Case cases[] = {
      {"0.1235E+04", 1235.0},   {"-0.1000E+01", -1.0},  {"0.0000E+00", 0.0},
      {"0.1234+100", 0.1234e100}, {"-0.5000-101", -0.5e-101}, {"0.25D-01", 0.025},
      {"7", 7.0},
  };
  for (const auto& c : cases) {
    double v = 0.0;
    ASSERT_TRUE(parse_table_value(c.text, v)) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  double v = 0.0;
  EXPECT_TRUE(parse_table_value("NaN", v));
  EXPECT_TRUE(std::isnan(v));
  EXPECT_TRUE(parse_table_value("-Inf", v));
  EXPECT_TRUE(std::isinf(v) && v < 0);
  // Refused are an exponent without a mantissa, a sign without digits after it, a second point or
  // sign, and trailing letters.
  for (const char* bad : {"", "E+04", "1.2.3", "+-100", "0.12+", "abc", "0.1E+0x", "1-2-3"})
    EXPECT_FALSE(parse_table_value(bad, v)) << bad;
}

TEST(TableReader, RecordsOverSeveralLines) {
  // A record that continues on value-only lines, as long records are written.
  std::istringstream in(
      "     1     0   0.1000E+01   0.2000E+01\n   0.3000E+01\n"
      "     2     5  -0.1000E+01   0.1234+100\n   NaN\n");
  TableReader rd(in, "SSBIO-1.OUT");
  int s = 0, r = 0;
  double v[3] = {};
  // Three values are asked for but the first line holds two, so the third comes from the next
  // line.
  ASSERT_TRUE(rd.next(s, r, v, 3));
  EXPECT_EQ(s, 1);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(v[0], 1.0);
  EXPECT_EQ(v[1], 2.0);
  EXPECT_EQ(v[2], 3.0);
  ASSERT_TRUE(rd.next(s, r, v, 3));
  EXPECT_EQ(s, 2);
  EXPECT_EQ(r, 5);
  EXPECT_EQ(v[0], -1.0);
  EXPECT_EQ(v[1], 0.1234e100);
  EXPECT_TRUE(std::isnan(v[2]));
  EXPECT_FALSE(rd.next(s, r, v, 3));
}

TEST(TableReader, BenchmarkTable) {
  std::istringstream in(
      " RUN #       F MSY        MSY \n"
      "     0   0.2000E+00   0.1500E+04\n"
      "     1   0.2100E+00   0.1400E+04\n");
  TableReader rd(in, "BENCH-1.OUT");
  // The heading has to be skipped before the first record, since its words are not numbers.
  ASSERT_TRUE(rd.skip_header());
  int run = -1;
  double v[2] = {};
  // Benchmark rows start with the run number alone and carry no scenario.
  ASSERT_TRUE(rd.next_benchmark(run, v, 2));
  EXPECT_EQ(run, 0);
  EXPECT_EQ(v[1], 1500.0);
  ASSERT_TRUE(rd.next_benchmark(run, v, 2));
  EXPECT_EQ(run, 1);
  EXPECT_EQ(v[0], 0.21);
  EXPECT_FALSE(rd.next_benchmark(run, v, 2));
}

TEST(TableReader, ErrorsNameTheTable) {
  // A slash or an empty field between commas is an error like any other, and 2.0 is refused as a
  // run number.
  for (const char* text : {"1 0 0.5\n", "1 0 0.5 zz\n", "1 0 0.5 / 3\n", "x 0 1 2\n", "1,,0.5 0.6\n",
                           "1 0 0.5,,0.6\n", "1 2.0 0.5 0.6\n"}) {
    std::istringstream in(text);
    TableReader rd(in, "YIELD-2.OUT");
    int s = 0, r = 0;
    double v[2] = {};
    try {
      rd.next(s, r, v, 2);
      ADD_FAILURE() << "no error for '" << text << "'";
    } catch (const Fatal& f) {
      EXPECT_NE(f.lines().at(0).find("YIELD-2.OUT"), std::string::npos) << f.lines()[0];
    }
  }
  std::istringstream empty("");
  TableReader rd(empty, "RECRT-1.OUT");
  int s = 0, r = 0;
  double v[1] = {};
  try {
    // The last argument completes the message after "before", so it has to read as a clause.
    rd.require(s, r, v, 1, "run 0 of scenario 1 has been read");
    ADD_FAILURE() << "no error";
  } catch (const Fatal& f) {
    EXPECT_EQ(f.lines().at(0),
              "ERROR: the table RECRT-1.OUT ends before run 0 of scenario 1 has been read");
  }
}

}  // namespace
}  // namespace hake
