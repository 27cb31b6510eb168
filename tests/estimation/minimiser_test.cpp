// Tests of the simplex minimiser: the Nelder-Mead moves and ranking, the restart loop and its
// draws from the run's random stream, and the agreement test over the last three restarts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include "estimation/minimiser.hpp"
#include "fixtures/run_context.hpp"
#include "random/random.hpp"

namespace hake {
namespace {

// A bare run whose random stream starts from `seed`.
struct Ctx : testing::TestRun {
  explicit Ctx(int start = -4711) { seed(start); }
};

// Objective recording every point it is asked about.
struct Recorder {
  std::function<double(const double*, int)> f;
  std::vector<std::vector<double>> calls;
  double operator()(const double* x, int n) {
    calls.emplace_back(x, x + n);
    return f(x, n);
  }
};

void load_simplex(SimplexWork& w, const std::vector<std::vector<double>>& vertices,
                  const std::vector<double>& values) {
  const int n = static_cast<int>(vertices[0].size());
  for (std::size_t i = 0; i < vertices.size(); ++i)
    for (int j = 0; j < n; ++j) w.p[i * static_cast<std::size_t>(n) + static_cast<std::size_t>(j)] = vertices[i][static_cast<std::size_t>(j)];
  for (std::size_t i = 0; i < values.size(); ++i) w.y[i] = values[i];
}

double quadratic(const double* x, int) {
  return (x[0] - 1.0) * (x[0] - 1.0) + 2.0 * (x[1] + 0.5) * (x[1] + 0.5) + 3.0;
}
double rosenbrock(const double* x, int) {
  const double a = 1.0 - x[0];
  const double b = x[1] - x[0] * x[0];
  return a * a + 100.0 * b * b;
}

TEST(Amoeba, FindsTheMinimumOfAQuadratic) {
  SimplexWork w(2);
  auto f = quadratic;
  load_simplex(w, {{0, 0}, {0.5, 0}, {0, 0.5}}, {});
  for (int i = 0; i < 3; ++i) w.y[static_cast<std::size_t>(i)] = f(&w.p[static_cast<std::size_t>(2 * i)], 2);
  int iter = -1;
  amoeba(f, w, 2, kSimplexFtol, iter);
  EXPECT_GT(iter, 0);
  EXPECT_LT(iter, kSimplexIterations);
  double lo = w.y[0], hi = w.y[0];
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(w.p[static_cast<std::size_t>(2 * i)], 1.0, 1e-5);
    EXPECT_NEAR(w.p[static_cast<std::size_t>(2 * i + 1)], -0.5, 1e-5);
    lo = std::min(lo, w.y[static_cast<std::size_t>(i)]);
    hi = std::max(hi, w.y[static_cast<std::size_t>(i)]);
  }
  // Stopped by the relative spread of the values, not by the iteration cap.
  EXPECT_LT(2.0 * (hi - lo) / (std::fabs(hi) + std::fabs(lo)), kSimplexFtol);
}

TEST(Amoeba, RosenbrockValleyIsFollowedTowardsTheMinimum) {
  SimplexWork w(2);
  auto f = rosenbrock;
  load_simplex(w, {{-1.2, 1.0}, {-1.0, 1.0}, {-1.2, 1.2}}, {});
  for (int i = 0; i < 3; ++i) w.y[static_cast<std::size_t>(i)] = f(&w.p[static_cast<std::size_t>(2 * i)], 2);
  const double start = w.y[0];
  int iter = -1;
  amoeba(f, w, 2, kSimplexFtol, iter);
  EXPECT_LE(iter, kSimplexIterations);
  double best = 1e300;
  std::size_t ib = 0;
  for (std::size_t i = 0; i < 3; ++i)
    if (w.y[i] < best) best = w.y[i], ib = i;
  EXPECT_LT(best, start * 1e-6);
  EXPECT_NEAR(w.p[2 * ib], 1.0, 1e-3);
  EXPECT_NEAR(w.p[2 * ib + 1], 1.0, 2e-3);
}

TEST(Amoeba, StopsAtOnceOnZeroOrEqualValuesAndAfter500IterationsOnNaN) {
  struct Case {
    double value;
    int iterations;
  } cases[] = {{0.0, 0}, {5.0, 0}, {-2.5, 0}, {std::nan(""), kSimplexIterations}};
  for (const Case& c : cases) {
    SimplexWork w(2);
    const double v = c.value;
    Recorder rec{[v](const double*, int) { return v; }, {}};
    load_simplex(w, {{1, 1}, {2, 1}, {1, 2}}, {v, v, v});
    int iter = -1;
    amoeba(rec, w, 2, kSimplexFtol, iter);
    EXPECT_EQ(iter, c.iterations) << "value " << v;
    if (c.iterations == 0) {
      EXPECT_TRUE(rec.calls.empty());
    }
  }
}

// Values at chosen points, a smooth bowl elsewhere so that every run ends.
double table_or_bowl(const std::map<std::vector<double>, double>& table, const double* x, int n) {
  const auto it = table.find(std::vector<double>(x, x + n));
  if (it != table.end()) return it->second;
  double s = 0.0;
  for (int j = 0; j < n; ++j) s += (x[j] - 7.0) * (x[j] - 7.0);
  return s + 100.0;
}

TEST(Amoeba, MovesFollowTheRankingAndTheAcceptanceRules) {
  struct Case {
    const char* what;
    std::vector<std::vector<double>> vertices;
    std::vector<double> values;
    std::map<std::vector<double>, double> table;
    std::vector<std::vector<double>> expected_calls;  // first calls, in order
  };
  const std::vector<Case> cases = {
      // Reflection -1 beats the best, expansion -2 is worse than the reflection but beats the old
      // best: the expansion is kept, so the next reflection is of vertex 0 about -2, i.e. -4.
      {"expansion kept when it beats the old best", {{0}, {1}}, {1, 2}, {{{-1}, -10}, {{-2}, -5}},
       {{-1}, {-2}, {-4}}},
      // Reflection -1 is worse than the next highest but better than the worst: it replaces the
      // worst first, and the contraction is taken towards it (-0.5, not 0.5).
      {"contraction towards the replaced worst vertex", {{0}, {1}}, {0, 10}, {{{-1}, 5}, {{-0.5}, 1}},
       {{-1}, {-0.5}}},
      // Reflection and contraction both fail: every vertex but the best moves halfway to it.
      {"shrink towards the best", {{0}, {1}}, {0, 10}, {{{-1}, 20}, {{0.5}, 30}},
       {{-1}, {0.5}, {0.5}, {-0.5}}},
      // Two equal highest values: the later one is the worst (the reflection is of (1,0)).
      {"worst of two equal highest is the later", {{0, 0}, {1, 0}, {0, 1}}, {5, 5, 0}, {}, {{-1, 1}}},
      // Two equal lowest values: the first is the best, so the shrink keeps (0,0).
      {"best of two equal lowest is the first", {{0, 0}, {1, 0}, {0, 1}}, {0, 0, 10},
       {{{1, -1}, 20}, {{0.25, 0.5}, 30}}, {{1, -1}, {0.25, 0.5}, {0.5, 0}, {0, 0.5}}},
  };
  for (const Case& c : cases) {
    SimplexWork w(2);
    const auto& table = c.table;
    Recorder rec{[&table](const double* x, int n) { return table_or_bowl(table, x, n); }, {}};
    load_simplex(w, c.vertices, c.values);
    int iter = 0;
    amoeba(rec, w, static_cast<int>(c.vertices[0].size()), kSimplexFtol, iter);
    ASSERT_GE(rec.calls.size(), c.expected_calls.size()) << c.what;
    for (std::size_t k = 0; k < c.expected_calls.size(); ++k)
      EXPECT_EQ(rec.calls[k], c.expected_calls[k]) << c.what << ", call " << k;
    if (c.vertices[0].size() != 1) continue;
    // The one-parameter form takes the same steps to the same simplex.
    SimplexWork w1(1);
    Recorder rec1{[&table](const double* x, int n) { return table_or_bowl(table, x, n); }, {}};
    load_simplex(w1, c.vertices, c.values);
    int iter1 = 0;
    amoeba<1>(rec1, w1, 1, kSimplexFtol, iter1);
    EXPECT_EQ(rec1.calls, rec.calls) << c.what;
    EXPECT_EQ(iter1, iter) << c.what;
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_TRUE(same_bits(w1.p[i], w.p[i])) << c.what << ", vertex " << i;
      EXPECT_TRUE(same_bits(w1.y[i], w.y[i])) << c.what << ", value " << i;
    }
  }
}

