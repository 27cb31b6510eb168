// Which optional x86-64 instructions the numeric kernels may use: checked once, at first use.
#pragma once

namespace hake {

// True when the processor has AVX2 and FMA and the C library reports them usable. The C
// library's own choice is followed, so masking the features for it (GLIBC_TUNABLES) sends the
// kernels down their portable path as well.
bool has_avx2_fma();

}  // namespace hake
