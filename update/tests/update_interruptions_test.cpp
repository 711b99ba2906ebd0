// The update under the two interruptions an installed program must survive:
// a manifest changed after it was signed (refused before anything is
// touched), and an update process killed at random points of a run (every
// installed file stays the old or the new version, whole, and the next run
// finishes the update).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include "afterservice/parvo_after_service.h"
#include "parvoupdate/parvo_update.h"
#include "preparo/preparo.h"
#include "update/update_net_client.h"
#include "update_libraries_fixture.h"

namespace lumeno::update {
namespace {

void replaceFirst(std::string& text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

TEST_F(UpdateLibraries, ChangedManifestUnderTheOldSignatureChangesNothing) {
  serve({{"product", "Lumeno", kNew, "new reader"}, {"prepared", "libPreparo.so", kNew, "new preparation"}});
  install("Lumeno", kOld, "old reader");
  const std::string old = readFile(program / "Lumeno");

  // The manifest as the server signed it, and that signature.
  std::string manifest, signature;
  UpdateNetClient client(utf8ToUtf16(simulator->url("/pc/update.xml")));
  ASSERT_TRUE(client.connect());
  ASSERT_TRUE(client.readResponseBytes(manifest, 1 << 20));
  ASSERT_TRUE(client.request(u"/pc/update.xml.sig"));
  ASSERT_TRUE(client.readResponseBytes(signature, 1024));
  // From now on the simulator serves the stored manifest with the stored
  // signature, and signs nothing itself.
  std::filesystem::remove(fixtures / "update" / "signing-key.pem");
  writeFile(fixtures / "update" / "update.xml.sig", signature);
  writeFile(fixtures / "update" / "update.xml", manifest);
  ParvoUpdateHandle* accepted = ParvoUpdate_new(staging().c_str());
  ASSERT_NE(accepted, nullptr);  // as signed, the manifest is trusted
  ParvoUpdate_free(&accepted);
  std::filesystem::remove_all(program / "update");

  struct Case {
    const char* what;
    std::string from, to;
  };
  const Case cases[] = {
      {"another version", "version=\"1.0.0.3\"", "version=\"1.0.0.4\""},
      {"another digest", "md5=\"", "md5=\"0"},
      {"another destination", "<file name=\"Lumeno\"", "<file destName=\"OrvikLoader\" name=\"Lumeno\""},
      {"a byte more", "</parvo>", "</parvo> "},
  };
  for (const auto& c : cases) {
    std::string changed = manifest;
    replaceFirst(changed, c.from, c.to);
    writeFile(fixtures / "update" / "update.xml", changed);
    EXPECT_EQ(ParvoUpdate_new(staging().c_str()), nullptr) << c.what;
    EXPECT_EQ(Preparo_new(staging().c_str()), nullptr) << c.what;
    EXPECT_EQ(ParvoAs_new(staging().c_str()), nullptr) << c.what;
  }
  EXPECT_EQ(readFile(program / "Lumeno"), old);
  EXPECT_FALSE(std::filesystem::exists(program / "libPreparo.so"));
  EXPECT_FALSE(std::filesystem::exists(program / "update"));
}

// A product update run in a child process, as the launcher runs it.  The
// child writes one byte to `marks` as it starts.
pid_t startUpdateProcess(const std::u16string& staging, int marks) {
  pid_t child = fork();
  if (child == 0) {
    (void)!write(marks, "s", 1);
    ParvoUpdateHandle* handle = ParvoUpdate_new(staging.c_str());
    const int32_t done = handle ? ParvoUpdate_processAll(handle) : 0;
    ParvoUpdate_free(&handle);
    _exit(done == 1 ? 0 : 1);
  }
  return child;
}

TEST_F(UpdateLibraries, KilledUpdateLeavesWholeFilesAndTheNextRunFinishes) {
  // Several files of some size, so that kills land in the fetch of the
  // manifest, in downloads, checks and moves, and between files.
  const std::vector<std::string> names{"Lumeno", "libCorvel.so", "libIlvane.so"};
  std::vector<FixtureFile> files;
  std::map<std::string, std::string> oldPayloads;
  for (size_t i = 0; i < names.size(); ++i) {
    files.push_back({"product", names[i], kNew, std::string(64 << 10, static_cast<char>('a' + i))});
    oldPayloads[names[i]] = std::string(32 << 10, static_cast<char>('A' + i));
  }
  serve(files);
  std::map<std::string, std::string> oldBytes, newBytes;
  auto installOld = [&] {
    std::filesystem::remove_all(program);
    std::filesystem::create_directories(program);
    for (const auto& name : names) install(name, kOld, oldPayloads[name]);
  };
  installOld();
  for (const auto& name : names) {
    oldBytes[name] = readFile(program / name);
    newBytes[name] = served("product", name);
  }

  int marks[2];
  ASSERT_EQ(pipe(marks), 0);
  auto runChild = [&](std::optional<std::chrono::microseconds> killAfter) {
    pid_t child = startUpdateProcess(staging(), marks[1]);
    char mark = 0;
    EXPECT_EQ(read(marks[0], &mark, 1), 1);
    const auto started = std::chrono::steady_clock::now();
    if (killAfter) {
      std::this_thread::sleep_for(*killAfter);
      kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return std::make_pair(status, std::chrono::steady_clock::now() - started);
  };

  // One whole run tells how long the kills may wait.
  const auto [fullStatus, fullRun] = runChild(std::nullopt);
  ASSERT_TRUE(WIFEXITED(fullStatus) && WEXITSTATUS(fullStatus) == 0);
  for (const auto& name : names) ASSERT_EQ(readFile(program / name), newBytes[name]) << name;
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(fullRun).count();

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  int interrupted = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    installOld();
    const auto [status, ran] = runChild(std::chrono::microseconds(random() % (span + 1)));
    if (WIFSIGNALED(status)) ++interrupted;

    for (const auto& entry : std::filesystem::directory_iterator(program)) {
      const std::string name = entry.path().filename().string();
      if (name == "update") continue;  // the staging folder may hold anything
      ASSERT_TRUE(oldBytes.count(name)) << "unexpected file " << name;
      const std::string bytes = readFile(entry.path());
      EXPECT_TRUE(bytes == oldBytes[name] || bytes == newBytes[name]) << name << " is neither version";
    }

    ParvoUpdateHandle* handle = ParvoUpdate_new(staging().c_str());
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(ParvoUpdate_processAll(handle), 1);
    ParvoUpdate_free(&handle);
    for (const auto& name : names) EXPECT_EQ(readFile(program / name), newBytes[name]) << name;
  }
  close(marks[0]);
  close(marks[1]);
  RecordProperty("interrupted_runs", interrupted);
}

}  // namespace
}  // namespace lumeno::update
