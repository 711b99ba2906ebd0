// The real Lumeno program, driven as a person would (ui/automation.h), on a
// book whose open the test holds at its gate (reader/open_gate.h) until the
// press was made: what the person presses then is kept.  End lands on the
// last page once the book can take it, a wheel turn or a turn arrow on the
// next page, and the maximise and restore buttons act on the window at
// once, the book then shown at the window's new size.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "platform/known_folders.h"
#include "platform/text.h"
#include "reader/reader_config.h"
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

// Chapters enough that a move waits for the layout once the book shows,
// few enough that a busy machine lays the book out well within the wait.
constexpr int kChapters = 300;
// A screen larger than the window's first size, so that a maximised window
// is told from a normal one.
constexpr int kScreenWidth = 1600, kScreenHeight = 1000;
// Where a maximised session left its normal rectangle.
const RECT kNormalRect{100, 80, 100 + 900, 80 + 650};

// What the window shows, as the test driver reads it.
struct Shown {
  int width = 0, height = 0;
  int page = 0, pages = 0;
  bool opening = false;  // the window still has the program's own name: no book shown yet
};

Shown Read(AutomationSession& reader) {
  Shown shown;
  std::sscanf(reader.command("find reader").status.c_str(), "%*s %*s %*s %*d %*d %d %d", &shown.width, &shown.height);
  shown.page = std::atoi(reader.command("get pageSlider value").status.c_str());
  shown.pages = std::atoi(reader.command("get pageSlider maximum").status.c_str());
  shown.opening = reader.command("get reader windowTitle").status == "Lumeno";
  return shown;
}

bool Maximised(const Shown& shown) { return shown.width == kScreenWidth - 1 && shown.height == kScreenHeight - 1; }
bool Normal(const Shown& shown) {
  return shown.width == kNormalRect.right - kNormalRect.left && shown.height == kNormalRect.bottom - kNormalRect.top;
}

// What is pressed while the book opens, and what the window does.
struct Row {
  const char* name;
  bool startsMaximised;  // the last session ended maximised
  // The driver command, for the window as it is then.
  std::function<std::string(const Shown&)> press;
  // Holds at once, while the book still opens; none for a press that waits
  // for the book.
  std::function<bool(const Shown&)> atOnce;
  // Holds once the book shows.
  std::function<bool(const Shown&)> once;
};

std::function<std::string(const Shown&)> Command(std::string command) {
  return [command](const Shown&) { return command; };
}

// The page after the first, or the next spread: the book has no stored place.
bool TurnedOnce(const Shown& s) { return s.pages > 2 && s.page >= 1 && s.page <= 2; }

const Row kRows[] = {
    {"End", false, Command("key reader End"), nullptr,
     // The last page, or the left page of the last spread.
     [](const Shown& s) { return s.pages > 0 && s.page >= s.pages - 2 && s.page < s.pages; }},
    {"WheelDown", false, Command("wheel reader -120"), nullptr, TurnedOnce},
    {"RightArrow", false,
     [](const Shown& s) { return "click reader " + std::to_string(s.width - 20) + " " + std::to_string(s.height / 2); },
     nullptr, TurnedOnce},
    {"Maximise", false, Command("click readerMaximise"), Maximised, Maximised},
    {"Restore", true, Command("click readerMaximise"), Normal, Normal},
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class OpenInputProgramTest : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    lumeno::testing::runProgramsOffscreenAndUnattended();
    const std::filesystem::path screens = home.path() / "screens.json";
    lumeno::testing::writeFile(
        screens,
        "{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": " + std::to_string(kScreenWidth) +
            ", \"height\": " + std::to_string(kScreenHeight) + ", \"logicalDpi\": 96}]}");
    platform.emplace("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.string());
    lumeno::testing::writeFile(book, lumeno::samples::makeLargeEpub(kChapters, 3));
  }

  // Every message the reader showed (its log keeps each one).
  static std::u16string Log() {
    return lumeno::cp949ToUtf16(lumeno::testing::readFile(lumeno::documentsFolder() / "Book" / "lumeno.log"));
  }

  // Lets the held open go on.
  void OpenTheGate() const { lumeno::testing::writeFile(gate, ""); }

  lumeno::testing::TemporaryHome home;
  std::optional<lumeno::testing::ScopedEnvironment> platform;
  const std::filesystem::path book = home.path() / "큰 책.epub";
  const std::filesystem::path gate = home.path() / "open-gate";
  lumeno::testing::ScopedEnvironment heldOpen{"LUMENO_OPEN_GATE", gate.string()};
};

TEST_P(OpenInputProgramTest, WhatIsPressedWhileTheBookOpensIsDone) {
  const Row& row = GetParam();
  if (row.startsMaximised) Qorin::ReaderConfig().SaveWindowPosition(kNormalRect, true);
  lumeno::testing::AutomationHub hub;
  lumeno::testing::ScopedEnvironment automation("LUMENO_AUTOMATION", hub.socketPath().string());
  const pid_t pid = lumeno::testing::startProgram("Lumeno", {"/file:" + book.string()});
  AutomationSession* reader = lumeno::testing::waitForWindow(hub, "Lumeno", "reader");
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(showsProgress(*reader) && Read(*reader).opening) << "the held open did not show";
  const std::string shots = std::string(LUMENO_SHOT_DIR) + "/open_input_" + row.name;
  reader->command("grab reader " + shots + "_opening.png");

  reader->command(row.press(Read(*reader)));
  if (row.atOnce) {
    EXPECT_TRUE(waitUntil(*reader, [&] { return row.atOnce(Read(*reader)); })) << Read(*reader).width;
    // The window acted while the book was still opening.
    EXPECT_TRUE(Read(*reader).opening);
    reader->command("grab reader " + shots + "_at_once.png");
  }
  OpenTheGate();
  ASSERT_TRUE(waitUntil(*reader, [&] { return !Read(*reader).opening; })) << "the book opens";
  // A kept move then waits for the layout's slices.
  ASSERT_TRUE(waitUntil(*reader, [&] { return !showsProgress(*reader); })) << "the book shows";
  const Shown shown = Read(*reader);
  EXPECT_TRUE(row.once(shown)) << shown.page << " of " << shown.pages << ", " << shown.width << "x" << shown.height;
  EXPECT_EQ(Log().find(u"(MID:41)"), std::u16string::npos) << lumeno::utf16ToUtf8(Log());
  reader->command("grab reader " + shots + "_shown.png");

  reader->command("close reader");
  EXPECT_TRUE(reader->waitClosed(lumeno::testing::kStateWaitLimit));
  EXPECT_EQ(lumeno::testing::exitStatus(pid), 0);
}

INSTANTIATE_TEST_SUITE_P(EachPress, OpenInputProgramTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
