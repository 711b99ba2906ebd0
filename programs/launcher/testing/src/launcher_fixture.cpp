// The launcher tests' program folder (see launcher_fixture.h).
#include "launcher/testing/launcher_fixture.h"

#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/paths.h"

namespace lumeno::launcher::testing {

namespace fs = std::filesystem;

namespace {

const fs::path kStubFolder = LAUNCHER_STUB_FOLDER;
const char* const kTargets[] = {"Lumeno", "Fetchery", "Sonaro", "VantiroShelf"};

}  // namespace

LauncherFolder::LauncherFolder() : folder(scratch.path() / "program") {
  fs::create_directories(folder);
  // Saved before setenv, which may invalidate the pointer getenv returned. A variable set to empty
  // text is saved too.
  if (const char* old = std::getenv("LUMENO_PROGRAM_FOLDER")) savedProgramFolder = old;
  setenv("LUMENO_PROGRAM_FOLDER", folder.c_str(), 1);
  fs::create_directories(settingsFile().parent_path());
}

LauncherFolder::~LauncherFolder() {
  // A variable that was unset before is removed again, since set-but-empty is a different state.
  if (savedProgramFolder) {
    setenv("LUMENO_PROGRAM_FOLDER", savedProgramFolder->c_str(), 1);
  } else {
    unsetenv("LUMENO_PROGRAM_FOLDER");
  }
}

std::u16string LauncherFolder::folderText() const { return fromNativePath(folder); }

void LauncherFolder::addStubPreparo() {
  fs::copy_file(kStubFolder / "libPreparo.so", folder / "libPreparo.so", fs::copy_options::overwrite_existing);
}

void LauncherFolder::addStubParvoUpdate() {
  fs::copy_file(kStubFolder / "libParvoUpdate.so", folder / "libParvoUpdate.so", fs::copy_options::overwrite_existing);
}

// The build's libraries find their peers beside them ($ORIGIN), which a
// link resolves to the build's program folder.
void LauncherFolder::addRealUpdateLibraries() {
  // The variable now names this fixture's own folder, so the build's folder has to come from the
  // saved value.
  const fs::path build = savedProgramFolder ? fs::path(*savedProgramFolder) : fs::path(LUMENO_BUILD_PROGRAMS);
  for (const fs::directory_entry& entry : fs::directory_iterator(build)) {
    const std::string name = entry.path().filename().string();
    // create_symlink throws when the name is taken, so a stub library of the same name must not be
    // there yet.
    if (name.starts_with("lib") && name.ends_with(".so")) fs::create_symlink(entry.path(), folder / name);
  }
}

void LauncherFolder::writeScenario(const std::vector<std::string>& lines) {
  std::ofstream file(folder / "stub-update.ini");
  file << "[stub]\n";
  for (const std::string& line : lines) file << line << "\n";
}

std::vector<int> LauncherFolder::stubInstalled() const {
  std::vector<int> indexes;
  std::ifstream file(folder / "stub-installed.txt");
  // Stops at the first text that is no number; a file that was never written gives an empty list.
  for (int index = 0; file >> index;) indexes.push_back(index);
  return indexes;
}

void LauncherFolder::addFakeTargets() {
  // Without an overwrite option copy_file throws on an existing file, so this runs once per
  // folder.
  for (const char* name : kTargets) fs::copy_file(kStubFolder / "launcher_fake_target", folder / name);
}

std::optional<StartedProgram> LauncherFolder::started(const std::string& name, std::chrono::milliseconds wait) const {
  const fs::path record = folder / ("started-" + name + ".txt");
  if (!lumeno::testing::waitForState([&] { return fs::exists(record); },
                                     [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }, wait))
    return std::nullopt;
  std::ifstream file(record);
  StartedProgram program;
  std::getline(file, program.workingFolder);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  // The last line is the instance state and those between are arguments: "/p", "/open:x",
  // "instance free" give folder /p, one argument and instanceFree true.
  if (!lines.empty()) {
    program.instanceFree = lines.back() == "instance free";
    lines.pop_back();
  }
  program.arguments = lines;
  return program;
}

std::vector<std::string> LauncherFolder::startedNames() const {
  std::vector<std::string> names;
  // Names come in the order of kTargets, not in the order of starting, and nothing is waited for.
  for (const char* name : kTargets)
    if (fs::exists(folder / ("started-" + std::string(name) + ".txt"))) names.push_back(name);
  return names;
}

fs::path LauncherFolder::settingsFile() const { return home.path() / ".local/share/Lumeno/setinfo.ini"; }

}  // namespace lumeno::launcher::testing
