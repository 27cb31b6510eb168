// Catch-limit solver: flagging, start values, the joint objective and the solve per box.
#include "projection/catch_limits.hpp"

#include <algorithm>
#include <cmath>

namespace hake {

namespace {
constexpr double kBig = 1e32;
constexpr int kMaxRestarts = 100;
}  // namespace

CatchLimitWork::CatchLimitWork(const Cntrl& c)
    : a0(c.age(1, 1)),
      x(static_cast<std::size_t>(gmax(c) + 1), 0.0),
      simplex(std::max(gmax(c), 1)) {
  // Ages age(1,1)..Amax for both boxes: no fixed age limit.
  stride = static_cast<std::size_t>(std::max(amax(c) - a0 + 1, 1));
  z.assign(2 * stride, 0.0);
  s.assign(2 * stride, 0.0);
  navail.assign(stride, 0.0);
}

double objective_f(RunContext& ctx, CatchLimitWork& wk, const double* x, int n) {
  for (int i = 0; i < n; ++i)
    if (x[i] <= 0.0) return kBig;
  const Cntrl& c = ctx.cntrl;
  const Statistics& st = ctx.stats;
  const int a = c.box(5);
  const int Y = c.year(5);
  const int o = a == 1 ? 2 : 1;
  const bool sex = c.sr_box > 0;
  const int a1 = c.age(1, a), a2 = c.age(2, a);
  const int o1 = c.age(1, o), o2 = c.age(2, o);
  const int a0 = wk.a0;
  double* za = wk.z.data();
  double* zo = wk.z.data() + wk.stride;
  double* sa = wk.s.data();
  double* so = wk.s.data() + wk.stride;
  double* na = wk.navail.data();

  for (int age = a1; age <= a2; ++age) {
    na[age - a0] = st.n(o, age, Y) * st.t(o, age) + (1.0 - st.t(a, age)) * st.n(a, age, Y);
    za[age - a0] = 0.0;
  }
  if (sex)
    for (int age = o1; age <= o2; ++age) zo[age - a0] = 0.0;

  int j = 0;
  for (int l = 1; l <= c.n_gears(a); ++l) {
    const double F = st.signal(a, l) == 1 ? x[j++] : st.f_apical(a, l, Y);
    for (int age = a1; age <= a2; ++age) za[age - a0] += F * st.selectivity(a, l, age);
    if (sex)
      for (int age = o1; age <= o2; ++age) zo[age - a0] += F * st.selectivity(o, l, age);
  }
  for (int age = a1; age <= a2; ++age) {
    za[age - a0] += st.m(a, age);
    sa[age - a0] = std::exp(-za[age - a0]);
  }
  if (sex)
    for (int age = o1; age <= o2; ++age) {
      zo[age - a0] += st.m(o, age);
      so[age - a0] = std::exp(-zo[age - a0]);
    }

  double f = 0.0;
  j = 0;
  for (int l = 1; l <= c.n_gears(a); ++l) {
    if (st.signal(a, l) != 1) continue;
    const double F = x[j++];
    double yhat = 0.0;
    for (int age = a1; age <= a2; ++age) {
      const int i = age - a0;
      yhat += F * na[i] * st.selectivity(a, l, age) * st.discard_mod(a, l, age) * (1.0 - sa[i]) /
              za[i] * st.w(a, l, age, Y);
    }
    if (sex)
      for (int age = o1; age <= o2; ++age) {
        const int i = age - a0;
        yhat += F * st.n(o, age, Y) * st.selectivity(o, l, age) * st.discard_mod(o, l, age) *
                (1.0 - so[i]) / zo[i] * st.w(o, l, age, Y);
      }
    const double d = yhat - st.tac(a, l, Y);
    f += d * d;
  }
  return f;
}

void flag_catch_limits(RunContext& ctx, int y) {
  const Cntrl& c = ctx.cntrl;
  Statistics& st = ctx.stats;
  const int p = y - c.year(2);
  st.sumsignal.fill(0);
  st.signal.fill(0);
  const bool sex = c.sr_box > 0;
  for (int b = 1; b <= c.n_box; ++b) {
    for (int g = 1; g <= c.n_gears(b); ++g) {
      st.tac(b, g, y) = 1000.0 * st.quota(b, g, p);
      bool flag = false;
      if (sex) {
        if (b == 2) {
          // The second sex is held to the first sex's limit through the combined yield.
          st.tac(2, g, y) = st.tac(1, g, y);
        } else {
          flag = st.yld(1, g, y) + st.yld(2, g, y) > st.tac(1, g, y);
        }
      } else {
        flag = st.yld(b, g, y) > st.tac(b, g, y);  // NaN compares false: not flagged
      }
      if (flag) st.signal(b, g) = 1;
      st.sumsignal(b) += st.signal(b, g);
    }
  }
}

double catch_limit_start(double tac, double fbiomass_prev, double biomass_prev) {
  double v = 0.0;
  if (fbiomass_prev > 1.0) {
    v = tac / fbiomass_prev / 1000.0;
  } else if (tac > 0.0) {
    v = tac / biomass_prev / 1000.0;
  }
  // A negative limit would start (and, every trial scoring alike, end) at a negative F; like a
  // limit of zero it closes the fishery instead.
  if (tac < 0.0) v = 0.0;
  if (v > 2.0 || std::isnan(v)) v = 2.0;
  return v;
}

void apply_catch_limits(RunContext& ctx, int y, CatchLimitWork& wk) {
  Cntrl& c = ctx.cntrl;
  Statistics& st = ctx.stats;
  flag_catch_limits(ctx, y);
  for (int b = 1; b <= c.n_box; ++b) {
    if (st.sumsignal(b) <= 0) continue;
    c.year(5) = y;
    c.box(5) = b;
    int n = 0;
    for (int g = 1; g <= c.n_gears(b); ++g)
      if (st.signal(b, g) == 1)
        wk.x[static_cast<std::size_t>(n++)] =
            catch_limit_start(st.tac(b, g, y), st.fbiomass(b, y - 1), st.biomass(b, y - 1));
    auto func = [&ctx, &wk](const double* xx, int nn) { return objective_f(ctx, wk, xx, nn); };
    estimate(ctx, func, wk.x.data(), n, wk.simplex, kMaxRestarts);
    int j = 0;
    for (int g = 1; g <= c.n_gears(b); ++g)
      if (st.signal(b, g) == 1) st.f_apical(b, g, y) = wk.x[static_cast<std::size_t>(j++)];
  }
}

}  // namespace hake
