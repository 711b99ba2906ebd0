// Sets (or removes) an environment variable for the length of a scope, for
// tests of code that reads settings from the environment at the start of an
// operation.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace lumeno::testing {

// Sets `name` to `value` (nullopt removes it) and restores the earlier state
// when the scope ends.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace lumeno::testing
