// Bracket, then narrow. Every scenario of a program run shares the random deviates and the
// benchmarks, so the criterion is a step function of the trial value and a few program runs
// with several values each settle it.
#include "search/search.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "support/fatal.hpp"

namespace hake::search {

namespace {

// Counted in whole runs, so that 1 of 20 is exactly 5%.
constexpr double kCountSlack = 1e-9;

bool risk_passes(int hits, int used, double prob) {
  return static_cast<double>(hits) <= prob * static_cast<double>(used) + kCountSlack;
}
bool rebuild_passes(int above, int used, double prob) {
  return static_cast<double>(above) + kCountSlack >= prob * static_cast<double>(used);
}

// Rounds v to few significant digits when the rounded value still lies strictly inside
// (lo, hi): trial values that read well, without losing the bracket.
double tidy(double v, double lo, double hi, double precision) {
  if (!(v > 0.0) || !std::isfinite(v)) return v;
  // 17 significant digits tell every double apart; more would not fit the buffer.
  const int digits = std::min(17, static_cast<int>(std::ceil(-std::log10(precision))) + 2);
  // Through decimal text, so that the value is the double of its short form (96.07, not
  // 96.07000000000001).
  char buf[64];
  const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits).ptr;
  double r = v;
  std::from_chars(buf, end, r);
  return (r > lo && r < hi) ? r : v;
}

std::string fixed(double v, int digits) {
  if (std::isnan(v)) return "NA";
  std::ostringstream s;
  s << std::fixed << std::setprecision(digits) << v;
  return s.str();
}

}  // namespace

