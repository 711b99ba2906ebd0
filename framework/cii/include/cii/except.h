// Exceptions of the framework libraries.
//
// An exception is a named constant (`Except_T`); raising one throws an
// `Except_Raised` C++ exception that carries it and the raising place.  The
// design these libraries were written for saved processor state in per-thread
// frames (push, pop, leave) and jumped back to them; here the C++ unwinder
// is the frame stack, and the finally-parts are destructors, so temporaries
// are freed on every path without jumping over them.
#pragma once

#include <utility>

#include "platform/export.h"
#include "platform/export_boundary.h"

struct Except_T {
  const char* reason;
};

// The one C++ type thrown.  Exported so that its type identity is shared by
// every library that throws it and every caller that catches it.
struct LUMENO_EXPORT Except_Raised {
  const Except_T* exception;
  const char* file;
  int line;
};

// Throws Except_Raised for `exception` raised at `file` and `line`.
[[noreturn]] void Except_raise(const Except_T* exception, const char* file, int line);

#define RAISE(e) Except_raise(&(e), __FILE__, __LINE__)

// Runs `body` and returns its result, or `failure` when it throws anything
// at all: the guard of every export that must not let an exception out.
template <class Result, class Body>
Result Except_shield(Result failure, Body body) noexcept {
  return lumeno::guarded(failure, std::move(body));
}

// As Except_shield, but a raised Except_T passes on to the caller: the guard
// of the few exports documented to raise.
template <class Result, class Body>
Result Except_shieldButRaised(Result failure, Body body) {
  try {
    return body();
  } catch (const Except_Raised&) {
    throw;
  } catch (...) {
    return failure;
  }
}
