// The build setting that selects the release, and every difference of the earlier release as a
// named switch. 300 builds new-hakecast (3.00), 201 builds hakecast (2.01); nothing at run time
// switches it. Only the files that include this header are compiled once per release.
#pragma once

#ifndef HAKECAST_RELEASE
#error "HAKECAST_RELEASE is set only for the files compiled once per release"
#endif

namespace hake {

constexpr int kRelease = HAKECAST_RELEASE;
constexpr bool kRelease201 = (kRelease == 201);

static_assert(kRelease == 300 || kRelease == 201, "HAKECAST_RELEASE must be 300 or 201");

namespace release {

// Program line of the banner: the version and date users quote with their results.
inline constexpr const char* kProgramLine = kRelease201
    ? "Program HAKECAST, Version 2.01 (October 15, 2002)"
    : "Program HAKECAST, Version 3.00 (September 1, 2010)";

// 3.00 writes the selectivity listing "sel.OUT"; 2.01 creates no such file.
inline constexpr bool kSelectivityListing = !kRelease201;

// 3.00 asks for the control file's name; 2.01 first tries "proj.ctl" without asking, which
// changes the first console lines and what a scripted run must pipe in.
inline constexpr bool kAsksForControlFile = !kRelease201;

// Kind flag of an input file that means "no file": 1 in 2.01, -1 in 3.00 (where 1 is a binary
// results file), so the same control file reads different inputs in the two releases.
inline constexpr int kNoFileFlag = kRelease201 ? 1 : -1;

// Working table of a binary results record: 2.01 held ages 0..30 and 50 years, 3.00 ages
// 0..100 and 200 years; longer assessments stop 2.01 with an error.
inline constexpr int kBinaryMaxAge = kRelease201 ? 30 : 100;
inline constexpr int kBinaryMaxYears = kRelease201 ? 50 : 200;

// 3.00 reads spawner-recruit codes 7 and 8 as the steepness form of types 1 and 2; in 2.01 they
// stay types 7 and 8 (constant recruitment), a different stock-recruit relation.
inline constexpr bool kSteepnessCodes = !kRelease201;

// Fixed-point fields of the parameter table "SR_PARMS.OUT": 12 wide with 2 digits in 2.01, 14
// with 4 in 3.00. Parameters read back from the table in later scenarios carry this rounding.
inline constexpr int kSrTableFixedWidth = kRelease201 ? 12 : 14;
inline constexpr int kSrTableFixedDigits = kRelease201 ? 2 : 4;

// Plus-group mean age from the growth curve: 3.00 cuts the curve age to whole years before
// taking off the month offset, 2.01 after; the two can differ by a year of age.
inline constexpr bool kPlusAgeCutsCurveAgeFirst = !kRelease201;

// 2.01 echoes the leading integer of every scenario-block record on the console; 3.00 is quiet.
inline constexpr bool kEchoScenarioRecords = kRelease201;

// 2.01 places MSY at Fmax for every relation other than Beverton-Holt or Ricker, without the
// hinge test or the downward search of 3.00: different MSY benchmarks for those relations.
inline constexpr bool kMsyAtFmaxForOtherRelations = kRelease201;

// 2.01 traces every step of the spawning-potential search on the console, in every run.
inline constexpr bool kTraceSprSearch = kRelease201;

}  // namespace release
}  // namespace hake
