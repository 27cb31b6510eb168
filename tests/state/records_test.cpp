// The fixed-order records: every named field at its position with the label the files carry,
// so that a name moved or a label swapped in the one definition is caught here.
#include <gtest/gtest.h>

#include <string>

#include "state/records.hpp"

namespace hake {
namespace {

// Each row pairs a constant with a number and a label typed out by hand, so the expected side does
// not come from the record itself. The groups differ in length: MSY, F max and F 0.1 have an SPR
// field, the 20%, 30% and 40% groups have none. An offset that holds in one group therefore cannot
// be carried to another.
TEST(Records, EveryBenchmarkFieldAtItsPositionWithItsTableLabel) {
  struct Case {
    int field;
    int position;
    const char* label;
  } cases[] = {
      {Bench::kFMsy, 1, "F MSY"},           {Bench::kMsy, 2, "MSY "},
      {Bench::kYprMsy, 3, "Y/R MSY"},       {Bench::kSsprMsy, 4, "S/R MSY"},
      {Bench::kSprMsy, 5, "SPR MSY"},       {Bench::kSsbMsy, 6, "SSB MSY"},
      {Bench::kFMax, 7, "F MAX"},           {Bench::kYprMax, 8, "Y/R MAX"},
      {Bench::kSsprMax, 9, "S/R MAX"},      {Bench::kSprMax, 10, "SPR MAX"},
      {Bench::kSsbMax, 11, "SSB MAX"},      {Bench::kF01, 12, "F 0.1"},
      {Bench::kYprF01, 13, "Y/R 0.1"},      {Bench::kSsprF01, 14, "S/R 0.1"},
      {Bench::kSprF01, 15, "SPR 0.1"},      {Bench::kSsbF01, 16, "SSB 0.1"},
      {Bench::kF20, 17, "F 20%"},           {Bench::kYprF20, 18, "Y/R 20%"},
      {Bench::kSsprF20, 19, "S/R 20%"},     {Bench::kSsbF20, 20, "SSB 20%"},
      {Bench::kF30, 21, "F 30%"},           {Bench::kYprF30, 22, "Y/R 30%"},
      {Bench::kSsprF30, 23, "S/R 30%"},     {Bench::kSsbF30, 24, "SSB 30%"},
      {Bench::kF40, 25, "F 40%"},           {Bench::kYprF40, 26, "Y/R 40%"},
      {Bench::kSsprF40, 27, "S/R 40%"},     {Bench::kSsbF40, 28, "SSB 40%"},
      {Bench::kF90, 29, "F 90% Y/Rmax"},    {Bench::kYF90, 30, "Y 90% Y/Rmax"},
      {Bench::kYprF90, 31, "90% Y/R max"},  {Bench::kSsprF90, 32, "S/R 90%"},
      {Bench::kSsbF90, 33, "SSB 90%"},      {Bench::kF75, 34, "F 75% Fmax"},
      {Bench::kYF75, 35, "Y 75% Fmax"},     {Bench::kYprF75, 36, "Y/R 75% Fmax"},
      {Bench::kSsprF75, 37, "S/R 75% Fmax"}, {Bench::kSsbF75, 38, "SSB 75% Fmax"},
  };
  // A field added to the record without a row here fails at this count.
  ASSERT_EQ(std::size(cases), static_cast<std::size_t>(kBenchFields));
  for (const Case& c : cases) {
    // The label is looked up by the typed position and not by the constant, so a moved name and a
    // swapped label fail separately. The comparison is exact and includes the trailing blank of
    // "MSY ".
    EXPECT_EQ(c.field, c.position) << c.label;
    EXPECT_STREQ(bench_field(c.position).label, c.label) << c.position;
  }
}

TEST(Records, FLimitCodesSelectTheirBenchmarkAndNoOther) {
  struct Case {
    double code;
    int field;
  } cases[] = {{-200.0, 1}, {-100.0, 7}, {-10.0, 12}, {-2000.0, 17},
               {-3000.0, 21}, {-4000.0, 25}, {-90.0, 29}, {-75.0, 34}};
  int coded = 0;
  // Counting the nonzero codes over the whole record is what excludes other fields: a ninth coded
  // field would fail here although the eight rows still match.
  for (const BenchFieldDef& f : kBenchRecord) coded += f.code != 0.0 ? 1 : 0;
  EXPECT_EQ(coded, static_cast<int>(std::size(cases)));
  for (const Case& c : cases) EXPECT_EQ(bench_field(c.field).code, c.code) << c.field;
}

TEST(Records, TableClassesAndRelativeSummariesInFileOrder) {
  struct Case {
    int cls;
    const char* code;
  } cases[] = {{TableClass::kSsbio, "SSBIO"}, {TableClass::kYield, "YIELD"},
               {TableClass::kBioF, "BIO_f"},  {TableClass::kBioT, "BIO_t"},
               {TableClass::kSsnum, "SSNUM"}, {TableClass::kRecrt, "RECRT"},
               {TableClass::kFapex, "Fapex"}, {TableClass::kFcurr, "Fcurr"},
               {TableClass::kBench, "BENCH"}, {TableClass::kFbarTotal, "FBART"},
               {TableClass::kFbarLanded, "FBARL"}, {TableClass::kDiscards, "DISCW"},
               {TableClass::kCatch, "CATCH"}};
  // The counter rises with each row, so the classes must run from 1 to 13 without a gap, in this
  // order.
  int i = 1;
  for (const Case& c : cases) {
    EXPECT_EQ(c.cls, i++) << c.code;
    EXPECT_STREQ(kTableCodes[static_cast<std::size_t>(c.cls)], c.code);
  }
  // The codes are indexed by class number from 1, so the array has one element more than there are
  // classes: 14 for 13.
  EXPECT_EQ(std::size(cases) + 1, kTableCodes.size());
  EXPECT_EQ(TableClass::kFcurr, kClasses);
  EXPECT_EQ(kFirstAdvice, TableClass::kBench + 1);
  EXPECT_EQ(kLastAdvice, TableClass::kCatch);

  // The divisor is a position in the benchmark record, for example 6 for SSB MSY and 28 for SSB
  // 40%. Moving those fields means changing these numbers too.
  struct Rel {
    const char* code;
    int divisor;
  } rel[] = {{"SSBMSY", 6}, {"SSBF01", 16}, {"SSBF20", 20}, {"SSBF30", 24}, {"SSBF40", 28}};
  ASSERT_EQ(std::size(rel), kRelativeSummaries.size());
  for (std::size_t k = 0; k < kRelativeSummaries.size(); ++k) {
    EXPECT_STREQ(kRelativeSummaries[k].code, rel[k].code);
    EXPECT_EQ(kRelativeSummaries[k].divisor, rel[k].divisor) << rel[k].code;
  }
}

TEST(Records, YearSlotsAndSpawnerRecruitRows) {
  EXPECT_EQ(YearSlot::kFirst, 1);
  EXPECT_EQ(YearSlot::kLastData, 2);
  EXPECT_EQ(YearSlot::kLast, 3);
  EXPECT_EQ(YearSlot::kFirstCalendar, 4);
  EXPECT_EQ(YearSlot::kWork, 5);
  EXPECT_EQ(SrRow::kCode, 1);
  EXPECT_EQ(SrRow::kAlpha, 2);
  EXPECT_EQ(SrRow::kBeta, 3);
  EXPECT_EQ(SrRow::kSigma, 4);
  EXPECT_EQ(SrRow::kRho, 5);
  EXPECT_EQ(SrRow::kLastResidual, 6);
  // The row is the year plus 5, so year 40 is in row 45.
  EXPECT_EQ(SrRow::residual(1), 6);  // the residual of year 1 shares row 6 with the text form
  EXPECT_EQ(SrRow::residual(40), 45);
}

}  // namespace
}  // namespace hake
