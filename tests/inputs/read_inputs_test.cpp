// The nine readings of one run: where each value lands, the catch floors and landed fractions,
// which readings are skipped, the order of progress lines and every refusal or sequence stop.
#include "input_fixture.hpp"

namespace hake::testing {
namespace {

// Runs read_inputs on small text and binary files written into dir, then compares the arrays
// behind st() with the formulas or literals that made those files. The usual order is configure if
// needed, write_text_files, changes to settings or single files, allocate, then read_inputs with a
// run and a scenario number. Values that the reading should keep or clear are set after allocate.
// Progress messages collect in out and come back through console_lines, while fatal_lines returns
// the message of a stop. The list below fixes the order of the nine messages, so the last one
// printed shows how far a refused run came.
const std::vector<std::string> kProgressTwoBox = {
    "READING HISTORICAL ABNDANCE ESTIMATES",
    "READING HISTORICAL FISHING MORTALITY RATE ESTIMATES",
    "READING HISTORICAL WEIGHTS",
    "READING HISTORICAL CATCHES",
    "READING HISTORICAL DISCARD FRACTIONS",
    "READING NATURAL MORTALITY RATES",
    "READING TRANSFER COEFFICIENTS",
    "READING SELECTIVITY MODIFIERS",
    "READING SPAWNER-RECRUIT PARAMETERS",
};

using ReadInputs = InputsTest;

TEST_F(ReadInputs, TwoBoxTextHistoryLandsInItsCells) {
  write_text_files();
  allocate();
  read_inputs(ctx(), 1, 1);
  EXPECT_EQ(console_lines(), kProgressTwoBox);
  const Cntrl& k = c();
  for (int b = 1; b <= 2; ++b)
    for (int a = 1; a <= 3; ++a) {
      EXPECT_EQ(st().m(b, a), M(b, a));
      EXPECT_EQ(st().t(b, a), T(b, a));
      for (int y = 1; y <= 3; ++y) {
        EXPECT_EQ(st().n(b, a, y), N(b, a, y));
        EXPECT_EQ(st().f(b, a, y), F(b, a, y));
        // The comparison with the total is exact, so the fleets are added in ascending order from
        // zero; another order could round differently.
        double total = 0.0;
        for (int g = 1; g <= k.n_gears(b); ++g) {
          EXPECT_EQ(st().cp(b, g, a, y), C(b, g, a, y));
          total += C(b, g, a, y);
        }
        EXPECT_EQ(st().c(b, a, y), total);
      }
      // Weights have a fleet 0 as well as the real fleets, so this loop starts at 0. Selectivity
      // modifiers are read for fleets from 1 up, and their fleet 0 stays at zero.
      for (int g = 0; g <= k.n_gears(b); ++g) {
        for (int y = 1; y <= 3; ++y) EXPECT_EQ(st().w(b, g, a, y), W(b, g, a, y));
        if (g > 0) {
          EXPECT_EQ(st().sel_mod(b, g, a), S(b, g, a));
        }
      }
      EXPECT_EQ(st().sel_mod(b, 0, a), 0.0);
    }
  // Assessment years only: the projection years stay clear.
  EXPECT_EQ(st().n(2, 3, 4), 0.0);
  for (int b = 1; b <= 2; ++b) {
    // Rows count from 1 and this array from 0, hence row - 1. Only the sixth value depends on the
    // box: 0.1 for box 1 and 0.2 for box 2.
    const double want[] = {-1, 2.5e6, 1.2e5, 0.6, 0.5, 0.1 * b};
    for (int row = 1; row <= 6; ++row) EXPECT_EQ(st().sr(row, b), want[row - 1]);
  }
}

// Fleet 0 stands for the fleets together: its discard fraction is the fleets' fractions weighted
// by their catches, not a plain mean. In the hand example at the end, 37.9643 of 433 is discarded,
// about 0.0877, so about 0.9123 is landed.
TEST_F(ReadInputs, LandedFractionOfEachFleetAndOfFleetZero) {
  write_text_files();
  allocate();
  read_inputs(ctx(), 1, 1);
  for (int b = 1; b <= 2; ++b)
    for (int a = 1; a <= 3; ++a)
      for (int y = 1; y <= 3; ++y) {
        double discarded = 0.0, total = 0.0;
        for (int g = 1; g <= c().n_gears(b); ++g) {
          EXPECT_EQ(st().landed_fraction(b, g, a, y), 1.0 - D(b, g, a, y));
          // Summed in the same fleet order as the total, because the result is compared without a
          // tolerance.
          discarded = discarded + D(b, g, a, y) * C(b, g, a, y);
          total += C(b, g, a, y);
        }
        EXPECT_EQ(st().landed_fraction(b, 0, a, y), 1.0 - discarded / total);
      }
  // Box 2, two fleets, a = 1, y = 1 by hand: catches 211.5 and 221.5, fractions 0.0621 and 0.1121.
  EXPECT_NEAR(st().landed_fraction(2, 0, 1, 1),
              1.0 - (0.0621 * 211.5 + 0.1121 * 221.5) / (211.5 + 221.5), 1e-15);
}

TEST_F(ReadInputs, ZeroDiscardsLandEverything) {
  write_text_files();
  // The three zeros are written in three ways that list-directed input treats alike: separated by
  // blanks, as the repeat count 3*0, and separated by commas.
  write("discard.txt", "1 1 1990 0 0 0\n1 1 1991 3*0\n1 1 1992 0,0,0\n"
                       "2 1 1990 3*0\n2 1 1991 3*0\n2 1 1992 3*0\n"
                       "2 2 1990 3*0\n2 2 1991 3*0\n2 2 1992 3*0\n");
  allocate();
  read_inputs(ctx(), 1, 1);
  for (int b = 1; b <= 2; ++b)
    for (int g = 0; g <= c().n_gears(b); ++g)
      for (int a = 1; a <= 3; ++a)
        for (int y = 1; y <= 3; ++y) EXPECT_EQ(st().landed_fraction(b, g, a, y), 1.0);
}

TEST_F(ReadInputs, ProgressLinesOnlyForTheFirstUsableRun) {
  write_text_files();
  allocate();
  // The first number is the run and the second the scenario. Run 2 must leave the console empty
  // yet still fill the arrays.
  read_inputs(ctx(), 2, 1);
  EXPECT_EQ(out.str(), "");
  // Text inputs give the same history in every run.
  EXPECT_EQ(st().n(2, 3, 3), N(2, 3, 3));
}

// A program run reads each text input from disk once; later runs replay the recorded items,
// so a null value again leaves its target as that run has it.
TEST_F(ReadInputs, TextInputsAreReadOncePerProgramRunAndReplayed) {
  ctx().inputs.reuse_text = true;
  write_text_files();
  // The two commas in a row leave the fifth row, kRho, without a value. A null value keeps what
  // the target already holds, which is why the test puts its own number there before reading.
  write("sr.txt", "1 -1 2.5e6 1.2e5 0.6,,0.1\n2 -1 2.5e6 1.2e5 0.6,,0.2\n");
  allocate();
  st().sr(SrRow::kRho, 1) = 7.0;
  read_inputs(ctx(), 1, 1);
  // A copy rather than a reference, because the second run refills the object behind st().
  const Statistics first = st();
  EXPECT_EQ(first.sr(SrRow::kRho, 1), 7.0);
  // With the nine files gone, a second run that went back to the disk would stop instead of
  // passing.
  for (const char* f : {"abund.txt", "fmort.txt", "weight.txt", "catch.txt", "discard.txt",
                        "natmort.txt", "transfer.txt", "selmod.txt", "sr.txt"})
    std::filesystem::remove(dir + "/" + f);
  out.str("");
  allocate();
  // A different number from the first run's 7 tells the two possible replays apart: 8 survives if
  // the null itself was recorded, whereas 7 would come back if the resulting value had been
  // recorded.
  st().sr(SrRow::kRho, 1) = 8.0;
  read_inputs(ctx(), 2, 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(st().sr(SrRow::kRho, 1), 8.0);
  st().sr(SrRow::kRho, 1) = 7.0;  // as the first run had it, for the comparison below
  for (int b = 1; b <= 2; ++b)
    for (int a = 1; a <= 3; ++a) {
      EXPECT_EQ(st().m(b, a), first.m(b, a));
      EXPECT_EQ(st().t(b, a), first.t(b, a));
      for (int y = 1; y <= 3; ++y) {
        EXPECT_EQ(st().n(b, a, y), first.n(b, a, y));
        EXPECT_EQ(st().f(b, a, y), first.f(b, a, y));
        EXPECT_EQ(st().c(b, a, y), first.c(b, a, y));
        for (int g = 0; g <= c().n_gears(b); ++g) {
          EXPECT_EQ(st().w(b, g, a, y), first.w(b, g, a, y));
          EXPECT_EQ(st().landed_fraction(b, g, a, y), first.landed_fraction(b, g, a, y));
          EXPECT_EQ(st().sel_mod(b, g, a), first.sel_mod(b, g, a));
        }
      }
    }
  // Covers the code row through the last residual row, including kRho, which is why that row was
  // set back to 7 above.
  for (int b = 1; b <= 2; ++b)
    for (int row = SrRow::kCode; row <= SrRow::kLastResidual; ++row)
      EXPECT_EQ(st().sr(row, b), first.sr(row, b)) << row;
}

// A reading that fails is not recorded: the next run reads the file again and fails alike.
TEST_F(ReadInputs, FailedReadingIsReadAgain) {
  ctx().inputs.reuse_text = true;
  write_text_files();
  // After box 1 in 1990 the reader expects box 1 in 1991, so the second record stops the reading
  // at its box number.
  write("fmort.txt", "1 1990 1 2 3\n2 1991 1 2 3\n");
  // Run 2 must give the same message as run 1. Had the bad reading been kept or marked as done,
  // the second pass would not necessarily go through the file again.
  for (int r : {1, 2}) {
    allocate();
    EXPECT_EQ(fatal_lines([&] { read_inputs(ctx(), r, 1); }),
              std::vector<std::string>{"ERROR: Inputs in fishing mortality rate file out of proper sequence"})
        << r;
  }
  // The repaired file must now be picked up, although reuse_text is still on and two readings have
  // already been tried.
  write_text_files();
  allocate();
  read_inputs(ctx(), 2, 1);
  EXPECT_EQ(st().f(2, 3, 3), F(2, 3, 3));
}

TEST_F(ReadInputs, RecordSplitOverLinesAndRestOfLastLineIgnored) {
  write_text_files();
  // A record takes as many lines as its five items need, and the next one starts on a fresh line.
  // The first runs over four lines and ends at 1301, so the words and the two 9s after it are
  // dropped. The values follow box, age and year: 2303 belongs to box 2, age 3, year 3.
  write("abund.txt",
        "1\n1990 1101,\n 1201\n1301 trailing words 9 9\n"
        "1 1991 1102 1202 1302\n1 1992 1103 1203 1303\n"
        "2 1990 2101 2201\n2301\n2 1991 2102 2202 2302\n2 1992 2103 2203 2303 /\n"
        "lines after the last record are not read\n");
  allocate();
  read_inputs(ctx(), 1, 1);
  for (int b = 1; b <= 2; ++b)
    for (int a = 1; a <= 3; ++a)
      for (int y = 1; y <= 3; ++y) EXPECT_EQ(st().n(b, a, y), N(b, a, y));
}

// The identification fields must come in the reader's own order, without gaps or repeats. The
// cases break this in different ways: a skipped year, a box begun too early, weights that start at
// fleet 1 instead of 0, a repeated year, a skipped fleet and a box number of 3.
TEST_F(ReadInputs, SequenceErrorsStopAfterTheWholeRecord) {
  struct Case {
    const char* file;
    const char* text;
    const char* message;
  };
  // Each file carries one bad identification field; all values are valid numbers.
  const Case cases[] = {
      {"abund.txt",
       "1 1990 1 2 3\n1 1991 1 2 3\n1 1992 1 2 3\n2 1991 1 2 3\n2 1992 1 2 3\n2 1993 1 2 3\n",
       "ERROR: Inputs in abundance file out of proper sequence"},
      {"fmort.txt", "1 1990 1 2 3\n2 1991 1 2 3\n",
       "ERROR: Inputs in fishing mortality rate file out of proper sequence"},
      {"weight.txt", "1 1 1990 1 2 3\n",
       "ERROR: Inputs in weight file out of proper sequence"},
      {"catch.txt", "1 1 1990 1 2 3\n1 1 1991 1 2 3\n1 1 1992 1 2 3\n2 2 1990 1 2 3\n",
       "ERROR: Inputs in catch file out of proper sequence"},
      {"discard.txt", "1 1 1990 0 0 0\n1 1 1990 0 0 0\n",
       "ERROR: Inputs in discard file out of proper sequence"},
      {"natmort.txt", "2 0.2 0.2 0.2\n",
       "ERROR: Inputs in natural mortality rate file out of proper sequence"},
      {"transfer.txt", "1 0 0 0\n1 0 0 0\n",
       "ERROR: Inputs in transfer coefficient file out of proper sequence"},
      {"selmod.txt", "1 1 1 1 1\n2 2 1 1 1\n",
       "ERROR: Inputs in vulnerability file out of proper sequence"},
      {"sr.txt", "1 -1 1 1 0 0 0\n3 -1 1 1 0 0 0\n",
       "ERROR: Inputs in spawner-recruit file out of proper sequence"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    // Writes the good files again for each case, so the file spoiled by the previous case cannot
    // stop this one first.
    write_text_files();
    write(k.file, k.text);
    allocate();
    const auto lines = fatal_lines([&] { read_inputs(ctx(), 1, 1); });
    EXPECT_EQ(lines, std::vector<std::string>{k.message});
  }
  // The check follows the whole record: a record with the wrong box whose values then run
  // out is an end-of-file error, not a sequence error.
  write_text_files();
  write("abund.txt", "1 1990 1 2 3\n1 1991 1 2 3\n1 1992 1 2 3\n2 1990 1 2 3\n2 1991 1 2\n");
  allocate();
  const auto eof = fatal_lines([&] { read_inputs(ctx(), 1, 1); });
  ASSERT_EQ(eof.size(), 1u);
  EXPECT_NE(eof[0].find("abund.txt"), std::string::npos) << eof[0];
}

TEST_F(ReadInputs, UnreadableTextStopsNamingFileAndLine) {
  const struct {
    const char* file;
    const char* text;
    // Text that must occur somewhere in the message; the rest of the wording is left free.
    const char* fragment;
  } cases[] = {
      {"natmort.txt", "1 0.2 0.2 0.2\n", "natmort.txt"},          // ends early
      {"natmort.txt", "1 0.2 x 0.2\n2 0.2 0.2 0.2\n", "line 1"},  // not a number
      {"selmod.txt", "1 1.5 1 1 1\n", "selmod.txt"},              // decimal fleet number
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    write_text_files();
    write(k.file, k.text);
    allocate();
    const auto lines = fatal_lines([&] { read_inputs(ctx(), 1, 1); });
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 can match only at the start of the string, so this is a test for the
    // prefix.
    EXPECT_EQ(lines[0].rfind("ERROR: ", 0), 0u);
    EXPECT_NE(lines[0].find(k.fragment), std::string::npos) << lines[0];
  }
}

TEST_F(ReadInputs, TextOnlyInputsRefuseOtherKindsBeforeOpening) {
  struct Case {
    // A pointer to member, so that one table can pick different file settings of the same control
    // object; it is applied to c() in the loop.
    FileSetting Cntrl::*file;
    int kind;
    std::vector<std::string> lines;
    std::string last_progress;
  };
  const std::vector<std::string> w = {"ERROR: Weights at age may only be provided through an",
                                      "       ASC-ii file"};
  const std::vector<std::string> d = {
      "ERROR: Discard fractions at age may only be provided through an", "       ASC-ii file"};
  const std::vector<std::string> s = {"ERROR: Selectivity modifiers may only be provided through an",
                                      "       ASC-ii file"};
  const Case cases[] = {
      {&Cntrl::w_file, 1, w, "READING HISTORICAL WEIGHTS"},
      {&Cntrl::w_file, -1, w, "READING HISTORICAL WEIGHTS"},
      {&Cntrl::d_file, 2, d, "READING HISTORICAL DISCARD FRACTIONS"},
      {&Cntrl::d_file, -1, d, "READING HISTORICAL DISCARD FRACTIONS"},
      {&Cntrl::s_file, 1, s, "READING SELECTIVITY MODIFIERS"},
      {&Cntrl::s_file, -1, s, "READING SELECTIVITY MODIFIERS"},
  };
  // Both a binary kind and the kind -1 for no file are refused for these three inputs. The
  // progress line comes first, so it must be the last thing on the console when the run stops.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.last_progress + " " + std::to_string(k.kind));
    out.str("");
    write_text_files();
    FileSetting& fs = c().*(k.file);
    fs.kind = k.kind;
    // Were the file opened before its kind was checked, its absence would produce another message
    // than the one expected.
    std::filesystem::remove(dir + "/" + trim_right(fs.name));  // never opened
    allocate();
    EXPECT_EQ(fatal_lines([&] { read_inputs(ctx(), 1, 1); }), k.lines);
    const auto progress = console_lines();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), k.last_progress);
    // Back to text for the next case. Otherwise a weight setting left at 1 or -1 would stop the
    // later discard and selectivity cases at the weights.
    fs.kind = 0;
  }
}

TEST_F(ReadInputs, BinaryCatchesNeedOneFleetInEveryBox) {
  write_text_files();  // box 2 has two fleets
  // No catch.bin exists yet at this point, so the refusal has to come from the fleet count alone.
  set_file(c().c_file, 1, "catch.bin");
  allocate();
  EXPECT_EQ(fatal_lines([&] { read_inputs(ctx(), 1, 1); }),
            (std::vector<std::string>{
                "ERROR: Only total catches at age are provided through the VPA binary",
                "       files, fleet-specific calculations require an ASC-ii file with",
                "       fleet-specific catches at age"}));
  EXPECT_EQ(console_lines().back(), "READING HISTORICAL CATCHES");

  // One box with one fleet: accepted (box 2, not in use, may have any number of fleets),
  // record 2 read, floored at 0.1.
  out.str("");
  configure(1, 3, 0);
  write_text_files();
  set_file(c().c_file, 1, "catch.bin");
  // NaN compares false with every number, so a floor that only asked whether the value is below
  // 0.1 would let it through.
  const float nan = std::nanf("");
  write_results("catch.bin", 2, [&](int r, int, int a, int y) {
    // Age 1 of record 2 gets the three values that need the floor: one positive but below 0.1, one
    // NaN and one negative. The other cells are quarters, such as 221.25 for age 2 in year 1,
    // which single precision holds exactly, so they can be compared without a tolerance.
    if (r == 2 && a == 1) return y == 1 ? 0.05f : (y == 2 ? nan : -3.0f);
    return static_cast<float>(r * 100 + a * 10 + y) + 0.25f;
  });
  allocate();
  read_inputs(ctx(), 2, 1);
  for (int y = 1; y <= 3; ++y) {
    // With a single fleet, the total and the fleet's own catch must carry the same floored value.
    EXPECT_EQ(st().c(1, 1, y), 0.1);
    EXPECT_EQ(st().cp(1, 1, 1, y), 0.1);
    for (int a = 2; a <= 3; ++a) {
      EXPECT_EQ(st().c(1, a, y), 200 + a * 10 + y + 0.25);
      EXPECT_EQ(st().cp(1, 1, a, y), st().c(1, a, y));
    }
  }
}

// The text floor differs from the binary one: 0.05 stays as it is here but becomes 0.1 from a
// binary file. Only values under 1e-10 are replaced, so 1e-10 itself stays while 9.9e-11, 0 and -2
// are filled.
TEST_F(ReadInputs, TextCatchFloorOnlyBelowOneInTenBillion) {
  configure(1, 1, 0);
  write_text_files();
  write("catch.txt", "1 1 1990 0.05 0 -2\n1 1 1991 1e-10 9.9e-11 7\n1 1 1992 1 2 3\n");
  allocate();
  read_inputs(ctx(), 1, 1);
  // This is 0.1 in single precision widened to double, which is not equal to the double 0.1
  // expected for binary catches.
  const double fill = 0.10000000149011612;
  // Rows are years and columns ages, as in the records of the file.
  const double want[3][3] = {{0.05, fill, fill}, {1e-10, fill, 7}, {1, 2, 3}};
  for (int y = 1; y <= 3; ++y)
    for (int a = 1; a <= 3; ++a) {
      EXPECT_EQ(st().cp(1, 1, a, y), want[y - 1][a - 1]) << a << " " << y;
      EXPECT_EQ(st().c(1, a, y), want[y - 1][a - 1]);
    }
}

// Catches cannot be left out, unlike the inputs switched off in
// NoFileLeavesClearedArraysAndKeepsSr. The refusal comes after the progress line for catches.
TEST_F(ReadInputs, MissingCatchFileIsRejected) {
  write_text_files();
  c().c_file.kind = -1;
  allocate();
  const auto lines = fatal_lines([&] { read_inputs(ctx(), 1, 1); });
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("ERROR: A catch file is required", 0), 0u);
  EXPECT_EQ(console_lines().back(), "READING HISTORICAL CATCHES");
}