TEST(Check, ComparesEveryPairOfTheLastThreeResults) {
  struct Case {
    const char* what;
    std::vector<std::vector<double>> results;  // successive restarts (parameters, value)
    int converged_at_last;
  };
  const std::vector<Case> cases = {
      {"identical results", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, 1},
      {"within half a percent", {{9, 9, 9}, {1, 2, 3}, {1.005, 2.005, 3.005}, {0.996, 2, 3}}, 1},
      {"1.5% apart", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1.015, 2, 3}}, 0},
      {"1.5% apart in the value only", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3.045}}, 0},
      {"oldest row dropped from the window", {{100, 100, 100}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 1},
      {"zero in all three rows", {{0, 1, 1}, {0, 1, 1}, {0, 1, 1}, {0, 1, 1}}, 1},
      {"zero then non-zero fails", {{1, 1, 1}, {0, 1, 1}, {0, 1, 1}, {1e-9, 1, 1}}, 0},
      {"non-zero then zero: divisor skipped", {{1, 1, 1}, {1e-9, 1, 1}, {1e-9, 1, 1}, {0, 1, 1}}, 1},
      {"negative values agree", {{1, 1, -5}, {1, 1, -5}, {1, 1, -5.02}, {1, 1, -5.01}}, 1},
      {"not a number never agrees", {{1, 1, 1}, {1, 1, 1}, {1, 1, NAN}, {1, 1, 1}}, 0},
  };
  for (const Case& c : cases) {
    SimplexWork w(2);
    int converged = -1;
    for (std::size_t k = 1; k <= c.results.size(); ++k) {
      check(w, c.results[k - 1].data(), static_cast<int>(k), converged, 2, kCheckDepth);
      if (k <= 3) {
        EXPECT_EQ(converged, 0) << c.what << ": the first three restarts only fill the rows";
      }
    }
    EXPECT_EQ(converged, c.converged_at_last) << c.what;
  }
}

