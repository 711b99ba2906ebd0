// The guard around every export: no C++ exception may leave the library, so
// each export runs its body here and answers its failure value instead.
#pragma once

namespace ilvane {

template <typename Result, typename Body>
Result guarded(Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

template <typename Body>
void guarded(Body&& body) noexcept {
  try {
    body();
  } catch (...) {
  }
}

}  // namespace ilvane