TEST_F(ReadInputs, TransferCoefficientsOnlyInTwoBoxRunsThatAreNotSexSpecific) {
  struct Case {
    int n_box, sr_box;
    bool read;
  };
  const Case cases[] = {{2, 0, true}, {1, 0, false}, {2, 1, false}, {2, 3, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.n_box) + " " + std::to_string(k.sr_box));
    out.str("");
    configure(k.n_box, 2, k.sr_box);
    write_text_files();
    // Where the coefficients are not wanted, the file is taken away, so an attempt to read it
    // would stop the run.
    if (!k.read) std::filesystem::remove(dir + "/transfer.txt");
    allocate();
    // Set after allocate and to a value other than zero; otherwise the zeros expected below could
    // simply be what allocate left.
    st().t.fill(9.0);  // left over from elsewhere: cleared when not read
    read_inputs(ctx(), 1, 1);
    const auto lines = console_lines();
    const bool said = std::find(lines.begin(), lines.end(), "READING TRANSFER COEFFICIENTS") != lines.end();
    EXPECT_EQ(said, k.read);
    EXPECT_EQ(lines.size(), k.read ? 9u : 8u);
    EXPECT_EQ(st().t(1, 2), k.read ? T(1, 2) : 0.0);
    EXPECT_EQ(st().t(2, 3), k.read ? T(2, 3) : 0.0);
  }
}