TEST(Estimate, ParameterStartingAtZeroStaysAtZero) {
  Ctx t;
  SimplexWork w(3);
  Recorder rec{[](const double* x, int) {
                 return (x[0] - 2.0) * (x[0] - 2.0) + (x[1] - 1.0) * (x[1] - 1.0) + (x[2] + 3.0) * (x[2] + 3.0);
               },
               {}};
  double x[4] = {1.0, 0.0, -1.0, 0.0};
  estimate(t.ctx, rec, x, 3, w, kRestartLimit);
  EXPECT_EQ(x[1], 0.0);
  for (const auto& c : rec.calls) ASSERT_EQ(c[1], 0.0);
  EXPECT_NEAR(x[0], 2.0, 1e-4);
  EXPECT_NEAR(x[2], -3.0, 1e-4);
  EXPECT_DOUBLE_EQ(x[3], rec.f(x, 3));
}

TEST(Estimate, QuadraticAndRosenbrockFromTheirUsualStarts) {
  struct Case {
    double (*f)(const double*, int);
    double start[2];
    double answer[2];
    double tol;
  } cases[] = {{quadratic, {0.3, 0.4}, {1.0, -0.5}, 1e-4}, {rosenbrock, {-1.2, 1.0}, {1.0, 1.0}, 1e-3}};
  for (const Case& c : cases) {
    Ctx t;
    SimplexWork w(2);
    double x[3] = {c.start[0], c.start[1], 0.0};
    estimate(t.ctx, c.f, x, 2, w, kRestartLimit);
    EXPECT_NEAR(x[0], c.answer[0], c.tol);
    EXPECT_NEAR(x[1], c.answer[1], c.tol);
    EXPECT_EQ(x[2], c.f(x, 2));
    EXPECT_GE(w.restarts, 4);
    EXPECT_LE(w.restarts, kRestartLimit + 1);
  }
}

TEST(Estimate, ConstantObjectiveConvergesAtRestartFourAndDrawsNDeviatesPerRestart) {
  Ctx t(-99);
  Ctx ref(-99);
  SimplexWork w(2);
  int calls = 0;
  auto constant = [&calls](const double*, int) {
    ++calls;
    return 42.0;
  };
  double x[3] = {0.7, 1.3, 0.0};
  estimate(t.ctx, constant, x, 2, w, kRestartLimit);
  EXPECT_EQ(w.restarts, 4);
  // Per restart: n+1 evaluations of the new simplex, none inside amoeba, n+1 re-evaluations.
  EXPECT_EQ(calls, 4 * 2 * 3);
  EXPECT_EQ(x[2], 42.0);
  // The first vertex is the unperturbed point and wins the ties.
  EXPECT_EQ(x[0], 0.7);
  EXPECT_EQ(x[1], 1.3);
  for (int i = 0; i < 4 * 2; ++i) rnorm(ref.ctx, ref.ctx.cntrl.seed);
  EXPECT_EQ(rnorm(t.ctx, t.ctx.cntrl.seed), rnorm(ref.ctx, ref.ctx.cntrl.seed));
}

