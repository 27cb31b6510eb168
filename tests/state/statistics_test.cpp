// Run and project arrays: extents and index bases taken from the settings, the cleared members,
// the lifetimes, and the arrays' own guards.
#include <gtest/gtest.h>

#include <stdexcept>

#include "state/settings.hpp"
#include "state/statistics.hpp"
#include "support/fatal.hpp"
#include "support/offset_array.hpp"

namespace hake {
namespace {

// The settings the extents below are worked out from: ages 2 to 10 in box 1 and 31 years, which
// become a last age of 11 and a last year of 32 in the arrays.
Cntrl one_box() {
  Cntrl c;
  c.n_box = 1;
  c.n_loops = 4;
  c.year(2) = 20;
  c.year(3) = 31;
  c.age(1, 1) = 2;
  c.age(1, 2) = 2;
  c.age(2, 1) = 10;
  c.n_gears(1) = 2;
  c.n_gears(2) = 5;  // counts even in a one-box run
  return c;
}

TEST(Allocation, ExtentsFollowTheSettings) {
  const Cntrl c = one_box();
  Statistics s;
  allocation(c, s);
  // box; age from the youngest age of box 1 to Amax+1; years 1..year(3)+1.
  EXPECT_EQ(s.n.lo(0), 1);
  // The box dimension reaches 2 although the run has one box.
  EXPECT_EQ(s.n.hi(0), 2);
  EXPECT_EQ(s.n.lo(1), 2);
  EXPECT_EQ(s.n.hi(1), 11);
  EXPECT_EQ(s.n.lo(2), 1);
  EXPECT_EQ(s.n.hi(2), 32);
  // Fleets: 1..G or 0..G, G the larger fleet count.
  EXPECT_EQ(s.cp.lo(1), 1);
  // The 5 is the fleet count of box 2, which the one-box run does not otherwise use.
  EXPECT_EQ(s.cp.hi(1), 5);
  EXPECT_EQ(s.w.lo(1), 0);
  EXPECT_EQ(s.w.hi(1), 5);
  EXPECT_EQ(s.landed_fraction.lo(1), 0);
  EXPECT_EQ(s.sel_mod.lo(1), 0);
  EXPECT_EQ(s.f_current.hi(0), 4);
  EXPECT_EQ(s.f_apical.hi(2), 32);
  EXPECT_EQ(s.m.hi(1), 11);
  // Every cell of the six cleared arrays is zero, fleet 0 and the working age included.
  for (const auto* a : {&s.n, &s.f}) {
    // Two boxes, ages 2 to 11 and years 1 to 32.
    EXPECT_EQ(a->size(), 2u * 10u * 32u);
    for (std::size_t i = 0; i < a->size(); ++i) ASSERT_EQ(a->data()[i], 0.0);
  }
  for (std::size_t i = 0; i < s.fp.size(); ++i) ASSERT_EQ(s.fp.data()[i], 0.0);
  for (std::size_t i = 0; i < s.landed_fraction.size(); ++i)
    ASSERT_EQ(s.landed_fraction.data()[i], 0.0);
  // These two arrays are checked at a corner only: box 2 and the working age 11, with fleet 0 for
  // the second.
  EXPECT_EQ(s.t(2, 11), 0.0);
  EXPECT_EQ(s.sel_mod(2, 0, 11), 0.0);
}

// Box 1 ends at age 10 and box 2 at 14, so both get ages up to 15.
TEST(Allocation, TwoBoxesTakeTheLargerOldestAge) {
  Cntrl c = one_box();
  c.n_box = 2;
  c.age(2, 2) = 14;
  Statistics s;
  allocation(c, s);
  EXPECT_EQ(s.n.hi(1), 15);
  EXPECT_EQ(s.w.hi(2), 15);
  EXPECT_EQ(s.w.hi(3), 32);
}

TEST(Allocation, EveryRunStartsFromFreshArrays) {
  const Cntrl c = one_box();
  Statistics s;
  allocation(c, s);
  // Nonzero marks, so that the zeros at the end show cleared memory and not cells that were never
  // written.
  s.n(1, 2, 1) = 5.0;
  s.t(1, 3) = 0.5;
  // The refused second call must leave the arrays in place, because the release that follows has
  // to succeed.
  EXPECT_THROW(allocation(c, s), Fatal);  // created twice
  release_run_arrays(s);
  EXPECT_FALSE(s.n.exists());
  EXPECT_FALSE(s.w.exists());
  EXPECT_THROW(release_run_arrays(s), Fatal);  // released twice
  allocation(c, s);
  EXPECT_EQ(s.n(1, 2, 1), 0.0);
  EXPECT_EQ(s.t(1, 3), 0.0);
}

TEST(ProjectArrays, SizedByRunsBoxesAndYears) {
  Cntrl c = one_box();
  Statistics s;
  create_project_arrays(c, s);
  EXPECT_EQ(s.u.hi(0), 4);
  EXPECT_EQ(s.u.hi(1), 2);
  EXPECT_EQ(s.u.hi(2), 32);
  EXPECT_EQ(s.benchmarks.hi(2), 38);
  // Unlike the first array above, which has two boxes here, this one follows the box count of the
  // run.
  EXPECT_EQ(s.quota.hi(0), 1);  // sized by n_box
  EXPECT_EQ(s.quota.hi(1), 100);
  EXPECT_EQ(s.fmax.hi(2), 31);
}

TEST(FixedMembers, ExistFromTheStart) {
  Statistics s;
  EXPECT_EQ(s.sr.hi(0), 200);
  EXPECT_EQ(s.sr.hi(1), 2);
  EXPECT_EQ(s.signal.hi(1), 100);
  EXPECT_EQ(s.plusage(2), 0.0);
  Cntrl c;
  EXPECT_EQ(c.class_code(1), "SSBIO");
  EXPECT_EQ(c.class_code(8), "Fcurr");
  EXPECT_EQ(c.maturity.hi(1), 100);
  EXPECT_EQ(c.growth.lo(1), 0);
  EXPECT_EQ(c.q_file.name.size(), 50u);
  // Unlike the members above, this one has no memory until it is created.
  EXPECT_FALSE(c.bad.exists());
}

#if !defined(NDEBUG) || defined(HAKE_BOUNDS_CHECK)
TEST(OffsetArrayGuards, IndexOutsideItsDimensionIsCaught) {
  OffsetArray<double, 2> a(Extent{0, 3}, Extent{-2, 2});
  a(0, -2) = 1.0;
  a(3, 2) = 2.0;
  // Four by five elements. The two marked cells are the first and last in either storage order, so
  // the test does not fix which index runs fastest.
  EXPECT_EQ(a.size(), 20u);
  EXPECT_EQ(a.data()[0], 1.0);
  EXPECT_EQ(a.data()[19], 2.0);
  EXPECT_THROW(a(4, 0), std::out_of_range);
  EXPECT_THROW(a(0, -3), std::out_of_range);
  OffsetArray<int, 1> never;
  EXPECT_THROW(never(1), std::out_of_range);
}
#endif

TEST(OffsetArrayGuards, SizeBeyondTheAddressRangeIsAFatalStop) {
  OffsetArray<double, 3> a;
  // The product is 2^90 elements. In 64-bit arithmetic it would wrap to 0 and the request would
  // look small, so the size has to be checked before memory is asked for.
  EXPECT_THROW(a.create(Extent{1, 1 << 30}, Extent{1, 1 << 30}, Extent{1, 1 << 30}), Fatal);
}

#if defined(__SANITIZE_ADDRESS__)
#define HAKE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test is nested because a preprocessor without it could not parse the call on the
// same line as the defined check.
#define HAKE_ASAN 1
#endif
#endif

TEST(OffsetArrayGuards, MemoryThatCannotBeObtainedIsAFatalStop) {
#ifdef HAKE_ASAN
  GTEST_SKIP() << "AddressSanitizer stops on oversized requests before they can fail";
#else
  OffsetArray<double, 3> a;
  // This is 2^48 elements or 2^51 bytes: the size still fits 64 bits, so the stop must come from
  // the failed request and not from the overflow check.
  EXPECT_THROW(a.create(Extent{1, 1 << 20}, Extent{1, 1 << 20}, Extent{1, 1 << 8}), Fatal);
  EXPECT_FALSE(a.exists());
#endif
}

}  // namespace
}  // namespace hake
