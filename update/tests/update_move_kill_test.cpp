// The product update killed just before each rename it makes (a download
// committed, the set's journal, each move into place): after every kill each
// installed file is whole, and once the next run has started the set is
// wholly old or wholly new, never one program new and another old.
//
// The kill point is exact because this program's own `rename` stands in
// front of the C library's.
#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>

#include "parvoupdate/parvo_update.h"
#include "update_libraries_fixture.h"

namespace {
// Renames left before the process kills itself; 0 never.
long renamesBeforeKill = 0;
}  // namespace

extern "C" __attribute__((visibility("default"))) int rename(const char* from, const char* to) {
  using Rename = int (*)(const char*, const char*);
  static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
  if (renamesBeforeKill > 0 && --renamesBeforeKill == 0) raise(SIGKILL);
  return real(from, to);
}

namespace lumeno::update {
namespace {

// Runs a whole product update in a child killed before its `renames`-th
// rename; true when it was killed, false when it ran to its end.
bool updateKilledAt(const std::u16string& staging, long renames) {
  const pid_t child = fork();
  if (child == 0) {
    renamesBeforeKill = renames;
    ParvoUpdateHandle* handle = ParvoUpdate_new(staging.c_str());
    const int32_t done = handle ? ParvoUpdate_processAll(handle) : 0;
    ParvoUpdate_free(&handle);
    _exit(done == 1 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  return false;
}

TEST_F(UpdateLibraries, AKillAtAnyRenameLeavesTheSetWhollyOldOrWhollyNew) {
  const std::vector<std::string> names{"Lumeno", "libCorvel.so", "libIlvane.so"};
  std::vector<FixtureFile> files;
  for (size_t i = 0; i < names.size(); ++i)
    files.push_back({"product", names[i], kNew, std::string(4096, static_cast<char>('a' + i))});
  serve(files);
  std::map<std::string, std::string> oldBytes, newBytes;
  auto installOld = [&] {
    std::filesystem::remove_all(program);
    std::filesystem::create_directories(program);
    for (size_t i = 0; i < names.size(); ++i) install(names[i], kOld, std::string(2048, static_cast<char>('A' + i)));
  };
  installOld();
  for (const auto& name : names) {
    oldBytes[name] = readFile(program / name);
    newBytes[name] = served("product", name);
  }
  // Which version the set is in: "old", "new", or "mixed".
  auto setState = [&] {
    size_t fresh = 0;
    for (const auto& name : names) {
      const std::string bytes = readFile(program / name);
      EXPECT_TRUE(bytes == oldBytes[name] || bytes == newBytes[name]) << name << " is neither version";
      if (bytes == newBytes[name]) ++fresh;
    }
    return fresh == 0 ? "old" : fresh == names.size() ? "new" : "mixed";
  };

  int killed = 0;
  for (long renames = 1; updateKilledAt(staging(), renames); ++renames) {
    SCOPED_TRACE("killed before rename " + std::to_string(renames));
    ++killed;
    setState();
    // The next run first finishes what the killed one began.
    ParvoUpdateHandle* handle = ParvoUpdate_new(staging().c_str());
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(std::string(setState()), "mixed");
    EXPECT_EQ(ParvoUpdate_processAll(handle), 1);
    ParvoUpdate_free(&handle);
    EXPECT_EQ(std::string(setState()), "new");
    installOld();
    ASSERT_LT(renames, 100);
  }
  // Three downloads, the journal and three moves.
  EXPECT_GE(killed, 7);
  RecordProperty("kill_points", killed);
  std::cout << "kill points tried: " << killed << "\n";
}

}  // namespace
}  // namespace lumeno::update
