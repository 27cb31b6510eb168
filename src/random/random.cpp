// The program's single random stream, reproduced exactly so that a seed gives the same deviates
// (and so the same results) on every build.
#include "random/random.hpp"

#include <cmath>
#include <cstdint>

#include "support/exact_log.hpp"
#include "support/fatal.hpp"

namespace hake {

namespace {

constexpr int kM1 = 259200, kIA1 = 7141, kIC1 = 54773;
constexpr int kM2 = 134456, kIA2 = 8121, kIC2 = 28411;
constexpr int kM3 = 243000, kIA3 = 4561, kIC3 = 51349;
// Deliberately not 1/M1 and 1/M2: the stream depends on these rounded values.
constexpr double kRM1 = 3.8580247e-6;
constexpr double kRM2 = 7.4373773e-6;

// C++ % truncates toward zero, as the generator requires (negative seeds give negative
// remainders). Every product plus increment stays inside 32 bits for remainders in range.
inline int step1(int x) { return (kIA1 * x + kIC1) % kM1; }
inline int step2(int x) { return (kIA2 * x + kIC2) % kM2; }
inline int step3(int x) { return (kIA3 * x + kIC3) % kM3; }

inline double table_value(int ix1, int ix2) {
  return (static_cast<double>(ix1) + static_cast<double>(ix2) * kRM2) * kRM1;
}

}  // namespace

double ran1(RunContext& ctx, int& seed) {
  RandomState& g = ctx.rng;
  if (seed < 0 || !g.initialised) {
    g.initialised = true;
    // Widened only for this difference, so that extreme seeds cannot overflow; for every seed
    // where 32 bits suffice the remainder is the same.
    g.ix1 = static_cast<int>((static_cast<std::int64_t>(kIC1) - seed) % kM1);
    g.ix1 = step1(g.ix1);
    g.ix2 = g.ix1 % kM2;
    g.ix1 = step1(g.ix1);
    g.ix3 = g.ix1 % kM3;
    for (int j = 1; j <= 97; ++j) {
      g.ix1 = step1(g.ix1);
      g.ix2 = step2(g.ix2);
      g.r[static_cast<std::size_t>(j)] = table_value(g.ix1, g.ix2);
    }
    seed = 1;
  }
  g.ix1 = step1(g.ix1);
  g.ix2 = step2(g.ix2);
  g.ix3 = step3(g.ix3);
  const int j = 1 + (97 * g.ix3) / kM3;
  if (j < 1 || j > 97) throw Fatal({"ERROR ENCOUNTERED IN RANDOM NUMBER GENERATOR"});
  double& slot = g.r[static_cast<std::size_t>(j)];
  const double out = slot;
  slot = table_value(g.ix1, g.ix2);
  return out;
}

double rnorm(RunContext& ctx, int& seed) {
  RandomState& g = ctx.rng;
  if (g.have_stored) {
    g.have_stored = false;
    return g.stored;
  }
  double a, b, s;
  do {
    a = 2.0 * ran1(ctx, seed) - 1.0;
    b = 2.0 * ran1(ctx, seed) - 1.0;
    s = a * a + b * b;
    // s == 0 would give log(0)/0; it is rejected like a point outside the circle.
  } while (s >= 1.0 || s == 0.0);
  const double fac = std::sqrt(-2.0 * exact_log(s) / s);
  g.stored = a * fac;
  g.have_stored = true;
  return b * fac;
}

void getrandom(RunContext& ctx, OffsetArray<double, 3>& u, OffsetArray<double, 3>& rand, int runs,
               int years, int& seed) {
  for (int i = 1; i <= runs; ++i) {
    for (int j = 1; j <= years; ++j) {
      u(i, 1, j) = rnorm(ctx, seed);
      rand(i, 1, j) = ran1(ctx, seed);
      u(i, 2, j) = rnorm(ctx, seed);
      rand(i, 2, j) = ran1(ctx, seed);
    }
  }
}

}  // namespace hake
