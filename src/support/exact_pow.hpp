// pow of our own, with the same bits on every machine and from every compiler: exp of y log x,
// both from exact_log's and exact_exp's reductions carried in double-double, so that the only
// large error is the last rounding. Not correctly rounded, but within a few hundredths of an
// ulp of it for normal results (tools/pow_check.cpp measures it); subnormal ones round twice.
// Where the processor has FMA instructions exp's multiply-adds use them, elsewhere an exact
// emulation: the same bits.
#pragma once

namespace hake {

// x^y, with the special cases of the C library's pow (pow(x, 0) = 1, pow(1, y) = 1, zeros,
// infinities, negative x with integer y, NaN for negative x and other y).
double exact_pow(double x, double y);

}  // namespace hake