// With kind -1 these inputs are optional: their arrays end up zero, while rows already in sr are
// kept. The steepness flags are reset as well, even though no spawner-recruit record is read.
TEST_F(ReadInputs, NoFileLeavesClearedArraysAndKeepsSr) {
  write_text_files();
  allocate();
  st().n.fill(5.0);
  st().f.fill(5.0);
  st().m.fill(5.0);
  st().ssb.fill(5.0);
  c().do_steepness(1) = 1;
  c().do_steepness(2) = 1;
  st().sr(1, 1) = 42.0;
  st().sr(7, 2) = 43.0;
  for (FileSetting* fs : {&c().n_file, &c().f_file, &c().m_file, &c().t_file, &c().r_file})
    fs->kind = -1;
  // The test clears this array itself, so the check of t below shows only that the reading writes
  // nothing into it.
  st().t.fill(0.0);
  read_inputs(ctx(), 1, 1);
  EXPECT_EQ(console_lines(), kProgressTwoBox);  // every progress line even with no file
  EXPECT_EQ(st().n(1, 1, 1), 0.0);
  // Year 6 lies beyond the three assessment years, so the clearing must cover the whole array and
  // not just the years that are read.
  EXPECT_EQ(st().n(2, 3, 6), 0.0);
  EXPECT_EQ(st().f(2, 2, 2), 0.0);
  EXPECT_EQ(st().m(2, 3), 0.0);
  EXPECT_EQ(st().ssb(1, 2), 0.0);
  EXPECT_EQ(st().t(1, 1), 0.0);
  EXPECT_EQ(c().do_steepness(1), 0);
  EXPECT_EQ(c().do_steepness(2), 0);
  EXPECT_EQ(st().sr(1, 1), 42.0);
  EXPECT_EQ(st().sr(7, 2), 43.0);
}

