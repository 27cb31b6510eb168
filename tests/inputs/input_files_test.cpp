// The file layer on its own: kind flags, binary record offsets and decoding, limits, and the
// messages for files that are missing or too short.
#include "input_fixture.hpp"

namespace hake::testing {
namespace {

// Among these flags only -1 and 0 have a kind to themselves; 1, 2 and -2 all give Binary, so the
// sign does not matter there.
TEST(FileKind, FlagsOfThisRelease) {
  const struct {
    int flag;
    FileKind kind;
  } cases[] = {{-1, FileKind::None}, {0, FileKind::Text}, {1, FileKind::Binary},
               {2, FileKind::Binary}, {-2, FileKind::Binary}};
  for (const auto& k : cases) EXPECT_EQ(file_kind(k.flag), k.kind) << k.flag;
}

using BinaryFiles = InputsTest;

TEST_F(BinaryFiles, DecodesLittleEndianSinglesAndWidensThem) {
  // 1.5f = 0x3FC00000, -0.1f = 0xBDCCCCCD, written byte by byte.
  write("two.bin", std::string("\x00\x00\xC0\x3F\xCD\xCC\xCC\xBD", 8));
  std::vector<double> v;
  read_binary_record(dir + "/two.bin", "two.bin", 2, 1, v);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0], 1.5);
  EXPECT_EQ(v[1], static_cast<double>(-0.1f));
  EXPECT_EQ(v[1], -0.10000000149011612);
}

TEST_F(BinaryFiles, ValuesThatAreNotFiniteAreRefusedUnlessNotANumberIsAllowed) {
  // Value 2 of record 2: quiet NaN 0x7FC00000, +inf 0x7F800000, -inf 0xFF800000.
  const struct {
    std::string bytes;
    bool nan;
    const char* shown;
  } cases[] = {{std::string("\x00\x00\xC0\x7F", 4), true, "not a number"},
               {std::string("\x00\x00\x80\x7F", 4), false, "inf"},
               {std::string("\x00\x00\x80\xFF", 4), false, "-inf"}};
  // The length 4 is passed because the literal starts with zero bytes: built from the bare
  // pointer, the string would end at the first of them and be empty.
  const std::string one("\x00\x00\x80\x3F", 4);  // 1.0f
  for (const auto& k : cases) {
    // Four singles make two records of two values. Only the last one, bytes 12..15, is not finite,
    // so the message must name record 2 and value 2, which is v[1].
    write("v.bin", one + one + one + k.bytes);
    std::vector<double> v;
    const auto lines = fatal_lines([&] { read_binary_record(dir + "/v.bin", "v.bin", 2, 2, v); });
    ASSERT_EQ(lines.size(), 1u) << k.shown;
    EXPECT_EQ(lines[0], std::string("ERROR: binary file v.bin, record 2: value 2 of the record is ") +
                            k.shown + "; only finite numbers are accepted");
    // The catch file keeps not-a-number values for its floor; infinities stay refused.
    bool refused = false;
    // fatal_lines records a test failure when nothing is thrown, and here the not-a-number case
    // must get through, so the exception is caught by hand.
    try {
      read_binary_record(dir + "/v.bin", "v.bin", 2, 2, v, BinaryValues::kNanAllowed);
    } catch (const Fatal&) {
      refused = true;
    }
    EXPECT_EQ(refused, !k.nan) << k.shown;
    if (k.nan) {
      EXPECT_TRUE(std::isnan(v[1]));
    }
  }
}

TEST_F(BinaryFiles, OneBoxTenAgesThirtyYearsGivesRecordsOf1200Bytes) {
  c().n_box = 1;
  c().age(2, 1) = 10;
  c().year(2) = 30;
  EXPECT_EQ(4 * results_record_values(c()), 1200);
  // Record 2 holds 2000 + byte offset / 4; the file ends with a short record 3.
  std::vector<float> vals;
  for (int i = 0; i < 300; ++i) vals.push_back(static_cast<float>(1000 + i));
  for (int i = 0; i < 300; ++i) vals.push_back(static_cast<float>(2000 + i));
  for (int i = 0; i < 10; ++i) vals.push_back(-1.0f);
  write("n.bin", le_floats(vals));
  FileSetting fs;
  set_file(fs, 1, "n.bin");
  const ResultsRecord rec(ctx(), fs, 2);
  // Year runs fastest: one step in age skips 30 values, so age 2, year 1 is 2030. Integers of this
  // size are exact in single precision, which allows plain equality.
  for (int a = 1; a <= 10; ++a)
    for (int y = 1; y <= 30; ++y) ASSERT_EQ(rec(1, a, y), 2000 + (a - 1) * 30 + (y - 1));
  const auto lines = fatal_lines([&] { ResultsRecord r3(ctx(), fs, 3); });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "ERROR: binary file n.bin is too short for record 3 (bytes 2400..3599)");
}

TEST_F(BinaryFiles, TwoBoxOffsetsFollowBoxThenAgeThenYear) {
  c().age(1, 1) = 0;
  c().age(1, 2) = 0;
  c().age(2, 1) = 2;  // 3 ages
  c().age(2, 2) = 4;  // 5 ages
  c().year(2) = 4;
  EXPECT_EQ(results_record_values(c()), 4 * (3 + 5));
  write_results("x.bin", 2, [](int r, int b, int a, int y) {
    return static_cast<float>(r * 10000 + b * 1000 + a * 10 + y);
  });
  FileSetting fs;
  set_file(fs, 7, "x.bin");
  const ResultsRecord rec(ctx(), fs, 2);
  // Box 1 fills 3 * 4 = 12 values, so box 2 starts 12 values into the record. The digits of each
  // value spell its indices: record 2, box 2, age 4, year 3 is 22043.
  for (int b = 1; b <= 2; ++b)
    for (int a = 0; a <= c().age(2, b); ++a)
      for (int y = 1; y <= 4; ++y) EXPECT_EQ(rec(b, a, y), 20000 + b * 1000 + a * 10 + y);
}

TEST_F(BinaryFiles, MissingFileNamesIt) {
  FileSetting fs;
  set_file(fs, 1, "absent.bin");
  const auto lines = fatal_lines([&] { ResultsRecord r(ctx(), fs, 1); });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "ERROR: cannot open input file absent.bin");
  const auto text = fatal_lines([&] { TextInput t(ctx(), fs); });
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0], "ERROR: cannot open input file absent.bin");
}

TEST_F(BinaryFiles, LimitsOfTheWorkingTable) {
  FileSetting fs;
  set_file(fs, 1, "big.bin");
  struct Case {
    int plus_age, years;
    bool sr_layout, ok;
  };
  // Each limit is tried at its last accepted value and one above. Without the sr layout these are
  // plus age 100 and year 200; with it the last year is 195, and plus age 101 passes.
  const Case cases[] = {
      {100, 200, false, true}, {101, 3, false, false}, {3, 201, false, false},
      {3, 195, true, true},    {3, 196, true, false},  {101, 195, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.plus_age) + " " + std::to_string(k.years));
    // Only box 2's plus age changes, so the check has to look beyond the first box. big.bin is not
    // written here: the check rests on the settings alone.
    c().age(2, 2) = k.plus_age;
    c().year(2) = k.years;
    if (k.ok) {
      EXPECT_NO_THROW(check_binary_limits(c(), fs, k.sr_layout));
    } else {
      const auto lines = fatal_lines([&] { check_binary_limits(c(), fs, k.sr_layout); });
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].rfind("ERROR: binary file big.bin: ", 0), 0u) << lines[0];
    }
  }
}

}  // namespace
}  // namespace hake::testing
