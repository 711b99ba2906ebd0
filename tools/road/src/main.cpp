// road [--shots FOLDER] [--home FOLDER] [--program-folder FOLDER] [--shelf-only | --on-display]
// road --desktop [--home FOLDER] [--program-folder FOLDER]
//
// Runs the whole road across the six programs against the store simulator,
// offscreen (road_scenario.h), printing each step's time; with --shots it
// writes each step's window there as PNG files.  The exit status is 0 when
// every step passed.  With --desktop it sets up the same simulator, home and
// settings and starts the shelf on the user's display instead, ending when
// the shelf ends.  --program-folder runs the programs of an installed
// folder (an unpacked package) instead of the built ones; --shelf-only
// starts only the shelf, which logs in and shows the member's library;
// --on-display drives the desktop walk on DISPLAY (RoadOptions::onDisplay).
#include <cstdio>
#include <iostream>
#include <string_view>

#include "road/road_scenario.h"

int main(int argc, char** argv) {
  lumeno::road::RoadOptions options;
  bool desktop = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--shots" && i + 1 < argc) {
      options.shots = argv[++i];
    } else if (argument == "--desktop") {
      desktop = true;
    } else if (argument == "--home" && i + 1 < argc) {
      options.home = argv[++i];
    } else if (argument == "--program-folder" && i + 1 < argc) {
      options.installed = argv[++i];
    } else if (argument == "--shelf-only") {
      options.shelfOnly = true;
    } else if (argument == "--on-display") {
      options.onDisplay = true;
    } else {
      std::cerr
          << "usage: road [--shots FOLDER] [--home FOLDER] [--program-folder FOLDER] [--shelf-only | --on-display]\n"
             "       road --desktop [--home FOLDER] [--program-folder FOLDER]\n";
      return 2;
    }
  }
  options.report = [](const std::string& line) { std::cout << line << std::endl; };
  if (desktop) return lumeno::road::RunDesktopShelf(options);
  const lumeno::road::RoadResult result = lumeno::road::RunRoad(options);
  long total = 0;
  for (const auto& step : result.steps) total += static_cast<long>(step.time.count());
  std::cout << (result.passed ? "the road passed" : "the road FAILED") << " in " << total << " ms\n";
  if (!options.shots.empty()) std::cout << "screenshots: " << options.shots.string() << "\n";
  return result.passed ? 0 : 1;
}
