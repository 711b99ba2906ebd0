// A launcher program folder for the tests: a temporary folder named as the
// program folder (LUMENO_PROGRAM_FOLDER) under a temporary HOME, holding
// the chosen update libraries (the stand-ins, or links to the real ones)
// and the fake target programs, with readers of what the fakes recorded.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testing/scratch.h"
#include "testing/state_wait.h"

namespace lumeno::launcher::testing {

// What a fake target recorded: its working folder and its arguments.
struct StartedProgram {
  std::string workingFolder;
  std::vector<std::string> arguments;
  bool instanceFree = false;
};

class LauncherFolder {
 public:
  LauncherFolder();
  ~LauncherFolder();

  const std::filesystem::path& path() const { return folder; }
  std::u16string folderText() const;

  // Copies the stand-in libraries in (none, Preparo only, or both).
  void addStubPreparo();
  void addStubParvoUpdate();
  // Links the real update libraries of the build in, with their peers.
  void addRealUpdateLibraries();
  // The stand-ins' scenario (the lines of stub-update.ini's [stub] section).
  void writeScenario(const std::vector<std::string>& lines);
  // Indexes the stand-in installed, in order.
  std::vector<int> stubInstalled() const;

  // Copies the fake target programs in under the four program names.
  void addFakeTargets();
  // The record of program `name` (e.g. "Lumeno"), waiting up to `wait`
  // for it to appear; nothing when it never started.
  std::optional<StartedProgram> started(const std::string& name,
                                        std::chrono::milliseconds wait = lumeno::testing::kStateWaitLimit) const;
  // The names of the fake programs that have recorded a start by now.
  std::vector<std::string> startedNames() const;

  // The settings file of the temporary HOME.
  std::filesystem::path settingsFile() const;

 private:
  lumeno::testing::TemporaryHome home;
  lumeno::testing::ScratchFolder scratch;
  std::filesystem::path folder;
  std::optional<std::string> savedProgramFolder;
};

}  // namespace lumeno::launcher::testing
