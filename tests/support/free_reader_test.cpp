// Every rule of the free-format reader, as a table of texts and the values one or more read
// statements take from them; untouched items keep their sentinel (-7, -7.5, "old").
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/fatal.hpp"
#include "support/free_reader.hpp"

namespace hake {
namespace {

// Checks the free-format reader by parsing literal texts and comparing what lands in the items.
// Two tables do much of the work: run executes a row's read statements on a FreeReader and renders
// the items as one string, so a single comparison covers values, untouched items and statement
// boundaries, while the second table expects a Fatal and compares its message. The remaining tests
// drive comment skipping, the end-of-file test, the slash and the token parsers directly. Within a
// test the reads depend on their order, since the reader only moves forward through its stream.
std::string show(double x) {
  char b[40];
  std::snprintf(b, sizeof b, "%.15g", x);
  return b;
}

// Runs one read statement per pattern ('i' int, 'r' real, 'c' character value) and renders
// the items of all statements, separated by blanks, statements by " | ".
std::string run(FreeReader& rd, const std::vector<std::string>& patterns) {
  std::string out;
  bool first = true;
  for (const auto& pat : patterns) {
    // Item k lives at index k of the vector its letter selects; the same index in the other two
    // goes unused. A sentinel still in place shows that a null value or a slash left the item
    // alone, so a text holding -7 itself would prove nothing.
    std::vector<int> iv(pat.size(), -7);
    std::vector<double> rv(pat.size(), -7.5);
    std::vector<std::string> cv(pat.size(), "old");
    {
      // The inner block ends the statement object before the items are rendered and before the
      // next pattern starts its own read. An empty pattern still calls read() but takes no item,
      // which is how a row tests a group without values.
      auto st = rd.read();
      for (std::size_t k = 0; k < pat.size(); ++k) {
        if (pat[k] == 'i') st >> iv[k];
        if (pat[k] == 'r') st >> rv[k];
        if (pat[k] == 'c') st >> cv[k];
      }
    }
    // A flag decides this rather than out being empty, since a first statement without items
    // renders as nothing: patterns "" and "i" on "skip me\n5" must give " | 5".
    if (!first) out += " | ";
    first = false;
    for (std::size_t k = 0; k < pat.size(); ++k) {
      if (k) out += ' ';
      if (pat[k] == 'i') out += std::to_string(iv[k]);
      if (pat[k] == 'r') out += show(rv[k]);
      if (pat[k] == 'c') out += "'" + cv[k] + "'";
    }
  }
  return out;
}

struct ReadCase {
  const char* rule;
  const char* text;
  std::vector<std::string> patterns;
  const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase; without it a failing row would be shown as raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.rule; }

class ReaderRules : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReaderRules, ReadsAsTheRuleSays) {
  const ReadCase& c = GetParam();
  std::istringstream in(c.text);
  FreeReader rd(in, "case.txt");
  EXPECT_EQ(run(rd, c.patterns), c.expected) << c.rule << "\ntext: " << c.text;
}

const ReadCase kReadCases[] = {
    {"blanks separate", "1  2\t3", {"iii"}, "1 2 3"},
    {"commas separate, with or without blanks", "1,2 , 3 ,4", {"iiii"}, "1 2 3 4"},
    {"line ends separate and reading continues", "1\n2\n\n3", {"iii"}, "1 2 3"},
    {"continuation ignores a comment marker", "1\n# 2\n3", {"ic"}, "1 '#'"},
    {"rest of the last line is ignored", "1 2 3 remark words\n4", {"iii", "i"}, "1 2 3 | 4"},
    {"a group without values still takes a line", "skip me\n5", {"", "i"}, " | 5"},
    {"every statement starts on a new line", "1 2\n3", {"i", "i"}, "1 | 3"},
    {"signs on integers", "+4 -5 -0", {"iii"}, "4 -5 0"},
    {"integer limits", "2147483647 -2147483648", {"ii"}, "2147483647 -2147483648"},
    {"reals: integer, decimal, leading and trailing point", "3 2.5 .5 5.", {"rrrr"},
     "3 2.5 0.5 5"},
    {"E and D exponents in either case", "1E2 1e-2 1D3 -2.5d-1 1.5e+1", {"rrrrr"},
     "100 0.01 1000 -0.25 15"},
    {"exponent written with its sign only", "0.1000-119 0.1234+100", {"rr"},
     "1e-120 1.234e+99"},
    {"NaN and infinities are read back", "NaN -Inf inf", {"rrr"}, "nan -inf inf"},
    {"quoted values with apostrophes or quotation marks", "'a b,c/d' \"e f\"", {"cc"},
     "'a b,c/d' 'e f'"},
    {"doubled quote inside a quoted value", "'it''s'", {"c"}, "'it's'"},
    {"unquoted value ends at blank", "abc def", {"cc"}, "'abc' 'def'"},
    {"unquoted value ends at comma", "abc,def", {"cc"}, "'abc' 'def'"},
    {"slash in an unquoted file name ends the read", "data/n.txt 7", {"ci"}, "'data' -7"},
    {"quoted file name with a slash is whole", "'data/n.txt' 7", {"ci"}, "'data/n.txt' 7"},
    {"slash leaves the remaining items untouched", "1 2 / 3 4", {"iiii"}, "1 2 -7 -7"},
    {"slash right after a value", "1/ 3", {"ii"}, "1 -7"},
    {"slash on a continuation line", "1\n/\n5", {"ii", "i"}, "1 -7 | 5"},
    {"repeat count of a real", "3*0.5 2", {"rrrr"}, "0.5 0.5 0.5 2"},
    {"repeat count of an integer across statements is not carried", "3*4\n9", {"ii", "i"},
     "4 4 | 9"},
    {"repeat count of a character value", "2*'x y' z", {"ccc"}, "'x y' 'x y' 'z'"},
    {"repeated null values", "2* 5", {"iii"}, "-7 -7 5"},
    {"repeated null values before a comma", "2*,5", {"iii"}, "-7 -7 5"},
    {"two commas leave the item untouched", "1,,3", {"iii"}, "1 -7 3"},
    {"comma, blank, comma is one null", "1, ,3", {"iii"}, "1 -7 3"},
    {"leading comma is a null first item", ",2", {"ii"}, "-7 2"},
    {"comma at line end and on the next line: one null", "1,\n,3", {"iii"}, "1 -7 3"},
    {"line end then comma is one separator", "1\n,3", {"ii"}, "1 3"},
    {"null values for character items", ",,'b'", {"ccc"}, "'old' 'old' 'b'"},
    {"character values are cut to 30", "abcdefghijklmnopqrstuvwxyz0123456789", {"c"},
     "'abcdefghijklmnopqrstuvwxyz0123'"},
    {"a 30-character value is kept whole", "'abcdefghijklmnopqrstuvwxyz0123'", {"c"},
     "'abcdefghijklmnopqrstuvwxyz0123'"},
    {"an empty line before the values", "\n   \n7 8", {"ii"}, "7 8"},
    {"carriage returns of DOS files are dropped", "1\r\n2\r\n", {"i", "i"}, "1 | 2"},
    {"byte-order mark at the start of the text is skipped", "\xEF\xBB\xBF" "7 8", {"ii"}, "7 8"},
    {"mixed kinds in one statement", "3 2.5D0 name.dat", {"irc"}, "3 2.5 'name.dat'"},
};

INSTANTIATE_TEST_SUITE_P(Table, ReaderRules, ::testing::ValuesIn(kReadCases));

struct FailCase {
  const char* rule;
  const char* text;
  std::string pattern;
  const char* message;  // the whole one-line message
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.rule; }

class ReaderErrors : public ::testing::TestWithParam<FailCase> {};

TEST_P(ReaderErrors, StopsWithOneLineNamingSourceAndLine) {
  const FailCase& c = GetParam();
  std::istringstream in(c.text);
  FreeReader rd(in, "ctl.txt");
  try {
    run(rd, {c.pattern});
    // Reached only if run returned normally. FAIL records the failure and returns from the test,
    // so the handler below deals with the reader's own Fatal alone.
    FAIL() << c.rule << ": no error";
  } catch (const Fatal& e) {
    ASSERT_EQ(e.lines().size(), 1u) << c.rule;
    EXPECT_EQ(e.lines()[0], c.message) << c.rule;
    EXPECT_NE(e.status(), 0);
  }
}

// These strings must be defined above kFailCases, whose rows keep their c_str() pointers: globals
// of one source file are initialized in order of definition, and the pointers need finished
// strings that live as long as the table.
const std::string kLongValue(100, 'x');
const std::string kLongMessage = "ERROR: cannot read ctl.txt at line 1: '" + std::string(60, 'x') +
                                 "... (100 characters)' is not a number";
// The shift binds before the or, giving 1048576 | 1 = 1048577 characters, one more than the limit
// named in the expected message.
const std::string kLongLine(std::size_t{1} << 20 | 1, '1');

// The line named is the last one taken: 2 for the bad value in "1\n2.", 1 when "1 2\n" runs out
// before its third item, 0 when the text is empty. Running out inside a statement and finding
// nothing at its start have different messages. In the first row the two UTF-8 bytes are quoted
// unchanged, while 0x01 and 0xFF become visible escapes of four characters each.
const FailCase kFailCases[] = {
    {"bytes that are not text are escaped, UTF-8 kept", "\xC3\xA9" "a\x01\xFF", "r",
     "ERROR: cannot read ctl.txt at line 1: '\xC3\xA9" "a\\x01\\xFF' is not a number"},
    {"a long value is cut in the message", kLongValue.c_str(), "r",
     kLongMessage.c_str()},
    {"a line beyond any text file's", kLongLine.c_str(), "i",
     "ERROR: cannot read ctl.txt at line 1: a line longer than 1048576 characters: this is not a "
     "text file"},
    {"integer refuses a decimal point", "2.5", "i",
     "ERROR: cannot read ctl.txt at line 1: '2.5' is not an integer"},
    {"integer refuses a trailing point", "1\n2.", "ii",
     "ERROR: cannot read ctl.txt at line 2: '2.' is not an integer"},
    {"integer refuses an exponent", "1e3", "i",
     "ERROR: cannot read ctl.txt at line 1: '1e3' is not an integer"},
    {"integer too large", "2147483648", "i",
     "ERROR: cannot read ctl.txt at line 1: '2147483648' is not an integer"},
    {"letters where a number is due", "abc", "r",
     "ERROR: cannot read ctl.txt at line 1: 'abc' is not a number"},
    {"a quoted number is not a number", "'5'", "i",
     "ERROR: cannot read ctl.txt at line 1: '5' is not an integer"},
    {"comment marker in column 2 is data", " # 5", "i",
     "ERROR: cannot read ctl.txt at line 1: '#' is not an integer"},
    {"real beyond the double range", "1e400", "r",
     "ERROR: cannot read ctl.txt at line 1: '1e400' is not a number"},
    {"exponent without digits", "1.5e", "r",
     "ERROR: cannot read ctl.txt at line 1: '1.5e' is not a number"},
    {"end of file inside a statement", "1 2\n", "iii",
     "ERROR: cannot read ctl.txt at line 1: end of file reached while values were being read"},
    {"end of file before a statement", "", "i",
     "ERROR: cannot read ctl.txt at line 0: end of file reached where values were expected"},
    {"zero repeat count", "0*5", "i", "ERROR: cannot read ctl.txt at line 1: bad repeat count '0'"},
    {"unclosed quote", "'abc\ndef'", "c",
     "ERROR: cannot read ctl.txt at line 1: quoted value not closed on its line"},
};

INSTANTIATE_TEST_SUITE_P(Table, ReaderErrors, ::testing::ValuesIn(kFailCases));

TEST(FreeReaderFiles, ADirectoryIsNamedAsOne) {
  std::ifstream in("/");
  FreeReader rd(in, "inputs");
  try {
    run(rd, {"i"});
    FAIL() << "no error";
  } catch (const Fatal& e) {
    EXPECT_EQ(e.lines().at(0), "ERROR: cannot read inputs at line 0: it is a directory");
  }
}

TEST(FreeReaderComments, SkippedOnlyBeforeAStatement) {
  std::istringstream in("! one\n# two\n* three\n 1\n!x\n2\n");
  FreeReader rd(in, "f");
  ASSERT_TRUE(rd.skip_comments());
  int a = 0, b = 0;
  rd.read() >> a;
  EXPECT_EQ(a, 1);
  EXPECT_EQ(rd.line_number(), 4);
  ASSERT_TRUE(rd.skip_comments());
  rd.read() >> b;
  EXPECT_EQ(b, 2);
  EXPECT_EQ(rd.line_number(), 6);
  EXPECT_FALSE(rd.skip_comments());
}

TEST(FreeReaderComments, EmptyLineIsDataSoAFollowingCommentIsRead) {
  std::istringstream in("\n# 4\n");
  FreeReader rd(in, "f");
  ASSERT_TRUE(rd.skip_comments());
  std::string s;
  rd.read() >> s;
  EXPECT_EQ(s, "#");
}

TEST(FreeReaderComments, TrailingCommentsAfterTheLastStatement) {
  std::istringstream in("5\n! end\n# end\n");
  FreeReader rd(in, "f");
  int a = 0;
  ASSERT_TRUE(rd.skip_comments());
  rd.read() >> a;
  EXPECT_EQ(a, 5);
  EXPECT_FALSE(rd.skip_comments());
  EXPECT_TRUE(rd.at_eof());
}

TEST(FreeReaderEof, AtEofLooksWithoutTakingTheLine) {
  std::istringstream in("7\n");
  FreeReader rd(in, "f");
  EXPECT_FALSE(rd.at_eof());
  // Asked twice: had the first call taken the only line, this one would return true.
  EXPECT_FALSE(rd.at_eof());
  int a = 0;
  rd.read() >> a;
  EXPECT_EQ(a, 7);
  EXPECT_TRUE(rd.at_eof());
}

TEST(FreeReaderSlash, ItemsAfterTheSlashAreUntouchedAndEndedIsSet) {
  std::istringstream in("1 / 2\n3\n");
  FreeReader rd(in, "f");
  int a = 0, b = 42;
  {
    auto st = rd.read();
    st >> a >> b;
    EXPECT_TRUE(st.ended());
  }
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 42);
  // The 2 after the slash is dropped with its line, so the next statement starts at 3.
  rd.read() >> b;
  EXPECT_EQ(b, 3);
}

