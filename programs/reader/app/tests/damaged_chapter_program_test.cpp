// The real Lumeno program on the store's EPUB book (the fixture ".bpub")
// damaged on disk as a bad sector or a mended copy leaves it: bytes in the
// middle of a chapter's compressed data overwritten, so its CRC fails.
// Driven as a person reads (ui/automation.h): the chapter is told where the
// reader meets it, once an open, with the words and the way to a fresh
// download the first chapter's damage is told with at the open; a book with
// no chapter left to read is refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/known_folders.h"
#include "platform/text.h"
#include "reader_program_driver.h"
#include "testing/automation_hub.h"
#include "testing/child_process.h"
#include "testing/damaged_zip_entry.h"
#include "testing/scoped_environment.h"
#include "testing/scratch.h"
#include "testing/state_wait.h"

namespace {

using lumeno::testing::AutomationSession;
using lumeno::testing::waitUntil;

constexpr char16_t kTold[] =
    u"Message : 책 파일의 본문이 손상되어 읽을 수 없습니다.\r\n내서재에서 책을 삭제한 뒤 구매목록에서 다시 받아 "
    u"주세요. (MID:12)";

class DamagedChapterProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { lumeno::testing::runProgramsOffscreenAndUnattended(); }

  // The store's EPUB fixture with the data of these chapters overwritten,
  // in a folder of its own: a book outside the library keeps its place by
  // its path, and each copy starts afresh.
  std::filesystem::path DamagedBook(const std::vector<std::string>& chapters) {
    std::string book = lumeno::testing::readFile(std::filesystem::path(LUMENO_FIXTURE_BOOKS) / "10000000601.bpub");
    for (const std::string& chapter : chapters)
      EXPECT_TRUE(lumeno::testing::overwriteEntryData(book, "OEBPS/" + chapter)) << chapter;
    const std::filesystem::path file = home.path() / std::to_string(++books_) / "10000000601.bpub";
    std::filesystem::create_directories(file.parent_path());
    lumeno::testing::writeFile(file, book);
    return file;
  }

  std::u16string Log() const {
    return lumeno::cp949ToUtf16(lumeno::testing::readFile(lumeno::documentsFolder() / "Book" / "lumeno.log"));
  }
  // How many times the reader has told that a part of the book's text
  // cannot be read.
  int Told() const {
    const std::u16string log = Log();
    int told = 0;
    for (size_t at = log.find(kTold); at != std::u16string::npos; at = log.find(kTold, at + 1)) ++told;
    return told;
  }

  static int Page(AutomationSession& reader) {
    return std::atoi(reader.command("get pageSlider value").status.c_str());
  }

  // Starts the reader on the book; its session once the open has ended.
  AutomationSession* Open(const std::filesystem::path& book) {
    pid_ = lumeno::testing::startProgram("Lumeno", {"/file:" + book.string()});
    AutomationSession* reader = lumeno::testing::waitForWindow(hub, "Lumeno", "reader");
    if (!reader || !waitUntil(*reader, [&] { return !lumeno::testing::showsProgress(*reader); })) return nullptr;
    return reader;
  }

  // Lets the window carry out the input sent so far, with everything it
  // posts meanwhile (a message to show): the contents list, opened by a key
  // sent after it, has shown and closed.
  static void Settle(AutomationSession& reader) {
    reader.command("key reader Ctrl+M");
    ASSERT_TRUE(reader.waitVisible("contents", lumeno::testing::kStateWaitLimit));
    reader.command("close contents");
    ASSERT_TRUE(waitUntil(reader, [&] { return !lumeno::testing::showsADialog(reader); }));
  }

  void Close(AutomationSession& reader) {
    reader.command("close reader");
    ASSERT_TRUE(reader.waitClosed(lumeno::testing::kStateWaitLimit));
    EXPECT_EQ(lumeno::testing::exitStatus(pid_), 0);
  }