std::string value_text(double v) {
  if (v == kCapOnly) return "F cap only";
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string measure_text(const Criterion& c) {
  switch (c.kind) {
    case Criterion::Kind::Risk: return "P(SSB < Blim)";
    case Criterion::Kind::Rebuild: return "P(SSB >= Bpa)";
    case Criterion::Kind::PStar: return "P(Fbar > FMSY)";
  }
  return "";
}

Judgement judge(const Criterion& c, const std::vector<YearCount>& counts) {
  Judgement j;
  j.pass = true;
  bool first = true;
  const bool rebuild = c.kind == Criterion::Kind::Rebuild;
  for (const YearCount& y : counts) {
    if (y.year < c.first || y.year > c.last) continue;
    const report::Probability& p = y.p;
    if (!p.defined())
      throw Fatal({"ERROR: no bootstrap run has " +
                   std::string(c.kind == Criterion::Kind::PStar ? "an Fbar" : "a spawning stock") +
                   " to count: the criterion is counted over the bootstrap runs"});
    const double v = rebuild ? 1.0 - p.value() : p.value();
    const bool pass = rebuild ? rebuild_passes(p.used - p.hits, p.used, c.prob) : risk_passes(p.hits, p.used, c.prob);
    // Where it binds: the worst year, the first one on a tie.
    const bool worse = rebuild ? v < j.value : v > j.value;
    if (first || worse) {
      j.value = v;
      j.year = y.year;
      j.runs = p.used;
    }
    first = false;
    if (!pass) j.pass = false;
  }
  if (first) throw Fatal({"ERROR: no projection year to judge"});
  return j;
}

Judgement judge(const Criterion& c, const std::vector<report::RiskRow>& rows, int scenario) {
  std::vector<YearCount> counts;
  for (const report::RiskRow& r : rows)
    if (r.scenario == scenario)
      counts.push_back({r.year, c.kind == Criterion::Kind::Risk ? r.below_blim : r.below_bpa});
  return judge(c, counts);
}

std::vector<YearCount> fbar_counts(const report::ClassTable& fbart, int scenario, int first, int last,
                                   double fmsy) {
  std::vector<YearCount> counts;
  for (int y = first; y <= last; ++y) {
    YearCount c;
    c.year = y;
    for (int k = 1; k < fbart.runs; ++k) {
      const double f = fbart.value(scenario, k, y - 1);
      if (std::isnan(f)) continue;
      ++c.p.used;
      if (f > fmsy) ++c.p.hits;
    }
    counts.push_back(c);
  }
  return counts;
}

bool settled(double lo, double hi, double scale, double precision) {
  if (hi == kCapOnly) return false;
  if (lo > 0.0) return hi - lo <= precision * lo;
  // Zero passes and a tiny value fails: the answer is zero for practical purposes.
  return hi <= precision * scale / 100.0;
}

std::vector<double> next_values(double lo, double hi, int count, double scale, double precision) {
  std::vector<double> v;
  const double k = static_cast<double>(count);
  for (int j = 0; j < count; ++j) {
    const double i = static_cast<double>(j);
    double x;
    if (hi == kCapOnly)
      x = lo > 0.0 ? lo * std::pow(4.0, i + 1.0) : scale * std::pow(4.0, i - std::floor(k / 2.0));
    else if (lo == 0.0)
      x = hi * std::pow(4.0, -(i + 1.0));
    else if (hi / lo >= 2.0)
      x = lo * std::pow(hi / lo, (i + 1.0) / (k + 1.0));
    else
      x = lo + (hi - lo) * (i + 1.0) / (k + 1.0);
    x = tidy(x, lo, hi, precision);
    if (x > lo && x < hi && (v.empty() || x > v.back())) v.push_back(x);
  }
  return v;
}

SearchResult run_search(const SearchSettings& settings, const Criterion& criterion,
                        const RunTrials& run_trials, std::ostream& progress,
                        const std::function<std::string(int)>& calendar) {
  SearchResult res;
  const bool catches = settings.vary == Vary::Catch;
  const std::string noun = catches ? "catch" : "F";
  const std::string what = measure_text(criterion);
  const double top = catches ? kCapOnly : settings.f_max;

  std::vector<double> values{0.0, top};
  if (!catches)
    for (int i = 1; i + 2 <= settings.per_run; ++i) values.push_back(settings.f_max * std::pow(0.5, i));
  std::sort(values.begin(), values.end());

  // The size of a typical value, for the rule that stops at zero: a catch is scaled by the
  // median catch of the cap trial; an F by 1 per year, not by --f-max, so that the answer does
  // not depend on how high the search starts.
  double lo = 0.0, hi = top, scale = 1.0;
  while (true) {
    const int run = ++res.program_runs;
    if (run > settings.max_runs)
      throw Fatal({"ERROR: the search did not settle in " + std::to_string(settings.max_runs) +
                   " program runs (bracket " + value_text(lo) + " to " + value_text(hi) + ")"},
                  2);
    const auto start = std::chrono::steady_clock::now();
    const std::vector<TrialResult> results = run_trials(values, run);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    progress << "program run " << run << ": " << values.size() << " trial" << (values.size() == 1 ? "" : "s")
             << " in " << fixed(took.count(), 2) << " s" << std::endl;
    for (std::size_t i = 0; i < values.size(); ++i) {
      Trial t{values[i], run, results.at(i)};
      res.trials.push_back(t);
      progress << "  " << noun << " " << std::setw(12) << value_text(t.value) << "  " << what << " "
               << fixed(t.result.judged.value, 4) << " in " << calendar(t.result.judged.year) << "  "
               << (t.result.judged.pass ? "passes" : "fails") << std::endl;
    }
    if (run == 1) {
      const Trial& zero = res.trials.front();
      const Trial& cap = res.trials.back();
      if (catches && std::isfinite(cap.result.yield) && cap.result.yield > 0.0) scale = cap.result.yield;
      if (!zero.result.judged.pass) {
        res.outcome = Outcome::NotAttainable;
        res.found = zero;
        return res;
      }
      if (cap.result.judged.pass) {
        res.outcome = Outcome::NeverBinds;
        res.found = cap;
        return res;
      }
    }
    // The bracket: the smallest value that fails, and the largest that passes below it.
    const Trial* fail = nullptr;
    for (const Trial& t : res.trials)
      if (!t.result.judged.pass && (fail == nullptr || t.value < fail->value)) fail = &t;
    const Trial* pass = nullptr;
    for (const Trial& t : res.trials) {
      if (!t.result.judged.pass) continue;
      if (t.value > fail->value) {
        res.monotone = false;
        continue;
      }
      if (pass == nullptr || t.value > pass->value) pass = &t;
    }
    lo = pass->value;
    hi = fail->value;
    progress << "  bracket: " << noun << " " << value_text(lo) << " passes, " << value_text(hi) << " fails"
             << std::endl;
    if (settled(lo, hi, scale, settings.precision)) {
      res.outcome = Outcome::Found;
      res.found = *pass;
      res.next = *fail;
      return res;
    }
    values = next_values(lo, hi, settings.per_run, scale, settings.precision);
    if (values.empty()) {  // no double left between the two: the answer at full precision
      res.outcome = Outcome::Found;
      res.found = *pass;
      res.next = *fail;
      return res;
    }
  }
}

}  // namespace hake::search