TEST(Estimate, FirstPerturbedVertexUsesTheFirstDeviate) {
  Ctx t(-5);
  Ctx ref(-5);
  SimplexWork w(2);
  Recorder rec{[](const double*, int) { return 1.0; }, {}};
  double x[3] = {2.0, 3.0, 0.0};
  estimate(t.ctx, rec, x, 2, w, kRestartLimit);
  const double z1 = rnorm(ref.ctx, ref.ctx.cntrl.seed);
  const double z2 = rnorm(ref.ctx, ref.ctx.cntrl.seed);
  ASSERT_GE(rec.calls.size(), 3u);
  EXPECT_EQ(rec.calls[0], (std::vector<double>{2.0, 3.0}));
  EXPECT_EQ(rec.calls[1], (std::vector<double>{2.0 * exact_exp(0.5 * z1), 3.0}));
  EXPECT_EQ(rec.calls[2], (std::vector<double>{2.0, 3.0 * exact_exp(0.5 * z2)}));
}

// An objective that gives the same value at the same point may have its known values reused:
// the last result's value for the first vertex of the next simplex, and the values the simplex
// keeps for its vertices instead of evaluating them again. Results, restarts and the random
// stream are those of evaluating every time.
TEST(Estimate, ReusingKnownValuesChangesOnlyTheNumberOfCalls) {
  struct Case {
    double (*f)(const double*, int);
    double start[2];
  };
  const Case cases[] = {
      {[](const double*, int) { return 42.0; }, {0.7, 1.3}},
      {[](const double* x, int) { return (x[0] - 1.0) * (x[0] - 1.0) + 3.0 * (x[1] + 2.0) * (x[1] + 2.0); },
       {0.5, -0.5}},
      {[](const double* x, int) { return x[0] <= 0.0 ? 1e32 : std::fabs(std::log(x[0]) - 2.0) + x[1] * x[1]; },
       {2.0, 0.25}},
  };
  for (const Case& c : cases) {
    Ctx plain(-7), reusing(-7);
    SimplexWork wp(2), wr(2);
    wr.reuse_known_values = true;
    int calls_plain = 0, calls_reusing = 0;
    auto fp = [&](const double* x, int n) { ++calls_plain; return c.f(x, n); };
    auto fr = [&](const double* x, int n) { ++calls_reusing; return c.f(x, n); };
    double xp[3] = {c.start[0], c.start[1], 0.0}, xr[3] = {c.start[0], c.start[1], 0.0};
    estimate(plain.ctx, fp, xp, 2, wp, kRestartLimit);
    estimate(reusing.ctx, fr, xr, 2, wr, kRestartLimit);
    for (int j = 0; j < 3; ++j) EXPECT_TRUE(same_bits(xp[j], xr[j])) << j;
    EXPECT_EQ(wp.restarts, wr.restarts);
    // Per restart the n+1 re-evaluations go, and after the first the unperturbed vertex's one.
    EXPECT_EQ(calls_plain - calls_reusing, wp.restarts * 3 + (wp.restarts - 1));
    EXPECT_EQ(rnorm(plain.ctx, plain.ctx.cntrl.seed), rnorm(reusing.ctx, reusing.ctx.cntrl.seed));
  }
}

// Values spread over many orders of magnitude, so no three restarts ever agree.
struct Noise {
  std::uint64_t state = 88172645463325252ull;
  int calls = 0;
  double operator()(const double*, int) {
    ++calls;
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    const double u = static_cast<double>(state >> 11) / 9007199254740992.0;
    return std::exp(40.0 * u - 20.0);
  }
};

TEST(Estimate, NoisyObjectiveRunsEveryRestartAllowed) {
  for (int max_iter : {kRestartLimit, 5, 0}) {
    Ctx t;
    SimplexWork w(2);
    Noise noise;
    double x[3] = {1.0, 1.0, 0.0};
    estimate(t.ctx, noise, x, 2, w, max_iter);
    EXPECT_EQ(w.restarts, max_iter + 1);
  }
}