TEST_F(ReadInputs, BinaryAbundanceMortalityAndTransferUseRecordR) {
  write_text_files();
  set_file(c().n_file, 1, "n.bin");
  // Kind 5 must be read in the same way as kind 1.
  set_file(c().f_file, 5, "f.bin");
  set_file(c().m_file, 1, "m.bin");
  set_file(c().t_file, 1, "t.bin");
  // The digits spell out the cell: run 2, box 1, age 3, year 2 gives 2132. The divisors used below
  // are powers of two, so the quotients are exact in single precision, and they differ by file so
  // that values from the wrong file would show.
  auto value = [](int r, int b, int a, int y) { return static_cast<float>(r * 1000 + b * 100 + a * 10 + y); };
  write_results("n.bin", 3, value);
  write_results("f.bin", 3, [&](int r, int b, int a, int y) { return value(r, b, a, y) / 4096.0f; });
  write_results("m.bin", 3, [&](int r, int b, int a, int y) { return value(r, b, a, y) / 8192.0f; });
  write_results("t.bin", 3, [&](int r, int b, int a, int y) { return value(r, b, a, y) / 65536.0f; });
  // Out of order on purpose: the record must be found from the run number, not from where the
  // previous read ended.
  for (int r : {2, 3, 1}) {
    SCOPED_TRACE(r);
    allocate();
    read_inputs(ctx(), r, 1);
    for (int b = 1; b <= 2; ++b)
      for (int a = 1; a <= 3; ++a) {
        for (int y = 1; y <= 3; ++y) {
          EXPECT_EQ(st().n(b, a, y), value(r, b, a, y));
          EXPECT_EQ(st().f(b, a, y), value(r, b, a, y) / 4096.0);
        }
        // Only the last assessment year of natural mortality and transfer is used.
        EXPECT_EQ(st().m(b, a), value(r, b, a, 3) / 8192.0);
        EXPECT_EQ(st().t(b, a), value(r, b, a, 3) / 65536.0);
      }
  }
  // Record 4 does not exist.
  allocate();
  // A record here is 2 boxes by 3 ages by 3 years of four-byte numbers, 72 bytes in all. Record 4
  // would therefore start at byte 3 * 72 = 216 and end at 287, just past the three records
  // written.
  const auto lines = fatal_lines([&] { read_inputs(ctx(), 4, 1); });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "ERROR: binary file n.bin is too short for record 4 (bytes 216..287)");
}

