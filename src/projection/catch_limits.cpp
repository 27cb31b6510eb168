// Catch-limit solver: flagging, start values, the joint objective and the solve per box.
#include "projection/catch_limits.hpp"

#include <algorithm>
#include <cmath>

#include "support/cpu_features.hpp"
#include "support/exact_exp.hpp"
#include "support/exact_exp_avx2.hpp"

namespace hake {

namespace {
constexpr double kBig = 1e32;
constexpr int kMaxRestarts = 100;
}  // namespace

CatchLimitWork::CatchLimitWork(const Cntrl& c)
    : x(static_cast<std::size_t>(gmax(c) + 1), 0.0), simplex(std::max(gmax(c), 1)) {
  // Ages age(1,1)..Amax for both boxes: no fixed age limit. Rows end on a whole block of four
  // ages; the ages past the last are never summed (natural mortality 1 there keeps exp in range).
  const auto ages = static_cast<std::size_t>(std::max(amax(c) - c.age(1, 1) + 1, 1));
  stride = (ages + 3) / 4 * 4;
  z.assign(2 * stride, 0.0);
  s.assign(2 * stride, 0.0);
  const std::size_t G = static_cast<std::size_t>(gmax(c) + 1);
  f_all.assign(G, 0.0);
  yhat.assign(G, 0.0);
  avx2 = has_avx2_fma();
  view.stride = stride;
  for (auto* v : {&view.navail, &view.n_o_own}) v->assign(stride, 0.0);
  for (auto* v : {&view.m_a, &view.m_o}) v->assign(stride, 1.0);
  for (auto* v : {&view.sel_a, &view.sel_o, &view.dm_a, &view.dm_o, &view.w_a, &view.w_o})
    v->assign(G * stride, 0.0);
  view.f_fixed.assign(G, 0.0);
  simplex.reuse_known_values = true;  // the objective reads the view only and keeps nothing
  view.tac.assign(G, 0.0);
  view.limited.assign(G, 0);
}

namespace {

// Copies ages first..first+count-1 of arr(lead..., age[, y]) into dst.
template <class A, class... I>
void copy_ages(double* dst, int count, const A& arr, int first, I... lead) {
  for (int i = 0; i < count; ++i) dst[i] = arr(lead..., first + i);
}
template <class A, class... I>
void copy_ages_y(double* dst, int count, const A& arr, int first, int y, I... lead) {
  for (int i = 0; i < count; ++i) dst[i] = arr(lead..., first + i, y);
}

}  // namespace

void prepare_catch_solve(RunContext& ctx, CatchLimitWork& wk, int b, int y) {
  const Cntrl& c = ctx.cntrl;
  const Statistics& st = ctx.stats;
  CatchSolveView& v = wk.view;
  const int a = b, Y = y, o = a == 1 ? 2 : 1;
  const int a1 = c.age(1, a), o1 = c.age(1, o);
  v.a = a;
  v.o = o;
  v.sex = c.sr_box > 0;
  v.na = c.age(2, a) - a1 + 1;
  v.no = v.sex ? c.age(2, o) - o1 + 1 : 0;
  v.n_gears = c.n_gears(a);
  // The other box's fish present at box a's ages, by the intermixing of the yield computation.
  for (int i = 0; i < v.na; ++i)
    v.navail[static_cast<std::size_t>(i)] =
        st.n(o, a1 + i, Y) * st.t(o, a1 + i) + (1.0 - st.t(a, a1 + i)) * st.n(a, a1 + i, Y);
  copy_ages(v.m_a.data(), v.na, st.m, a1, a);
  for (int l = 1; l <= v.n_gears; ++l) {
    const auto L = static_cast<std::size_t>(l);
    v.limited[L] = st.signal(a, l) == 1;
    v.f_fixed[L] = st.f_apical(a, l, Y);
    v.tac[L] = st.tac(a, l, Y);
    const std::size_t r = (L - 1) * v.stride;
    copy_ages(v.sel_a.data() + r, v.na, st.selectivity, a1, a, l);
    copy_ages(v.dm_a.data() + r, v.na, st.discard_mod, a1, a, l);
    copy_ages_y(v.w_a.data() + r, v.na, st.w, a1, Y, a, l);
    if (v.sex) {
      copy_ages(v.sel_o.data() + r, v.no, st.selectivity, o1, o, l);
      copy_ages(v.dm_o.data() + r, v.no, st.discard_mod, o1, o, l);
      copy_ages_y(v.w_o.data() + r, v.no, st.w, o1, Y, o, l);
    }
  }
  if (v.sex) {
    copy_ages(v.m_o.data(), v.no, st.m, o1, o);
    copy_ages_y(v.n_o_own.data(), v.no, st.n, o1, Y, o);
  }
}

namespace {

// One age at a time.
double objective_portable(CatchLimitWork& wk, const double* x) {
  const CatchSolveView& v = wk.view;
  double* za = wk.z.data();
  double* zo = wk.z.data() + wk.stride;
  double* sa = wk.s.data();
  double* so = wk.s.data() + wk.stride;
  const double* nav = v.navail.data();
  const double* m_a = v.m_a.data();
  const double* m_o = v.m_o.data();
  const double* n_o = v.n_o_own.data();

  for (int i = 0; i < v.na; ++i) za[i] = 0.0;
  for (int i = 0; i < v.no; ++i) zo[i] = 0.0;

  // Total mortality: every fleet of the box, limited (F from x) or not, without discards.
  int j = 0;
  for (int l = 1; l <= v.n_gears; ++l) {
    const auto L = static_cast<std::size_t>(l);
    const double F = v.limited[L] ? x[j++] : v.f_fixed[L];
    const double* sel = v.row(v.sel_a, l);
    for (int i = 0; i < v.na; ++i) za[i] += F * sel[i];
    const double* sel_o = v.row(v.sel_o, l);
    for (int i = 0; i < v.no; ++i) zo[i] += F * sel_o[i];
  }
  for (int i = 0; i < v.na; ++i) {
    za[i] += m_a[i];
    sa[i] = exp_detail::exp_inline(-za[i]);
  }
  for (int i = 0; i < v.no; ++i) {
    zo[i] += m_o[i];
    so[i] = exp_detail::exp_inline(-zo[i]);
  }

  double f = 0.0;
  j = 0;
  for (int l = 1; l <= v.n_gears; ++l) {
    const auto L = static_cast<std::size_t>(l);
    if (!v.limited[L]) continue;
    const double F = x[j++];
    const double *sel = v.row(v.sel_a, l), *dm = v.row(v.dm_a, l), *w = v.row(v.w_a, l);
    double yhat = 0.0;
    for (int i = 0; i < v.na; ++i)
      yhat += F * nav[i] * sel[i] * dm[i] * (1.0 - sa[i]) / za[i] * w[i];
    // Sex-specific: the other sex's catch by the same fleet counts against the same limit.
    const double *sel_o = v.row(v.sel_o, l), *dm_o = v.row(v.dm_o, l), *w_o = v.row(v.w_o, l);
    for (int i = 0; i < v.no; ++i)
      yhat += F * n_o[i] * sel_o[i] * dm_o[i] * (1.0 - so[i]) / zo[i] * w_o[i];
    const double d = yhat - v.tac[L];
    f += d * d;
  }
  return f;
}

#if defined(__x86_64__)
// Four ages at a time, each step the same operation as in objective_portable, so each lane has
// its bits; every limited fleet's yield still adds its terms age by age in age order. Z and
// exp(-Z) stay in registers: nothing is stored to be read back at once.
[[gnu::target("avx2,fma")]] void add_yields4(const CatchSolveView& v, const double* F, double* yhat,
                                             int na, const double* nav, const double* m,
                                             const std::vector<double>& sel,
                                             const std::vector<double>& dm,
                                             const std::vector<double>& w) {
  const __m256d sign = _mm256_set1_pd(-0.0);
  const __m256d one = _mm256_set1_pd(1.0);
  for (int i = 0; i < na; i += 4) {
    __m256d z = _mm256_setzero_pd();
    for (int l = 1; l <= v.n_gears; ++l)
      z = _mm256_add_pd(z, _mm256_mul_pd(_mm256_set1_pd(F[l]), _mm256_loadu_pd(v.row(sel, l) + i)));
    z = _mm256_add_pd(z, _mm256_loadu_pd(m + i));
    const __m256d survivors = _mm256_sub_pd(one, exp_detail::exp4(_mm256_xor_pd(z, sign)));
    const __m256d n4 = _mm256_loadu_pd(nav + i);
    const int count = std::min(4, na - i);
    int j = 0;
    for (int l = 1; l <= v.n_gears; ++l) {
      if (!v.limited[static_cast<std::size_t>(l)]) continue;
      __m256d t = _mm256_mul_pd(_mm256_set1_pd(F[l]), n4);
      t = _mm256_mul_pd(t, _mm256_loadu_pd(v.row(sel, l) + i));
      t = _mm256_mul_pd(t, _mm256_loadu_pd(v.row(dm, l) + i));
      t = _mm256_mul_pd(t, survivors);
      t = _mm256_div_pd(t, z);
      t = _mm256_mul_pd(t, _mm256_loadu_pd(v.row(w, l) + i));
      // Added lane by lane in age order, taken from the register rather than through memory.
      const __m128d lo = _mm256_castpd256_pd128(t);
      const __m128d hi = _mm256_extractf128_pd(t, 1);
      __m128d sum = _mm_add_sd(_mm_load_sd(yhat + j), lo);
      if (count > 1) sum = _mm_add_sd(sum, _mm_unpackhi_pd(lo, lo));
      if (count > 2) sum = _mm_add_sd(sum, hi);
      if (count > 3) sum = _mm_add_sd(sum, _mm_unpackhi_pd(hi, hi));
      _mm_store_sd(yhat + j++, sum);
    }
  }
}

// One box and one fleet, the fleet limited (most solves): the steps of add_yields4 for that case
// with the yield kept in a register from block to block instead of going through memory.
[[gnu::target("avx2,fma")]] double objective_one_fleet(const CatchSolveView& v, double x) {
  const __m256d sign = _mm256_set1_pd(-0.0);
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d F = _mm256_set1_pd(x);
  const double* sel = v.sel_a.data();
  const double* dm = v.dm_a.data();
  const double* w = v.w_a.data();
  const double* nav = v.navail.data();
  const double* m = v.m_a.data();
  __m128d yhat = _mm_setzero_pd();
  for (int i = 0; i < v.na; i += 4) {
    __m256d z = _mm256_add_pd(_mm256_setzero_pd(), _mm256_mul_pd(F, _mm256_loadu_pd(sel + i)));
    z = _mm256_add_pd(z, _mm256_loadu_pd(m + i));
    const __m256d survivors = _mm256_sub_pd(one, exp_detail::exp4(_mm256_xor_pd(z, sign)));
    __m256d t = _mm256_mul_pd(F, _mm256_loadu_pd(nav + i));
    t = _mm256_mul_pd(t, _mm256_loadu_pd(sel + i));
    t = _mm256_mul_pd(t, _mm256_loadu_pd(dm + i));
    t = _mm256_mul_pd(t, survivors);
    t = _mm256_div_pd(t, z);
    t = _mm256_mul_pd(t, _mm256_loadu_pd(w + i));
    const __m128d lo = _mm256_castpd256_pd128(t);
    const __m128d hi = _mm256_extractf128_pd(t, 1);
    const int count = v.na - i;
    yhat = _mm_add_sd(yhat, lo);
    if (count > 1) yhat = _mm_add_sd(yhat, _mm_unpackhi_pd(lo, lo));
    if (count > 2) yhat = _mm_add_sd(yhat, hi);
    if (count > 3) yhat = _mm_add_sd(yhat, _mm_unpackhi_pd(hi, hi));
  }
  const double d = _mm_cvtsd_f64(yhat) - v.tac[1];
  double f = 0.0;
  f += d * d;
  return f;
}

[[gnu::target("avx2,fma")]] double objective_avx2(CatchLimitWork& wk, const double* x, int n) {
  const CatchSolveView& v = wk.view;
  if (v.n_gears == 1 && v.no == 0 && v.limited[1]) return objective_one_fleet(v, x[0]);
  double* F = wk.f_all.data();
  int j = 0;
  for (int l = 1; l <= v.n_gears; ++l) {
    const auto L = static_cast<std::size_t>(l);
    F[l] = v.limited[L] ? x[j++] : v.f_fixed[L];
  }
  double* yhat = wk.yhat.data();
  for (int i = 0; i < n; ++i) yhat[i] = 0.0;
  add_yields4(v, F, yhat, v.na, v.navail.data(), v.m_a.data(), v.sel_a, v.dm_a, v.w_a);
  // Sex-specific: the other sex's catch by the same fleet counts against the same limit.
  if (v.no > 0) add_yields4(v, F, yhat, v.no, v.n_o_own.data(), v.m_o.data(), v.sel_o, v.dm_o, v.w_o);
  double f = 0.0;
  j = 0;
  for (int l = 1; l <= v.n_gears; ++l) {
    const auto L = static_cast<std::size_t>(l);
    if (!v.limited[L]) continue;
    const double d = yhat[j++] - v.tac[L];
    f += d * d;
  }
  return f;
}
#endif

}  // namespace

double objective_f_prepared(CatchLimitWork& wk, const double* x, int n) {
  for (int i = 0; i < n; ++i)
    if (x[i] <= 0.0) return kBig;
#if defined(__x86_64__)
  if (wk.avx2) return objective_avx2(wk, x, n);
#endif
  return objective_portable(wk, x);
}

double objective_f(RunContext& ctx, CatchLimitWork& wk, int b, int y, const double* x, int n) {
  prepare_catch_solve(ctx, wk, b, y);
  return objective_f_prepared(wk, x, n);
}

void flag_catch_limits(RunContext& ctx, int y) {
  const Cntrl& c = ctx.cntrl;
  Statistics& st = ctx.stats;
  const int p = y - c.year(YearSlot::kLastData);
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
    c.year(YearSlot::kWork) = y;
    c.box(5) = b;
    int n = 0;
    for (int g = 1; g <= c.n_gears(b); ++g)
      if (st.signal(b, g) == 1)
        wk.x[static_cast<std::size_t>(n++)] =
            catch_limit_start(st.tac(b, g, y), st.fbiomass(b, y - 1), st.biomass(b, y - 1));
    prepare_catch_solve(ctx, wk, b, y);
    auto func = [&wk](const double* xx, int nn) { return objective_f_prepared(wk, xx, nn); };
    estimate(ctx, func, wk.x.data(), n, wk.simplex, kMaxRestarts);
    int j = 0;
    for (int g = 1; g <= c.n_gears(b); ++g)
      if (st.signal(b, g) == 1) st.f_apical(b, g, y) = wk.x[static_cast<std::size_t>(j++)];
  }
}

}  // namespace hake
