// The whole road across the six programs against the store simulator
// (tools/road): a fresh home, the link, the update, the shelf's log-in,
// merge and download, the reader's pages and notes, the audio book, the
// image book with its pages from the store, and the bulk downloader.  Each
// step's time is printed.
#include <gtest/gtest.h>

#include <iostream>

#include "road/road_scenario.h"

namespace lumeno::road {
namespace {

TEST(Road, EveryStepPasses) {
  RoadOptions options;
  options.report = [](const std::string& line) { std::cout << "[road] " << line << std::endl; };
  const RoadResult result = RunRoad(options);
  EXPECT_TRUE(result.passed);
  EXPECT_EQ(result.steps.size(), RoadStepNames().size());
  for (const RoadStepResult& step : result.steps) EXPECT_TRUE(step.passed) << step.name << ": " << step.failure;
}

}  // namespace
}  // namespace lumeno::road
