// Speed of the per-recruit objective and of one run's reference points, the hot path of a
// projection with many bootstrap runs (run on demand; not a test).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "../tests/benchmarks/pr_fixture.hpp"
#include "benchmarks/getyr.hpp"
#include "benchmarks/per_recruit.hpp"

namespace {

using hake::testing::PrRun;

enum Case { kOneBox = 0, kTwoBoxes = 1, kSexes = 2 };
constexpr int kAges = 15;

// 15 ages (1..15); weights from growth curves (argument 1) or observed (argument 0); the
// two-box case mixes by diffusion.
std::unique_ptr<PrRun> make_run(int which, bool curves) {
  std::unique_ptr<PrRun> run;
  if (which == kOneBox) run = std::make_unique<PrRun>(1, 1, kAges, 0);
  if (which == kTwoBoxes) run = std::make_unique<PrRun>(2, 1, kAges, kAges);
  if (which == kSexes) run = std::make_unique<PrRun>(2, 1, kAges, kAges, 3);
  hake::Cntrl& c = run->ctx.cntrl;
  const int boxes = c.n_box;
  for (int b = 1; b <= boxes; ++b) {
    hake::testing::shape_one_box(*run, b);
    for (int a = 1; a <= run->last(); ++a) run->ctx.stats.t(b, a) = which == kTwoBoxes ? 0.1 : 0.0;
    for (int g = 0; g <= 1; ++g) {
      hake::Growth& gr = c.growth(b, g);
      gr.type = 1;
      gr.p = {0, 90.0 + 5.0 * b, 0.25, -0.4, 1.0, 1e-5, 3.0, g == 0 ? 0.0 : 6.0};
    }
    run->ctx.stats.sr(hake::SrRow::kAlpha, b) = 1000.0;
    run->ctx.stats.sr(hake::SrRow::kBeta, b) = 1.5;
  }
  c.weight_type = curves ? 0 : 2;
  c.yr_box = which == kOneBox ? 1 : 0;
  c.sr_type(1) = c.sr_type(2) = 1;
  return run;
}

int multipliers(const PrRun& run) { return run.ctx.cntrl.sr_box > 0 ? 1 : run.ctx.cntrl.n_box; }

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
  hake::prepare_per_recruit(run->ctx, run->ctx.pr);
  double x[2] = {0.3, 0.4};
  for (auto _ : state) {
    x[0] = x[0] < 1.0 ? x[0] + 1e-4 : 0.3;
    benchmark::DoNotOptimize(
        hake::evaluate_per_recruit(run->ctx, run->ctx.pr, x, nx, hake::PrObjective::kYieldPerRecruit, run->ctx.pr.equilibrium)
            .objective);
  }
  state.counters["evals/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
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
BENCHMARK(BM_Getyr)->Apply(cases)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
