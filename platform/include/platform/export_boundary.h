// The boundary of a flat C export: no C++ exception may leave a shared
// library (the caller may be C, or built with another runtime), so every
// export runs its body through `guarded` and answers its failure value
// instead.  Libraries add their own null-handle test and lock around it.
#pragma once

#include <utility>

namespace lumeno {

// body() or, when it throws anything, `failure`.
template <typename Result, typename Body>
Result guarded(Result failure, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return failure;
  }
}

// Runs body(); whatever it throws stops there.
template <typename Body>
void guarded(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
  }
}

}  // namespace lumeno
