// The export guard answers the body's result, or the failure value whatever
// the body throws, and never lets an exception out.
#include "platform/export_boundary.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

namespace {

struct Case {
  const char* what;
  std::function<int()> body;
  int expected;
};

// The number and the text do not derive from std::exception, so a guard that caught only that type
// would let them out.
TEST(ExportBoundary, AnswersTheResultOrTheFailureValue) {
  const Case cases[] = {
      {"a result", [] { return 7; }, 7},
      {"a standard exception", []() -> int { throw std::runtime_error("broken"); }, -1},
      {"exhausted memory", []() -> int { throw std::bad_alloc(); }, -1},
      {"a thrown number", []() -> int { throw 42; }, -1},
      {"a thrown text", []() -> int { throw std::string("text"); }, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(lumeno::guarded(-1, c.body), c.expected) << c.what;
}

TEST(ExportBoundary, PointerResultsFailAsNull) {
  // Static, so the lambda can name it without a capture and its address stays valid after the body
  // returns.
  static int value = 3;
  // The result type is spelled out because nullptr alone has the type std::nullptr_t, not int*.
  EXPECT_EQ(lumeno::guarded<int*>(nullptr, [] { return &value; }), &value);
  EXPECT_EQ(lumeno::guarded<int*>(nullptr, []() -> int* { throw std::logic_error("no"); }), nullptr);
}

TEST(ExportBoundary, BodiesWithoutResultRunAndStopWhatTheyThrow) {
  int runs = 0;
  lumeno::guarded([&] { ++runs; });
  // Counts before it throws, so the total of 2 shows that both bodies ran.
  lumeno::guarded([&] {
    ++runs;
    throw std::runtime_error("stopped here");
  });
  EXPECT_EQ(runs, 2);
}

}  // namespace