  lumeno::testing::TemporaryHome home;
  lumeno::testing::AutomationHub hub;
  lumeno::testing::ScopedEnvironment automation{"LUMENO_AUTOMATION", hub.socketPath().string()};
  pid_t pid_ = -1;
  int books_ = 0;
};

// Page turns from the first page past the book's end: a later chapter's
// damage is told by the first turn that meets it, which stays on the page
// read last; the first chapter's is told at the open, as it always was; a
// book damaged in two chapters is told once.
TEST_F(DamagedChapterProgramTest, ADamagedChapterIsToldOnceAsThePagesTurnToIt) {
  const struct Case {
    const char* what;
    std::vector<std::string> chapters;
    bool toldAtOpen;
  } cases[] = {
      {"a later chapter", {"chapter2.xhtml"}, false},
      {"the first chapter", {"chapter1.xhtml"}, true},
      {"two later chapters", {"chapter2.xhtml", "chapter3.xhtml"}, false},
      {"the first and the last chapter", {"chapter1.xhtml", "chapter3.xhtml"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = Told();
    AutomationSession* reader = Open(DamagedBook(c.chapters));
    ASSERT_NE(reader, nullptr);
    Settle(*reader);
    EXPECT_EQ(Told() - before, c.toldAtOpen ? 1 : 0);
    bool stayedWhenTold = c.toldAtOpen;
    for (int turn = 0; turn < 50; ++turn) {
      const int page = Page(*reader);
      const int told = Told();
      reader->command("key reader Right");
      Settle(*reader);
      const bool moved = Page(*reader) != page;
      if (Told() != told) stayedWhenTold = !moved;
      if (!moved && Told() == told) break;  // past the end
    }
    EXPECT_EQ(Told() - before, 1);
    EXPECT_TRUE(stayedWhenTold);
    Close(*reader);
  }
}

// The damaged chapter picked in the contents: the first pick stays on the
// page shown and tells; the next leads on to the chapter after it.
TEST_F(DamagedChapterProgramTest, ADamagedChapterPickedInTheContentsIsToldOnce) {
  const int before = Told();
  AutomationSession* reader = Open(DamagedBook({"chapter2.xhtml"}));
  ASSERT_NE(reader, nullptr);
  for (int pick = 0; pick < 2; ++pick) {
    reader->command("key reader Ctrl+M");
    ASSERT_TRUE(reader->waitVisible("contents", lumeno::testing::kStateWaitLimit));
    // Rows: "1장 봄날의 서재", "아침", "2장 그림 속의 길".
    reader->command("click contentsList 100 5");
    reader->command("key contentsList Down");
    reader->command("key contentsList Down");
    reader->command("key contents Return");
    reader->command("close contents");
    ASSERT_TRUE(waitUntil(*reader, [&] { return !lumeno::testing::showsADialog(*reader); }));
    Settle(*reader);
    EXPECT_EQ(Told() - before, 1) << pick;
    if (pick == 0) {
      EXPECT_EQ(Page(*reader), 0) << "the first pick stays";
    } else {
      EXPECT_GT(Page(*reader), 0) << "the next leads on";
    }
  }
  Close(*reader);
}

// A book none of whose chapters can be read is refused as a damaged book
// is: the open fails with the message and its code, and the reader ends.
TEST_F(DamagedChapterProgramTest, ABookWhoseEveryChapterIsDamagedIsRefused) {
  const std::filesystem::path book = DamagedBook({"chapter1.xhtml", "chapter2.xhtml", "chapter3.xhtml"});
  EXPECT_EQ(lumeno::testing::exitStatus(lumeno::testing::startProgram("Lumeno", {"/file:" + book.string()})), 2);
  EXPECT_NE(Log().find(u"Message : 책 파일의 본문이 손상되어 읽을 수 없습니다.\r\n내서재에서 책을 삭제한 뒤 "
                       u"구매목록에서 다시 받아 주세요.\r\n오류코드 (MSG:12)"),
            std::u16string::npos);
}

}  // namespace
