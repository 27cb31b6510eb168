// The start-up check behind the kernels' run-time choice of instruction set.
#include "support/cpu_features.hpp"

#if defined(__x86_64__) && defined(__has_include)
#if __has_include(<sys/platform/x86.h>)
// The C library's header is written for C; Clang's C++ knows no _Bool.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#define HAKE_LIBC_CPU_FEATURES 1
#endif
#endif

namespace hake {

namespace {

bool detect() {
#if defined(HAKE_LIBC_CPU_FEATURES)
  return CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(FMA);
#elif defined(__x86_64__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
  return false;
#endif
}

}  // namespace

bool has_avx2_fma() {
  static const bool usable = detect();  // a property of the machine, fixed for the process
  return usable;
}

}  // namespace hake
