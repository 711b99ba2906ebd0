// The web engine's start check: as root only with its sandbox switched off
// by either of the engine's own switches; as anyone else always.
#include "ui/web_engine_start.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

namespace lumeno::ui {
namespace {

TEST(WebEngineStart, AsRootOnlyWithTheSandboxSwitchedOff) {
  struct Case {
    const char* disableSandbox;  // null: unset
    const char* chromiumFlags;   // null: unset
    bool startsAsRoot;
  } cases[] = {
      {nullptr, nullptr, false},
      {"1", nullptr, true},
      {"", nullptr, true},
      {nullptr, "--disable-gpu --no-sandbox", true},
      {nullptr, "--disable-gpu", false},
  };
  for (const Case& c : cases) {
    c.disableSandbox ? setenv("QTWEBENGINE_DISABLE_SANDBOX", c.disableSandbox, 1)
                     : unsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    c.chromiumFlags ? setenv("QTWEBENGINE_CHROMIUM_FLAGS", c.chromiumFlags, 1) : unsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    EXPECT_EQ(WebEngineCanStart(), geteuid() != 0 || c.startsAsRoot)
        << (c.disableSandbox ? c.disableSandbox : "(unset)") << " / " << (c.chromiumFlags ? c.chromiumFlags : "(unset)");
  }
  unsetenv("QTWEBENGINE_DISABLE_SANDBOX");
  unsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
}

}  // namespace
}  // namespace lumeno::ui
