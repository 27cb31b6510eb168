// Speed of the per-recruit objective and of one run's reference points, the hot path of a
// projection with many bootstrap runs (run on demand; not a test).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>

#include "benchmarks/getyr.hpp"
#include "benchmarks/per_recruit.hpp"
#include "state/context.hpp"
#include "state/statistics.hpp"

namespace {

enum Case { kOneBox = 0, kTwoBoxes = 1, kSexes = 2 };
constexpr int kAges = 15;

// The run measured: its own settings and arrays, built here so the measurements do not depend
// on the test fixtures.
struct BenchRun {
  std::istringstream in;
  std::ostringstream out;
  hake::Console con{in, out};
  hake::RunContext ctx{con};

  int last() const { return hake::amax(ctx.cntrl) + 1; }
};

// 15 ages (1..15) with a dome of yield per recruit: selectivity rising with age, weights growing,
// maturity from age 3, M = 0.25; weights from growth curves (argument 1) or observed (argument
// 0); the two-box case mixes by diffusion, the sexes case shares box 1's relation.
std::unique_ptr<BenchRun> make_run(int which, bool curves) {
  auto run = std::make_unique<BenchRun>();
  hake::Cntrl& c = run->ctx.cntrl;
  hake::Statistics& st = run->ctx.stats;
  const int boxes = which == kOneBox ? 1 : 2;
  const int sr_box = which == kSexes ? 3 : 0;
  c.n_box = boxes;
  c.model_type = 1;
  c.sr_box = sr_box;
  c.sex_fraction(1) = c.sex_fraction(2) = sr_box > 0 ? 0.5 : 1.0;
  c.n_loops = 3;
  c.n_gears(1) = c.n_gears(2) = 1;
  c.year(1) = 1;
  c.year(2) = 5;
  c.year(3) = 8;
  c.year(4) = 2000;
  c.age(1, 1) = c.age(1, 2) = 1;
  c.age(2, 1) = kAges;
  c.age(2, 2) = boxes == 2 ? kAges : 0;
  c.pr_type = 1;
  c.seed = -1234;
  hake::allocation(c, st);
  hake::create_project_arrays(c, st);
  for (int b = 1; b <= 2; ++b)
    for (int a = 1; a <= run->last(); ++a) {
      const bool shaped = b <= boxes;
      const double sel = shaped ? 1.0 / (1.0 + std::exp(-1.5 * (a - 3.0))) : 1.0;
      const double weight = shaped ? 0.02 * std::pow(std::min(a, c.age(2, b)) + 0.5, 2.6) : 1.0;
      st.selectivity(b, 0, a) = sel;
      st.discard_mod(b, 0, a) = 1.0;
      st.m(b, a) = shaped ? 0.25 : 0.2;
      for (int g = 0; g <= 1; ++g) st.w(b, g, a, c.year(2)) = weight;
      c.maturity(b, a) = !shaped ? 1.0 : a < 3 ? 0.0 : (a == 3 ? 0.5 : 1.0);
      st.t(b, a) = which == kTwoBoxes && shaped ? 0.1 : 0.0;
    }
  for (int b = 1; b <= 2; ++b) {
    st.sr(hake::SrRow::kAlpha, b) = 1000.0;
    st.sr(hake::SrRow::kBeta, b) = b <= boxes ? 1.5 : 100.0;
  }
  for (int b = 1; b <= boxes; ++b)
    for (int g = 0; g <= 1; ++g) {
      hake::Growth& gr = c.growth(b, g);
      gr.type = 1;
      gr.p = {0, 90.0 + 5.0 * b, 0.25, -0.4, 1.0, 1e-5, 3.0, g == 0 ? 0.0 : 6.0};
    }
  c.weight_type = curves ? 0 : 2;
  c.yr_box = which == kOneBox ? 1 : 0;
  c.sr_type(1) = c.sr_type(2) = 1;
  return run;
}

int multipliers(const BenchRun& run) { return run.ctx.cntrl.sr_box > 0 ? 1 : run.ctx.cntrl.n_box; }

void BM_ObjectiveYr(benchmark::State& state) {
  auto run = make_run(static_cast<int>(state.range(0)), state.range(1) != 0);
  const int nx = multipliers(*run);
  double x[2] = {0.3, 0.4};
  for (auto _ : state) {
    x[0] = x[0] < 1.0 ? x[0] + 1e-4 : 0.3;
    benchmark::DoNotOptimize(hake::objective_yr(run->ctx, x, nx, hake::PrObjective::kYieldPerRecruit).objective);
  }
  state.counters["evals/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The evaluation the benchmark searches make: the run's per-age table prepared once.
void BM_PreparedEvaluation(benchmark::State& state) {
  auto run = make_run(static_cast<int>(state.range(0)), state.range(1) != 0);
  const int nx = multipliers(*run);
  hake::PerRecruitWork work;
  hake::prepare_per_recruit(run->ctx, work);
  double x[2] = {0.3, 0.4};
  for (auto _ : state) {
    x[0] = x[0] < 1.0 ? x[0] + 1e-4 : 0.3;
    benchmark::DoNotOptimize(hake::evaluate_per_recruit(run->ctx, work, x, nx, hake::PrObjective::kYieldPerRecruit, run->ctx.bench.equilibrium).objective);
  }
  state.counters["evals/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Four prepared evaluations in one call, as the walks in one multiplier make them (evals/s counts
// single evaluations); two boxes with a multiplier each have no such call.
void BM_FourAtATime(benchmark::State& state) {
  auto run = make_run(static_cast<int>(state.range(0)), state.range(1) != 0);
  if (multipliers(*run) != 1) {
    state.SkipWithError("one multiplier only");
    return;
  }
  hake::PerRecruitWork work;
  hake::prepare_per_recruit(run->ctx, work);
  double F[4] = {0.3, 0.3001, 0.3002, 0.3003};
  hake::PerRecruitResult out[4];
  for (auto _ : state) {
    for (double& f : F) f = f < 1.0 ? f + 4e-4 : 0.3;
    hake::evaluate_per_recruit4(run->ctx, work, F, hake::PrObjective::kYieldPerRecruit, run->ctx.bench.equilibrium, out);
    benchmark::DoNotOptimize(out[3].objective);
  }
  state.counters["evals/s"] = benchmark::Counter(4.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Getyr(benchmark::State& state) {
  auto run = make_run(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    hake::getyr(run->ctx, 2);  // run 2: no progress lines
    benchmark::DoNotOptimize(run->ctx.stats.benchmarks(2, 1, 1));
  }
  state.SetLabel(state.range(0) == kOneBox ? "one box" : state.range(0) == kTwoBoxes ? "two boxes" : "sexes");
}

void cases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"case", "curves"});
  for (int which : {kOneBox, kTwoBoxes, kSexes})
    for (int curves : {0, 1}) b->Args({which, curves});
}

BENCHMARK(BM_ObjectiveYr)->Apply(cases);
BENCHMARK(BM_PreparedEvaluation)->Apply(cases);
BENCHMARK(BM_FourAtATime)->Apply(cases);
BENCHMARK(BM_Getyr)->Apply(cases)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
