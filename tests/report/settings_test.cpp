// Units named from the units of the inputs, and the labels file as users write it.
#include <gtest/gtest.h>

#include "report/settings.hpp"
#include "report_fixture.hpp"
#include "support/fatal.hpp"

namespace hake::report {
namespace {

// Checks how a pair of input units is turned into the unit names for biomass and yield, and how a
// labels file becomes a list of scenario names. Malformed input must throw Fatal in both tests.
TEST(Units, NamedFromNumbersAndWeights) {
  struct Case {
    const char* given;
    const char* ssb;    // numbers x weight / 1000
    const char* yield;  // numbers x weight
  };
  // Thousands of individuals times kilograms make tonnes, so yield is t and ssb, counted in units
  // 1000 times larger, is thousand t.
  const Case cases[] = {
      {"thousands,kg", "thousand t", "t"}, {"ones,g", "kg", "g"},
      {"ones,kg", "t", "kg"},              {"thousands,g", "t", "kg"},
      {"millions,kg", "million t", "thousand t"}, {"millions,t", "billion t", "million t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    const Units u = parse_units(c.given);
    EXPECT_EQ(u.ssb, c.ssb);
    EXPECT_EQ(u.biomass, c.ssb);
    EXPECT_EQ(u.yield, c.yield);
  }
  for (const char* bad : {"thousands", "thousands,kg,t", "dozens,kg", "thousands,lb", ",kg", "thousands,"})
    EXPECT_THROW(parse_units(bad), Fatal) << bad;
}

TEST(Labels, OneALineWithoutTrailingBlanks) {
  testing::ScratchDir dir;
  dir.write("labels.txt", "F = 0  \r\nFmsy, advice\n\n\n");
  EXPECT_EQ(read_labels(dir.path("labels.txt")), (std::vector<std::string>{"F = 0", "Fmsy, advice"}));
  dir.write("gap.txt", "first\n\nthird\n");
  try {
    read_labels(dir.path("gap.txt"));
    ADD_FAILURE() << "an empty name in the middle was accepted";
  } catch (const Fatal& e) {
    EXPECT_NE(e.lines().front().find("gap.txt:2: error: empty scenario name"), std::string::npos);
  }
}

}  // namespace
}  // namespace hake::report
