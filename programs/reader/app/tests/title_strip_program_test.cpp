// The real Lumeno program, driven as a person would (ui/automation.h), on a
// book whose open the test holds at its gate (reader/open_gate.h) while the
// title strip's buttons are pressed: each button drawn then does what it
// does before a book is shown.  The close ends the reader and the open
// with it; the maximise acts on the window at once; the book's views
// explain that they wait for the book.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/known_folders.h"
#include "platform/text.h"
#include "reader_app/main_window_geometry.h"
#include "reader_program_driver.h"
#include "sample_books/sample_epub.h"
#include "testing/automation_hub.h"
#include "testing/child_process.h"
#include "testing/scoped_environment.h"
#include "testing/scratch.h"
#include "testing/state_wait.h"

namespace {

using lumeno::testing::AutomationSession;
using lumeno::testing::exitStatus;
using lumeno::testing::showsProgress;

// A large book; its open stays at the gate until the close ends it.
constexpr int kChapters = 2000;

class TitleStripProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lumeno::testing::runProgramsOffscreenAndUnattended();
    lumeno::testing::writeFile(book, lumeno::samples::makeLargeEpub(kChapters, 3));
  }

  // Every message the reader showed (its log keeps each one).
  static std::u16string Log() {
    return lumeno::cp949ToUtf16(lumeno::testing::readFile(lumeno::documentsFolder() / "Book" / "lumeno.log"));
  }

  // The names of the title strip's buttons the window draws now.
  static std::set<std::string> DrawnButtons(AutomationSession& reader) {
    std::set<std::string> names;
    for (const std::string& line : reader.command("tree reader").lines) {
      char name[64] = {}, visible[8] = {};
      if (std::sscanf(line.c_str(), "%*s %*s %63s %7s", name, visible) == 2 &&
          std::string(name).starts_with("reader") && std::string(name) != "reader" && std::string(visible) == "1")
        names.insert(name);
    }
    return names;
  }

  lumeno::testing::TemporaryHome home;
  const std::filesystem::path book = home.path() / "큰 책.epub";
  // Never opened: the book stays opening until the close ends the open.
  lumeno::testing::ScopedEnvironment heldOpen{"LUMENO_OPEN_GATE", (home.path() / "open-gate").string()};
};

using Reached = std::function<bool(AutomationSession&, const std::u16string& log)>;
const std::u16string kNotYet = u"책을 연 뒤에 전체 화면으로 볼 수 있습니다. (MID:41)";

Reached Told(std::u16string text) {
  return [text](AutomationSession&, const std::u16string& log) { return log.find(text) != std::u16string::npos; };
}

// A button of the strip and what it does while the book opens; each row
// starts its own reader, so a row is a test of its own.
struct Row {
  const char* button;
  Reached answered;
  bool ends;  // the reader ends
};
const Row kRows[] = {
    {"readerClose", nullptr, true},
    {"readerMaximise",
     [](AutomationSession& reader, const std::u16string& log) {
       // The window leaves the size a first start gives it.
       int width = 0, height = 0;
       std::sscanf(reader.command("find reader").status.c_str(), "%*s %*s %*s %*d %*d %d %d", &width, &height);
       return width > 0 && (width != Qorin::kDefaultWindowWidth || height != Qorin::kDefaultWindowHeight) &&
              !Told(kNotYet)(reader, log);
     },
     false},
    {"readerMinimise",
     [](AutomationSession& reader, const std::u16string&) {
       return reader.command("get reader minimized").status == "true";
     },
     false},
    {"readerContents", Told(u"(MID:24)"), false},
    {"readerSearch", Told(u"(MID:24)"), false},
    {"readerSinglePage", Told(u"(MID:24)"), false},
    {"readerWide", Told(u"(MID:24)"), false},
    {"readerBookmark", Told(u"(MID:24)"), false},
    {"readerScraps", Told(u"(MID:24)"), false},
    {"readerSettings",
     [](AutomationSession& reader, const std::u16string&) { return lumeno::testing::showsADialog(reader); }, false},
    {"readerDeviceCopy", Told(u"W-618 파일 복사 기능을 사용하실 수 없습니다."), false},
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.button; }

class TitleStripButton : public TitleStripProgramTest, public ::testing::WithParamInterface<Row> {};

TEST_P(TitleStripButton, AnswersWhileABookOpensAndTheCloseEndsTheOpen) {
  const Row& row = GetParam();
  lumeno::testing::AutomationHub hub;
  lumeno::testing::ScopedEnvironment automation("LUMENO_AUTOMATION", hub.socketPath().string());
  const pid_t pid = lumeno::testing::startProgram("Lumeno", {"/file:" + book.string()});
  AutomationSession* reader = lumeno::testing::waitForWindow(hub, "Lumeno", "reader");
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(showsProgress(*reader)) << "the held open did not show";
  // Whatever is drawn during the open has its row.
  const std::set<std::string> drawn = DrawnButtons(*reader);
  EXPECT_TRUE(drawn.contains("readerClose") && drawn.contains("readerMaximise")) << drawn.size();
  for (const std::string& button : drawn) {
    bool listed = false;
    for (const Row& other : kRows) listed = listed || button == other.button;
    EXPECT_TRUE(listed) << button << " has no row";
  }
  const auto pressed = std::chrono::steady_clock::now();
  reader->command(std::string("click ") + row.button);
  if (row.ends) {
    EXPECT_TRUE(reader->waitClosed(lumeno::testing::kStateWaitLimit));
    std::printf(
        "[ figure   ] the close during the open ended the reader in %lld ms\n",
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed).count()));
    EXPECT_EQ(exitStatus(pid), 0);
    EXPECT_FALSE(Told(kNotYet)(*reader, Log())) << lumeno::utf16ToUtf8(Log());
    return;
  }
  EXPECT_TRUE(lumeno::testing::waitUntil(*reader, [&] { return row.answered(*reader, Log()); }));
  // The answer came while the book was still opening.
  EXPECT_TRUE(showsProgress(*reader));
  EXPECT_TRUE(reader->waitVisible("reader", {}) || reader->command("get reader minimized").status == "true");
  reader->command("close reader");
  EXPECT_TRUE(reader->waitClosed(lumeno::testing::kStateWaitLimit));
  EXPECT_EQ(exitStatus(pid), 0);
}

INSTANTIATE_TEST_SUITE_P(EachButton, TitleStripButton, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.button); });

}  // namespace
