#pragma once
// Checks of invariants that no input can break while the code is right, only a mistake in it:
// the depth of a stack a translator worked out, an index a planner wrote. The sanitizer build
// (DRUVEL_CHECK_INVARIANTS) runs them and stops at the first that fails, naming it; other builds
// compile them away, so a hot loop pays nothing for them.
#if defined(DRUVEL_CHECK_INVARIANTS)
#include <cstdio>
#include <cstdlib>

namespace kit {
[[noreturn]] inline void invariant_failed(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant failed: %s\n", file, line, what);
  std::abort();
}
}  // namespace kit

#define DRUVEL_INVARIANT(cond) ((cond) ? void(0) : ::kit::invariant_failed(#cond, __FILE__, __LINE__))
#else
#define DRUVEL_INVARIANT(cond) ((void)0)
#endif
