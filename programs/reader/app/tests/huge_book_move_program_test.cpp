// The real Lumeno program, driven as a person would (ui/automation.h), in
// a huge book right after it opened, while most of its chapters still wait
// for their layout: End lays them out in slices with the progress bar up,
// and the window answers its input meanwhile: a Home pressed during the
// move replaces it and lands on the first page, and End pressed again lands
// on the last page once the book is laid out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "reader_program_driver.h"
#include "sample_books/sample_epub.h"
#include "testing/automation_hub.h"
#include "testing/child_process.h"
#include "testing/scoped_environment.h"
#include "testing/scratch.h"
#include "testing/state_wait.h"

namespace {

using lumeno::testing::AutomationSession;
using lumeno::testing::showsProgress;
using lumeno::testing::waitUntil;

int SliderValue(AutomationSession& reader, const std::string& property) {
  return std::atoi(reader.command("get pageSlider " + property).status.c_str());
}

// Enough chapters that the idle layout after the open is still far from the
// end when End is pressed (End follows the open's end at once), and few
// enough that the whole layout is soon done on a loaded machine too.
constexpr int kChapters = 500;

TEST(HugeBookMoveProgramTest, TheWindowAnswersDuringAFarMoveAndEachMoveLandsWhereAsked) {
  lumeno::testing::runProgramsOffscreenAndUnattended();
  lumeno::testing::TemporaryHome home;
  lumeno::testing::AutomationHub hub;
  lumeno::testing::ScopedEnvironment automation("LUMENO_AUTOMATION", hub.socketPath().string());
  const std::filesystem::path book = home.path() / "huge.epub";
  lumeno::testing::writeFile(book, lumeno::samples::makeLargeEpub(kChapters, 2));
  const pid_t pid = lumeno::testing::startProgram("Lumeno", {"/file:" + book.string()});
  AutomationSession* reader = lumeno::testing::waitForWindow(hub, "Lumeno", "reader");
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(waitUntil(*reader, [&] { return !showsProgress(*reader); })) << "the open ends";

  // The window's answers during the move are its replies to these commands.
  reader->command("key reader End");
  ASSERT_TRUE(waitUntil(*reader, [&] { return showsProgress(*reader); })) << "End waits for the layout";
  reader->command("key reader Home");
  ASSERT_TRUE(waitUntil(*reader, [&] { return !showsProgress(*reader); }));
  for (int tick = 0; tick < 20; ++tick) reader->command("find reader");
  EXPECT_EQ(SliderValue(*reader, "value"), 0) << "Home replaced the End under way";

  reader->command("key reader End");
  ASSERT_TRUE(waitUntil(*reader, [&] { return !showsProgress(*reader) && SliderValue(*reader, "value") > 0; }));
  const int pages = SliderValue(*reader, "maximum");
  // The last page, or the left page of the last spread.
  EXPECT_GE(SliderValue(*reader, "value"), pages - 2);
  EXPECT_LT(SliderValue(*reader, "value"), pages);

  reader->command("close reader");
  ASSERT_TRUE(reader->waitClosed(lumeno::testing::kStateWaitLimit));
  EXPECT_EQ(lumeno::testing::exitStatus(pid), 0);
}

}  // namespace
