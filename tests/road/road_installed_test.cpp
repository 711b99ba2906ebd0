// The shelf alone, run from a program folder the way an installed system
// runs it (tools/road --program-folder --shelf-only, what
// scripts/check-package runs against the unpacked Debian package): no
// program-folder setting, so the shelf finds its libraries, skins and
// peers beside itself.  Against the store simulator it merges the member's
// list, logs in with the remembered account and shows the library.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "platform/known_folders.h"
#include "road/road_scenario.h"
#include "testing/scratch.h"

namespace lumeno::road {
namespace {

namespace fs = std::filesystem;

TEST(RoadShelfOnly, TheShelfOfAnInstalledFolderLogsInAndShowsTheLibrary) {
  testing::ScratchFolder shots;
  RoadOptions options;
  options.installed = programFolder();
  options.shelfOnly = true;
  options.shots = shots.path();
  options.report = [](const std::string& line) { std::cout << "[road] " << line << std::endl; };
  const RoadResult result = RunRoad(options);
  EXPECT_TRUE(result.passed);
  std::vector<std::string> names;
  for (const RoadStepResult& step : result.steps) {
    names.push_back(step.name);
    EXPECT_TRUE(step.passed) << step.name << ": " << step.failure;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"shelf", "log-in"}));
  ASSERT_FALSE(result.steps.empty());
  ASSERT_FALSE(result.steps.back().shots.empty());
  const fs::path library = result.steps.back().shots.back();
  EXPECT_TRUE(library.filename().string().ends_with("shelf-library.png")) << library;
  EXPECT_GT(fs::file_size(library), 0u);
}

}  // namespace
}  // namespace lumeno::road