TEST_F(ReadInputs, BinarySpawnerRecruitRecordChangesTheCodeSign) {
  write_text_files();
  set_file(c().r_file, 1, "sr.bin");
  // Three assessment years give three residuals, which follow the code, two parameters, deviation
  // and autocorrelation: eight numbers per box.
  const int rows = 3 + 5;
  std::vector<float> v;
  for (int r = 1; r <= 2; ++r)
    for (int b = 1; b <= 2; ++b)
      for (int k = 1; k <= rows; ++k)
        v.push_back(k == 1 ? (b == 1 ? 1.0f : -2.0f) : static_cast<float>(r * 100 + b * 10 + k));
  write("sr.bin", le_floats(v));
  allocate();
  read_inputs(ctx(), 2, 1);
  // The stored code changes sign on reading: 1 becomes -1 and -2 becomes 2. The remaining rows are
  // taken over unchanged.
  EXPECT_EQ(st().sr(1, 1), -1.0);
  EXPECT_EQ(st().sr(1, 2), 2.0);
  for (int b = 1; b <= 2; ++b)
    for (int k = 2; k <= rows; ++k) EXPECT_EQ(st().sr(k, b), 200 + b * 10 + k);
  // The number after box 1's eight is box 2's code, so reading one row too many would leave
  // something other than zero here.
  EXPECT_EQ(st().sr(rows + 1, 1), 0.0);
}