// A kink at the minimum: the simplex ends on neighbouring doubles whose values stay far apart
// relative to their size, so only the iteration cap ends a run, and the last iterations before
// it change nothing.
template <int M10>
double kink(const double* x, int n) {
  const double m = M10 / 10.0;
  double s = std::fabs(x[0] - m);
  if (n > 1) s += std::fabs(x[1] - 2.0 * m);
  return s;
}

TEST(Estimate, StoppingAtAFixedPointGivesWhatRunningToTheCapGives) {
  struct Case {
    const char* what;
    double (*f)(const double*, int);
    int n;
    std::vector<double> start;
  };
  const std::vector<Case> cases = {{"minimum at (0.3, 0.6)", kink<3>, 2, {1.0, 1.0}},
                                   {"minimum at (1.3, 2.6)", kink<13>, 2, {1.0, 1.0}}};
  for (const Case& c : cases) {
    struct Run {
      std::vector<double> x;
      int restarts, last_iter;
      long calls = 0;
      double next_deviate;
    };
    auto run = [&c](bool stop) {
      Ctx t(-321);
      SimplexWork w(c.n);
      w.stop_at_fixed_point = stop;
      Run r;
      auto counted = [&c, &r](const double* x, int n) {
        ++r.calls;
        return c.f(x, n);
      };
      r.x = c.start;
      r.x.push_back(0.0);
      estimate(t.ctx, counted, r.x.data(), c.n, w, kRestartLimit);
      r.restarts = w.restarts;
      r.last_iter = w.last_iter;
      r.next_deviate = rnorm(t.ctx, t.ctx.cntrl.seed);
      return r;
    };
    const Run fast = run(true), capped = run(false);
    ASSERT_EQ(capped.last_iter, kSimplexIterations) << c.what << ": the case must reach the cap";
    EXPECT_LT(fast.calls, capped.calls) << c.what << ": no fixed point was reached";
    for (std::size_t j = 0; j < fast.x.size(); ++j)
      EXPECT_TRUE(same_bits(fast.x[j], capped.x[j])) << c.what << ", x[" << j << "]";
    EXPECT_EQ(fast.restarts, capped.restarts) << c.what;
    EXPECT_EQ(fast.last_iter, capped.last_iter) << c.what;
    EXPECT_TRUE(same_bits(fast.next_deviate, capped.next_deviate)) << c.what << ": random stream";
  }
}

TEST(Amoeba, FixedPointReportsTheCapAndLeavesTheSimplexAsTheCapDoes) {
  // The best vertex on the kink at 0.3 (odd last bit), the worst on the next double (even): the
  // contraction rounds back onto the worst vertex and the shrink leaves it there.
  const double a = 0.3, b = std::nextafter(a, 1.0);
  std::vector<double> p[2], y[2];
  int iter[2] = {-1, -1};
  long calls[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    SimplexWork w(1);
    w.stop_at_fixed_point = k == 0;
    load_simplex(w, {{a}, {b}}, {kink<3>(&a, 1), kink<3>(&b, 1)});
    auto counted = [&calls, k](const double* x, int n) {
      ++calls[k];
      return kink<3>(x, n);
    };
    amoeba(counted, w, 1, kSimplexFtol, iter[k]);
    p[k] = {w.p[0], w.p[1]};
    y[k] = {w.y[0], w.y[1]};
  }
  EXPECT_EQ(iter[0], kSimplexIterations);
  EXPECT_EQ(iter[1], kSimplexIterations);
  EXPECT_LT(calls[0], calls[1]);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(same_bits(p[0][i], p[1][i])) << "vertex " << i;
    EXPECT_TRUE(same_bits(y[0][i], y[1][i])) << "value " << i;
  }
}

TEST(Estimate, RefusesMoreParametersThanItsWorkArrays) {
  Ctx t;
  SimplexWork w(1);
  auto f = quadratic;
  double x[3] = {0.0, 0.0, 0.0};
  EXPECT_THROW(estimate(t.ctx, f, x, 2, w, kRestartLimit), std::invalid_argument);
  EXPECT_THROW(SimplexWork(100), std::invalid_argument);
}

}  // namespace
}  // namespace hake
