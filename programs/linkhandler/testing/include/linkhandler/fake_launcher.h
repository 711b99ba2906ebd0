// A stand-in launcher for tests: a script named like the launcher that
// writes each argument it gets on a line of "argv.txt" beside itself
// (through a rename, so the file is never seen half written), in a folder
// that stands as the program folder and so also holds the build's network
// library, which the handler loads there with its first request.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testing/scratch.h"
#include "testing/state_wait.h"

namespace lumeno::testing {

inline void writeFakeLauncher(const std::filesystem::path& folder) {
  const std::filesystem::path script = folder / "OrvikLoader";
  writeFile(script,
            "#!/bin/sh\n"
            "here=$(dirname \"$0\")\n"
            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$here/argv.tmp\"\n"
            "mv \"$here/argv.tmp\" \"$here/argv.txt\"\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  const std::filesystem::path network = std::filesystem::path(LUMENO_BUILD_PROGRAMS) / "libLumenoCurl.so";
  if (!std::filesystem::exists(folder / network.filename()))
    std::filesystem::create_symlink(network, folder / network.filename());
}

// The arguments the launcher in `folder` was started with, waiting until it
// has run (the program is started, never waited for); none when it never
// runs.
inline std::vector<std::string> fakeLauncherArguments(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / "argv.txt";
  if (!lumeno::testing::waitForState([&] { return std::filesystem::exists(file); },
                                     [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }))
    return {};
  std::vector<std::string> lines;
  const std::string text = readFile(file);
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace lumeno::testing
