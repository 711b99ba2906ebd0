// What every test program does around its tests, as each program's main
// does around its window: the network library is set up on the main thread
// before the first test (its set-up is not safe beside other threads, and
// a worker of a test may make the first request), and the workers the
// library module keeps for the process (the uploads of closed books, the
// note changes waiting for a held file) are ended after the last test,
// before the process's exit runs the static destructors and the exit
// handlers of the libraries those workers use.
//
// The test program may link neither library, or load the library module
// from the program folder: both are found by name, and only when present.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace lumeno::testing {
namespace {

// The function `name` of the library `soname` when the process has it:
// linked, or loaded already (never loaded here).
void* loadedFunction(const char* soname, const char* name) {
  if (void* linked = dlsym(RTLD_DEFAULT, name)) return linked;
  void* library = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
  if (!library) return nullptr;
  void* found = dlsym(library, name);
  dlclose(library);  // the reference the look-up took; the library stays
  return found;
}

class ProgramWorkers : public ::testing::EmptyTestEventListener {
 public:
  void OnTestProgramStart(const ::testing::UnitTest&) override {
    if (auto* setUp = reinterpret_cast<void (*)()>(loadedFunction("libWebbit.so", "QuvoWebbit_setUp"))) setUp();
  }
  void OnTestProgramEnd(const ::testing::UnitTest&) override {
    // No wait for the store: what a test left unsent stays in its library.
    if (auto* end = reinterpret_cast<void (*)(int32_t)>(loadedFunction("libShelvane.so", "Shelvane_endCloseUploads")))
      end(0);
  }
};

[[maybe_unused]] const bool installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ProgramWorkers);
  return true;
}();

}  // namespace
}  // namespace lumeno::testing
