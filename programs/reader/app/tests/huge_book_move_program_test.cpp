// The real Lumeno program, driven as a person would (ui/automation.h), in
// a huge book right after it opened, while most of its chapters still wait
// for their layout: End lays them out in slices with the progress bar up,
// and the window answers its input meanwhile: a Home pressed during the
// move replaces it and lands on the first page, and End pressed again lands
// on the last page once the book is laid out.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "sample_books/sample_epub.h"
#include "testing/automation_hub.h"
#include "testing/scoped_environment.h"
#include "testing/scratch.h"
#include "testing/state_wait.h"

namespace {

using lumeno::testing::AutomationSession;

// Whether the reader shows its progress bar.
bool ShowsProgress(AutomationSession& reader) {
  for (const std::string& line : reader.command("tree reader").lines) {
    // "DEPTH CLASS NAME VISIBLE X Y W H TEXT"
    char lineClass[64] = {}, visible[8] = {};
    if (std::sscanf(line.c_str(), "%*s %63s %*s %7s", lineClass, visible) == 2 &&
        std::string(lineClass) == "QProgressBar" && std::string(visible) == "1")
      return true;
  }
  return false;
}

int SliderValue(AutomationSession& reader, const std::string& property) {
  return std::atoi(reader.command("get pageSlider " + property).status.c_str());
}

bool WaitUntil(AutomationSession& reader, const std::function<bool()>& reached) {
  return lumeno::testing::waitForState(reached, [&] { reader.command("find reader"); });
}

// Enough chapters that the idle layout after the open is still far from the
// end when End is pressed, even in the sanitizer build.
constexpr int kChapters = 6000;

TEST(HugeBookMoveProgramTest, TheWindowAnswersDuringAFarMoveAndEachMoveLandsWhereAsked) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("LUMENO_UNATTENDED", "1", 1);
  lumeno::testing::TemporaryHome home;
  lumeno::testing::AutomationHub hub;
  lumeno::testing::ScopedEnvironment automation("LUMENO_AUTOMATION", hub.socketPath().string());
  const std::filesystem::path book = home.path() / "huge.epub";
  lumeno::testing::writeFile(book, lumeno::samples::makeLargeEpub(kChapters, 2));
  std::string program = std::string(LUMENO_BIN_DIR) + "/Lumeno";
  std::string argument = "/file:" + book.string();
  const pid_t pid = fork();
  if (pid == 0) {
    execl(program.c_str(), program.c_str(), argument.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  AutomationSession* reader = hub.waitForProgram("Lumeno", lumeno::testing::kStateWaitLimit);
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(reader->waitVisible("reader", lumeno::testing::kStateWaitLimit));
  ASSERT_TRUE(WaitUntil(*reader, [&] { return !ShowsProgress(*reader); })) << "the open ends";

  // The window's answers during the move are its replies to these commands.
  reader->command("key reader End");
  ASSERT_TRUE(WaitUntil(*reader, [&] { return ShowsProgress(*reader); })) << "End waits for the layout";
  reader->command("key reader Home");
  ASSERT_TRUE(WaitUntil(*reader, [&] { return !ShowsProgress(*reader); }));
  for (int tick = 0; tick < 20; ++tick) reader->command("find reader");
  EXPECT_EQ(SliderValue(*reader, "value"), 0) << "Home replaced the End under way";

  reader->command("key reader End");
  ASSERT_TRUE(WaitUntil(*reader, [&] { return !ShowsProgress(*reader) && SliderValue(*reader, "value") > 0; }));
  const int pages = SliderValue(*reader, "maximum");
  // The last page, or the left page of the last spread.
  EXPECT_GE(SliderValue(*reader, "value"), pages - 2);
  EXPECT_LT(SliderValue(*reader, "value"), pages);

  reader->command("close reader");
  ASSERT_TRUE(reader->waitClosed(lumeno::testing::kStateWaitLimit));
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
