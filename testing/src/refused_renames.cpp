// The `rename` that refuses the renames a test asks it to; see
// testing/refused_renames.h.
#include "testing/refused_renames.h"

#include <dlfcn.h>
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Puts a rename in front of the C library's that refuses source paths with a chosen ending and
// passes the others on. Ending and error sit in one shared Refusal, filled from the environment at
// first use and replaced by lumenoRefuseRenames.
struct Refusal {
  std::string suffix;
  int error = 0;
};

Refusal& refusal() {
  static Refusal set = [] {
    Refusal fromEnvironment;
    const char* value = std::getenv(lumeno::testing::kRefusedRenamesVariable);
    // The last colon splits the value, so ".json:28" refuses sources ending in ".json" with error
    // 28.
    const char* colon = value ? std::strrchr(value, ':') : nullptr;
    if (colon) {
      fromEnvironment.suffix.assign(value, colon);
      fromEnvironment.error = std::atoi(colon + 1);
    }
    return fromEnvironment;
  }();
  return set;
}

bool refused(const char* source) {
  const std::string& suffix = refusal().suffix;
  const size_t length = std::strlen(source);
  return !suffix.empty() && length >= suffix.size() &&
         std::memcmp(source + length - suffix.size(), suffix.data(), suffix.size()) == 0;
}

}  // namespace

// An empty suffix turns refusals off.
extern "C" __attribute__((visibility("default"))) void lumenoRefuseRenames(const char* suffix, int error) {
  refusal() = {suffix, error};
}

extern "C" __attribute__((visibility("default"))) int rename(const char* source, const char* target) noexcept {
  using Rename = int (*)(const char*, const char*);
  // RTLD_NEXT finds the definition after this one; calling rename by name would recurse.
  static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
  if (source && refused(source)) {
    // Error 0 kills the process before the rename happens.
    if (refusal().error == 0) raise(SIGKILL);
    errno = refusal().error;
    return -1;
  }
  return real(source, target);
}