// The text file holds a single record, and asking for a second would run into the end of the file.
// Box 2's rows stay empty at this stage; sr_inputs later copies box 1's relation into them.
TEST_F(ReadInputs, SexSpecificTextSpawnerRecruitNeedsOnlyBoxOne) {
  configure(2, 1, 1);
  write_text_files();
  write("sr.txt", "1 -1 2.5e6 1.2e5 0.6 0.5 0.1\n");
  allocate();
  read_inputs(ctx(), 1, 1);
  const double want[] = {-1, 2.5e6, 1.2e5, 0.6, 0.5, 0.1};
  for (int row = 1; row <= 6; ++row) EXPECT_EQ(st().sr(row, 1), want[row - 1]);
  EXPECT_EQ(st().sr(2, 2), 0.0);
}

TEST_F(ReadInputs, BinaryLimitsAreCheckedBeforeReading) {
  configure(1, 1, 0);
  write_text_files();
  // One year over the limit of 195. sr.bin is never written, so getting the message about the
  // limit shows that the check comes before the file is needed.
  c().year(2) = 196;  // too many years for a spawner-recruit record
  set_file(c().r_file, 1, "sr.bin");
  // Switched off so that the run reaches the spawner-recruit step without 196 years of these
  // inputs.
  set_file(c().n_file, -1, "none");
  set_file(c().f_file, -1, "none");
  set_file(c().m_file, -1, "none");
  // Text files for 196 years would be long; only the required ones are written.
  std::string w, ca, d;
  for (int g = 0; g <= 1; ++g)
    for (int y = 1; y <= 196; ++y) {
      const std::string id = "1 " + std::to_string(g) + " " + std::to_string(1989 + y);
      w += id + " 1 1 1\n";
      // Weights need fleet 0 and fleet 1, catches and discards only fleet 1. The years run from
      // 1990 to 1989 + 196 = 2185.
      if (g == 1) {
        ca += id + " 1 1 1\n";
        d += id + " 0 0 0\n";
      }
    }
  write("weight.txt", w);
  write("catch.txt", ca);
  write("discard.txt", d);
  // Changed before allocate, and kept above the 196 assessment years.
  c().year(3) = 198;
  allocate();
  const auto lines = fatal_lines([&] { read_inputs(ctx(), 1, 1); });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "ERROR: binary file sr.bin: a spawner-recruit record holds at most 195 "
                      "assessment years");
}

}  // namespace
}  // namespace hake::testing

