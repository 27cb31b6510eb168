// A correctly rounded natural logarithm of our own, so that every machine and every compiler
// prints the same digits. x = 2^e m, and a short c from a 128-entry table makes m c - 1 = r
// exact and small (|r| < 2^-7); log x = e ln 2 - log c + log1p(r). A double-double evaluation
// decides the rounding in all but about one case in 1,500; those go to a
// triple-double evaluation whose error (below 2^-130) is far under the distance of any double's
// logarithm from a rounding boundary. No fused multiply-add anywhere: exact products come from
// splitting, so a processor without FMA gives the same bits at the same speed.
#pragma once

namespace hake {

// log(x) rounded to nearest; log(1) = +0, log(+-0) = -inf, log(+inf) = +inf, NaN for negative
// arguments and NaN.
double exact_log(double x);

namespace log_detail {

extern const double kTable[128][4];  // c, then -log c as three doubles
extern const double kLn2[4];         // ln 2: 42 bits, then three doubles
extern const double kSeries[18][3];  // (-1)^(k+1) / k as three doubles

// A positive finite x as 2^e m with m c_i = 1 + r exactly.
struct Reduced {
  double r;
  int i;
  int e;
};
Reduced reduce(double x);

// log x (x from reduce) as hi + lo: the fast evaluation. Its error stays below 2^-65 of the
// result by analysis (below 2^-67.6 on 10^8 arguments); the rounding test allows 2^-64.
constexpr double kPairMargin = 0x1p-64;
struct Pair {
  double hi, lo;
};
Pair log_pair(const Reduced& red);

// A value as the unevaluated sum h + m + l of non-overlapping doubles.
struct Triple {
  double h, m, l;
};
// log x (x from reduce) within 2^-130 of its magnitude.
Triple log_triple(const Reduced& red);
// h + m + l rounded to the nearest double, for |l| far below the half unit of h + m.
double rounded(const Triple& v);

}  // namespace log_detail

}  // namespace hake
