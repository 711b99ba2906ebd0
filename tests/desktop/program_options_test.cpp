// Every program answers --help and --version on its standard output and
// ends with 0 without opening a window: run where no display exists and Qt
// is told to use X, any window (any QApplication) would end the run in a
// failure instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/known_folders.h"
#include "platform/process.h"
#include "testing/scoped_environment.h"

namespace lumeno {
namespace {

TEST(ProgramOptions, EveryProgramAnswersHelpAndVersionWithoutAWindow) {
  testing::ScopedEnvironment noDisplay("DISPLAY", std::nullopt);
  testing::ScopedEnvironment noWayland("WAYLAND_DISPLAY", std::nullopt);
  testing::ScopedEnvironment xOnly("QT_QPA_PLATFORM", "xcb");
  for (const char* program :
       {"Lumeno", "VantiroShelf", "Sonaro", "Fetchery", "OrvikLoader", "VantiroShelfProtocolHandler"}) {
    const std::string path = (programFolder() / program).string();
    const std::optional<std::string> help = runToolForOutput(path, {"--help"});
    ASSERT_TRUE(help) << program << " --help failed";
    EXPECT_EQ(help->rfind(std::string(program) + " - ", 0), 0u) << *help;
    EXPECT_NE(help->find("--version"), std::string::npos) << *help;
    const std::optional<std::string> version = runToolForOutput(path, {"--version"});
    ASSERT_TRUE(version) << program << " --version failed";
    EXPECT_EQ(*version, std::string(program) + " " + LUMENO_VERSION_TEXT + "\n");
  }
}

}  // namespace
}  // namespace lumeno