namespace hake::testing {
namespace {

// getdata goes on from the nine readings to the spawner-recruit step and the projection base.
TEST_F(ReadInputs, GetdataContinuesAfterTheReadings) {
  write_text_files();  // codes -1: Beverton-Holt parameters used as they stand, no questions
  Cntrl& k = c();
  k.model_type = 1;
  k.weight_type = 1;
  k.errortype = 1;
  for (int b = 1; b <= 2; ++b) k.age_plus(b) = 3;
  k.rec_year(1) = 1;
  k.rec_year(2) = 3;
  // Matches the recruitment years 1 to 3 set just above.
  k.n_rec = 3;
  allocate();
  create_project_arrays(k, st());
  getdata(ctx(), 1, 1);
  // The nine reading messages must be followed by exactly these five. A console question in the
  // spawner-recruit step would add lines and fail the comparison.
  std::vector<std::string> want = kProgressTwoBox;
  for (const char* l : {"COMPUTING THE PARTIAL Fs", "COMPUTING PROJECTION SELECTIVITIES",
                        "COMPUTING DISCARD MODIFICATIONS",
                        "COMPUTING HISTORICAL SSB, FISHABLE BIOMASS, ETC...",
                        "END OF SUBROUTINE GETDATA"})
    want.push_back(l);
  EXPECT_EQ(console_lines(), want);
  // The history read here is what the later steps start from.
  EXPECT_EQ(st().n(1, 2, 2), N(1, 2, 2));
  EXPECT_GT(st().n(1, 2, 4), 0.0);  // the first projection year has been filled
}

}  // namespace
}  // namespace hake::testing