// Both parsers accept the whole text or return false. They differ in this from strtod, which would
// stop at the x of "1.0x" and still give 1.
TEST(FreeReaderParse, WholeTokenParsers) {
  int i = 0;
  double x = 0;
  EXPECT_TRUE(parse_int("-12", i));
  EXPECT_EQ(i, -12);
  EXPECT_FALSE(parse_int("", i));
  EXPECT_FALSE(parse_int("-", i));
  EXPECT_FALSE(parse_int("1 2", i));
  EXPECT_TRUE(parse_real("-1.5D+02", x));
  EXPECT_EQ(x, -150.0);
  EXPECT_FALSE(parse_real(".", x));
  EXPECT_FALSE(parse_real("1.0x", x));
  EXPECT_FALSE(parse_real("1e+", x));
}

// Every spelling of a number gives the value strtod gives the same number written with an e
// exponent: the E, e, D and bare-sign exponents of the tables, plus signs, no digits after the
// point, and values near the ends of a double's range.
TEST(FreeReaderParse, RealSpellingsGiveStrtodsValue) {
  std::mt19937_64 gen(20261216);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-320, 308);
  const char* formats[] = {"%.4E", "%.6e", "%.17g", "%.3f", "%+.5E", "%.0f", "%.10E"};
  int checked = 0;
  for (int k = 0; k < 20000; ++k) {
    // The remainder keeps the exponent's sign, so every third value spans powers -308 to 308 and
    // the others -11 to 11. A mantissa near 10 with power 308 overflows to infinity, which the
    // next line drops.
    const double value = mantissa(gen) * std::pow(10.0, exponent(gen) % (k % 3 == 0 ? 309 : 12));
    if (!std::isfinite(value)) continue;
    // Large enough for %.3f of a value near 1e308: 309 digits, a point, three decimals and a sign.
    char buf[400];
    std::snprintf(buf, sizeof buf, formats[k % 7], value);
    const std::string text = buf;
    std::vector<std::pair<std::string, std::string>> spellings = {{text, text}};  // read, reference
    const std::size_t e = text.find_first_of("Ee");
    if (e != std::string::npos) {
      spellings.push_back({text.substr(0, e) + "D" + text.substr(e + 1), text});
      spellings.push_back({text.substr(0, e) + "d" + text.substr(e + 1), text});
      if (text[e + 1] == '+' || text[e + 1] == '-')
        spellings.push_back({text.substr(0, e) + text.substr(e + 1), text});  // "0.1000-120"
    }
    for (const auto& [read, reference] : spellings) {
      double x = 0.0;
      const double want = std::strtod(reference.c_str(), nullptr);
      // Rounding in the text can pass the largest double although value was finite: 1.79769e308
      // under %.4E becomes 1.7977E+308, which strtod turns into infinity. parse_real must refuse
      // such a text.
      if (std::isinf(want)) {
        EXPECT_FALSE(parse_real(read, x)) << read;
        continue;
      }
      ASSERT_TRUE(parse_real(read, x)) << read;
      // Bits are compared because == would accept 0.0 for -0.0, which a small negative value gives
      // when %.3f writes it as -0.000.
      EXPECT_TRUE(std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(want))
          << read << " gives " << x << ", strtod " << want;
      ++checked;
    }
  }
  // Guards against a loop that silently checks little. Four of the seven formats always write an
  // exponent and yield four spellings each, about 45700 checks before the other formats add
  // theirs.
  EXPECT_GT(checked, 40000);
  double x = 0.0;
  // Underflow is accepted where overflow is refused: 1e-400 must give strtod's zero and 2.5e-320
  // its subnormal value.
  for (const char* text : {"+.5", "5.", "-0", "+1E5", "1e-400", "2.5e-320"}) {
    ASSERT_TRUE(parse_real(text, x)) << text;
    EXPECT_TRUE(std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(std::strtod(text, nullptr))) << text;
  }
  for (const char* text : {"1e400", "-1E+999", "1e", "1e5x", "e5", "+-1", "1.2.3", "1 "})
    EXPECT_FALSE(parse_real(text, x)) << text;
}

