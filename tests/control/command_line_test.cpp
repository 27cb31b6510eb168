// The programs' command line: --fbar ages taken in either form or refused with the usage, and
// Fbar ages checked against the ages of every box once the control file is read.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "control/command_line.hpp"
#include "fixtures/run_context.hpp"
#include "support/fatal.hpp"

namespace hake {
namespace {

using hake::testing::TestRun;

// What one call of command_line leaves behind. The tests below expect status -1 when the run is to
// go on, 0 when --help has been answered and 2 when the arguments are refused.
struct Parsed {
  int status;
  ProgramOptions options;
  std::string out, err;
  const FbarAges& fbar() const { return options.fbar; }
};

// Takes the arguments by value because the program name has to go in front of them. That insertion
// must come before the pointers are gathered: it can move the strings, and argv points into them.
// argv ends without the null pointer that main's has, so the count passed is the only mark of its
// end.
Parsed parse(std::vector<std::string> args) {
  args.insert(args.begin(), "new-hakecast");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  Parsed p{0, {}, "", ""};
  p.status = command_line(static_cast<int>(argv.size()), argv.data(), out, err, p.options);
  p.out = out.str();
  p.err = err.str();
  return p;
}

TEST(CommandLine, FbarAgesTakenInEitherForm) {
  struct Case {
    std::vector<std::string> args;
    // The range 0-0 shows that age 0 is valid and that a single age may be both first and last.
    int first, last;
  } cases[] = {{{"--fbar", "2-6"}, 2, 6}, {{"--fbar=5-10"}, 5, 10}, {{"--fbar", "0-0"}, 0, 0}};
  for (const Case& k : cases) {
    const Parsed p = parse(k.args);
    EXPECT_EQ(p.status, -1) << k.args.back();
    EXPECT_TRUE(p.fbar().on) << k.args.back();
    EXPECT_EQ(p.fbar().first, k.first) << k.args.back();
    EXPECT_EQ(p.fbar().last, k.last) << k.args.back();
    // Joining the two streams checks in one go that an accepted option prints nothing on either.
    EXPECT_EQ(p.out + p.err, "") << k.args.back();
  }
  EXPECT_EQ(fbar_line(FbarAges{true, 2, 6}), "FBAR AGES 2 TO 6");
  // An empty command line stays outside the loop, whose failure messages call args.back(), which
  // is undefined on an empty vector.
  const Parsed none = parse({});
  EXPECT_EQ(none.status, -1);
  EXPECT_FALSE(none.fbar().on);
}

TEST(CommandLine, MalformedFbarIsRefusedWithTheUsage) {
  struct Case {
    std::vector<std::string> args;
    // Part of what stderr must hold, not the whole, since the usage is printed as well.
    const char* message;
  } cases[] = {
      {{"--fbar"}, "new-hakecast: --fbar needs the ages A1-A2 (for example --fbar 2-6)\n"},
      {{"--fbar", "6-2"}, "not '6-2'"},
      {{"--fbar", "2"}, "not '2'"},
      {{"--fbar", "2-"}, "not '2-'"},
      {{"--fbar", "-2-6"}, "not '-2-6'"},
      {{"--fbar", "2-6x"}, "not '2-6x'"},
      {{"--fbar", "2.5-6"}, "not '2.5-6'"},
      {{"--fbar="}, "not ''"},
      {{"--fbar", "2-6", "--fbar", "3-4"}, "new-hakecast: --fbar is given twice\n"},
      {{"--fbar", "2-6", "extra"}, "new-hakecast: unknown argument 'extra'\n"},
      {{"--fbar", "2-6", "--help"}, "new-hakecast: unknown argument '--help'\n"},
  };
  for (const Case& k : cases) {
    const Parsed p = parse(k.args);
    const std::string what = k.args.back();
    EXPECT_EQ(p.status, 2) << what;
    // Matters most for the cases that begin with a valid 2-6 and fail later, such as "--fbar 2-6
    // extra": ages already read must not show in the options of a refused line.
    EXPECT_FALSE(p.fbar().on) << what;
    EXPECT_EQ(p.out, "") << what;
    EXPECT_NE(p.err.find(k.message), std::string::npos) << what << "\n" << p.err;
    EXPECT_NE(p.err.find("Usage: new-hakecast"), std::string::npos) << what;
  }
  // The usage names the option and the four tables.
  const Parsed help = parse({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* name :
       {"--fbar A1-A2", "FBART-b.OUT", "FBARL-b.OUT", "DISCW-b.OUT", "CATCH-b.OUT"})
    EXPECT_NE(help.out.find(name), std::string::npos) << name;
}

TEST(CommandLine, AdviceInputsTakenInEitherFormAndNamedOnTheConsole) {
  // The space in the file name shows that the argument is kept whole, both in the options and in
  // the console line.
  const Parsed p = parse({"--fbar", "2-6", "--discard-weights", "dw aa.txt", "--forecast-means=3"});
  EXPECT_EQ(p.status, -1) << p.err;
  EXPECT_TRUE(p.fbar().on);
  EXPECT_EQ(p.options.advice.discard_weights, "dw aa.txt");
  EXPECT_EQ(p.options.advice.forecast_means, 3);
  EXPECT_EQ(advice_lines(p.options.advice),
            (std::vector<std::string>{"DISCARD WEIGHTS FROM dw aa.txt",
                                      "PROJECTION WEIGHTS: MEAN OF THE LAST 3 ASSESSMENT YEARS"}));
  // The same three options in another order, each in the form it did not have above.
  const Parsed q = parse({"--forecast-means", "1", "--discard-weights=d.txt", "--fbar=1-2"});
  EXPECT_EQ(q.status, -1) << q.err;
  EXPECT_EQ(q.options.advice.discard_weights, "d.txt");
  EXPECT_EQ(q.options.advice.forecast_means, 1);
  EXPECT_TRUE(advice_lines(parse({"--fbar", "2-6"}).options.advice).empty());
  // Refusals leave nothing asked.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--forecast-means", "-1"}, {"--forecast-means", "2.0"}, {"--forecast-means="},
           {"--discard-weights", "d.txt"}, {"--fbar", "2-6", "--discard-weights="},
           {"--fbar", "2-6", "--discard-weights", "a", "--discard-weights", "b"}}) {
    const Parsed r = parse(args);
    // A discard file on its own is refused too: the same option passes above, where --fbar stands
    // beside it.
    EXPECT_EQ(r.status, 2) << args.back();
    // An empty name and a count of 0 are the values that mean not asked.
    EXPECT_TRUE(r.options.advice.discard_weights.empty()) << args.back();
    EXPECT_EQ(r.options.advice.forecast_means, 0) << args.back();
  }
  const Parsed help = parse({"--help"});
  for (const char* name : {"--discard-weights FILE", "--forecast-means N"})
    EXPECT_NE(help.out.find(name), std::string::npos) << name;
}

TEST(CommandLine, AdviceInputsNeedObservedWeightsAndEnoughYears) {
  TestRun run;
  run.boxes(1).ages(1, 10, 8).years(5, 9, 2001);
  const Cntrl& cn = run.settings();
  // Must agree with the 5 given to years() above, because the limit is tested on both sides: a
  // mean over 5 years passes, one over 6 is refused with both numbers in the message.
  const int years = 5;
  struct Case {
    // Type 0 is refused only when an advice input is asked for; with neither, it passes.
    int weight_type;
    std::string discard_weights;
    int means;
    std::string error;  // "" = accepted
  } cases[] = {
      {2, "d.txt", years, ""},
      {1, "", 1, ""},
      {0, "d.txt", 0, "ERROR: --discard-weights needs observed weights, but weight type 0"},
      {0, "", 1, "ERROR: --forecast-means needs observed weights, but weight type 0"},
      {0, "", 0, ""},
      {2, "", years + 1, "ERROR: --forecast-means " + std::to_string(years + 1) +
                             " asks for more years than the " + std::to_string(years) +
                             " assessment years of the run"},
  };
  for (const Case& k : cases) {
    // Each case changes its own copy, so no weight type carries over into the next case or into
    // the run's settings.
    Cntrl c = cn;
    c.weight_type = k.weight_type;
    AdviceInputs advice;
    advice.discard_weights = k.discard_weights;
    advice.forecast_means = k.means;
    std::string error;
    try {
      check_advice_inputs(c, advice);
    } catch (const Fatal& stop) {
      // Stays empty when nothing is thrown, which is how an accepted case matches its "" below.
      error = stop.lines().front();
    }
    EXPECT_EQ(error, k.error) << k.weight_type << " " << k.means;
  }
}

// The ages must lie within every box, and the message names the first box that fails. Box 1 has
// ages 1 to 10 and box 2 has 1 to 8, so 2-9 passes box 1 and is refused for box 2, while 11-12
// fits neither and is reported for box 1.
TEST(CommandLine, FbarAgesMustBeAgesOfEveryBox) {
  struct Case {
    int first, last;
    const char* error;  // "" = accepted
  } cases[] = {
      {1, 8, ""},
      {3, 3, ""},
      {0, 3, "ERROR: The Fbar ages 0-3 are not all ages of box 1, which has ages 1 to 10"},
      {2, 9, "ERROR: The Fbar ages 2-9 are not all ages of box 2, which has ages 1 to 8"},
      {11, 12, "ERROR: The Fbar ages 11-12 are not all ages of box 1, which has ages 1 to 10"},
  };
  TestRun run;
  run.boxes(2).ages(1, 10, 8);
  for (const Case& k : cases) {
    std::string error;
    try {
      check_fbar_ages(run.settings(), FbarAges{true, k.first, k.last});
    } catch (const Fatal& stop) {
      error = stop.lines().front();
      // Reached only by the refused ranges; the stop must carry a failing exit status.
      EXPECT_NE(stop.status(), 0);
    }
    EXPECT_EQ(error, k.error) << k.first << "-" << k.last;
  }
  // One box: the second box's ages do not count; without the option nothing is checked.
  run.boxes(1);
  // The range 2-9, refused above because of box 2, now fits, since only box 1 with ages 1 to 10 is
  // left.
  EXPECT_NO_THROW(check_fbar_ages(run.settings(), FbarAges{true, 2, 9}));
  // With the first field false, even 0-99, which no box covers, goes through.
  EXPECT_NO_THROW(check_fbar_ages(run.settings(), FbarAges{false, 0, 99}));
}

}  // namespace
}  // namespace hake
