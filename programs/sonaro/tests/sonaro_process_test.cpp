// The Sonaro program itself: a second start closes the running player and
// takes its place; without a sound device ALSA's own lines stay off the
// standard error; a book given by its address is downloaded before the
// window opens and plays through the sound device.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/known_folders.h"
#include "platform/window_messages.h"
#include "player_fixture.h"
#include "test_media.h"
#include "sonaro/player_instance.h"
#include "testing/sound_capture.h"
#include "testing/store_simulator.h"

extern char** environ;

namespace lumeno::sonaro {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A started Sonaro, its standard error into `errorFile` when one is given;
// killed if the test leaves it running.
class SonaroProcess {
 public:
  explicit SonaroProcess(const std::string& commandArgument, const fs::path& errorFile = {}) {
    const std::string program = (programFolder() / "Sonaro").string();
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(commandArgument.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errorFile.empty())
      posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~SonaroProcess() {
    if (pid_ > 0 && !exitCode_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return pid_ > 0; }
  // The exit code once the program has ended within the guard time.
  std::optional<int> waitExit(std::chrono::seconds guard = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + guard;
    while (!exitCode_ && std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        break;
      }
      std::this_thread::sleep_for(10ms);
    }
    return exitCode_;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> exitCode_;
};

bool waitForPlayerWindow() {
  return testing::pumpEventsUntil([] { return windowExists(kPlayerCaption); });
}

class SonaroProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ensureApplication();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Sound goes nowhere: ALSA's "null" device.
    setenv("LUMENO_PCM_DEVICE", "null", 1);
  }
  void TearDown() override { unsetenv("LUMENO_PCM_DEVICE"); }
  std::string fileArgument(int volume) {
    return "/file:" + (fixture.books() / ("1000009900" + std::to_string(volume) + ".baud")).string();
  }
  testing::PlayerFixture fixture;
};

TEST_F(SonaroProgram, ASecondStartClosesTheFirstAndRuns) {
  SonaroProcess first(fileArgument(3));
  ASSERT_TRUE(first.started());
  ASSERT_TRUE(waitForPlayerWindow());

  SonaroProcess second(fileArgument(3));
  EXPECT_EQ(first.waitExit(), std::optional<int>(2)) << "closed as by Cancel";
  // The second one is the player now: it holds the caption and the lock.
  ASSERT_TRUE(waitForPlayerWindow());
  EXPECT_FALSE(SingleInstance::acquire(kPlayerLockName));
  ASSERT_TRUE(sendClose(kPlayerCaption).has_value());
  EXPECT_EQ(second.waitExit(), std::optional<int>(2));
}

// Without a sound device the program's standard error holds the player's
// one line about it, not ALSA's own lines.
TEST_F(SonaroProgram, WithoutASoundDeviceTheStandardErrorHasOneLineNotAlsas) {
  setenv("LUMENO_PCM_DEVICE", "lumeno_no_such_device", 1);
  const fs::path errors = fixture.books() / "errors.txt";
  SonaroProcess player(fileArgument(1), errors);
  ASSERT_TRUE(player.started());
  ASSERT_TRUE(waitForPlayerWindow()) << "the window came up";
  ASSERT_TRUE(sendClose(kPlayerCaption).has_value());
  EXPECT_EQ(player.waitExit(), std::optional<int>(2));
  const std::string written = audio::testing::fileBytes(errors);
  EXPECT_EQ(written.find("ALSA lib"), std::string::npos) << written;
  EXPECT_NE(written.find("no sound device \"lumeno_no_such_device\""), std::string::npos) << written;
}

// Both volumes of the store's audio series, downloaded by their address and
// played as they come from the simulator: a second of sound reaches the
// device.
TEST_F(SonaroProgram, TheStoresAudioBooksAreDownloadedFirstAndPlay) {
  lumeno::testing::StoreSimulatorProcess store;
  for (const char* name : {"10000000801.baud", "10000001602.baud"}) {
    SCOPED_TRACE(name);
    const fs::path capture = fs::path(std::getenv("HOME")) / (std::string(name) + ".raw");
    setenv("LUMENO_PCM_DEVICE", ("file:FILE=" + capture.string() + ",FORMAT=raw").c_str(), 1);
    SonaroProcess player("/burl:" + store.url(std::string("/files/") + name));
    ASSERT_TRUE(waitForPlayerWindow());
    EXPECT_TRUE(fs::exists(documentsFolder() / "Book" / "오디오북" / name));
    EXPECT_TRUE(testing::pumpEventsUntil([&] { return lumeno::testing::peakOfFirstSecond(capture) > 0; }))
        << "a second of its recording was played";
    EXPECT_GT(lumeno::testing::peakOfFirstSecond(capture), 1000) << "the tone, not silence";
    ASSERT_TRUE(sendClose(kPlayerCaption).has_value());
    EXPECT_EQ(player.waitExit(), std::optional<int>(2));
  }
}

}  // namespace
}  // namespace lumeno::sonaro