TEST(FreeReaderText, PadAndTrim) {
  EXPECT_EQ(pad("ab", 5), "ab   ");
  EXPECT_EQ(pad("abcdef", 3), "abc");
  EXPECT_EQ(trim_right("ab  \t "), "ab");
  EXPECT_EQ(trim_right("   "), "");
}

// What the user writes must be finite; the program's own tables, read back, may hold NaN.
TEST(ReaderRealValues, FiniteOnlyRefusesEverySpellingTheReaderAccepts) {
  for (const char* text : {"nan", "NaN", "-nan", "inf", "+Inf", "-INF", "Infinity", "-infinity"}) {
    std::istringstream any_in(std::string("1 ") + text);
    FreeReader any(any_in, "SSBIO-1.OUT");
    // Getting this far is the real check, since a refusal would throw Fatal out of run; the
    // rendering itself differs with the spelling.
    EXPECT_NE(run(any, {"rr"}), "") << text;

    std::istringstream in(std::string("1 ") + text);
    FreeReader finite(in, "naa.txt", RealValues::kFiniteOnly);
    try {
      run(finite, {"rr"});
      ADD_FAILURE() << text << ": accepted";
    } catch (const Fatal& e) {
      ASSERT_EQ(e.lines().size(), 1u);
      EXPECT_EQ(e.lines()[0],
                std::string("ERROR: cannot read naa.txt at line 1: '") + text +
                    "' is not a finite number");
    }
  }
  // The restriction leaves finite numbers alone, the bare-sign exponent included: 0.1000-119 is
  // still 1e-120.
  std::istringstream in("1.5 -2E3 0.1000-119");
  FreeReader finite(in, "naa.txt", RealValues::kFiniteOnly);
  EXPECT_EQ(run(finite, {"rrr"}), "1.5 -2000 1e-120");
}

}  // namespace
}  // namespace hake
