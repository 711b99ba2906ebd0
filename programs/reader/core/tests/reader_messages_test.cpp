// Message formatting with its number, and the log's lines and rotation.
#include "reader/reader_messages.h"

#include <gtest/gtest.h>

#include "platform/text.h"
#include "testing/scratch.h"

namespace Qorin {
namespace {

using lumeno::testing::readFile;
using lumeno::testing::ScratchFolder;
using lumeno::testing::writeFile;

TEST(ReaderMessageTable, FormatsTextsWithTheirNumbers) {
  ScratchFolder folder;
  // The doubled backslashes put a literal \r\n escape into the file, and the second case expects
  // it back as a real line break. msg4 has a key but no text, which ShowMessage treats like a
  // missing number.
  writeFile(folder.path() / "kr.ini", "[Message]\nmsg1=주소가 없습니다.\nmsg2=첫 줄\\r\\n둘째 줄\nmsg3=세 번째\nmsg4=\n");
  ReaderMessageTable table;
  ASSERT_TRUE(table.SetPrimaryFile(folder.path() / "kr.ini"));
  std::vector<std::u16string> shown;
  table.SetMessageBoxFunction([&](const std::u16string& text) { shown.push_back(text); });
  struct Case {
    // A non-zero extra follows the number, as in 7 and 3 giving "(MID:3,7)", but a failed lookup
    // drops it: 5 and 99 give only "(MID:99)".
    int32_t extra, id, result;
    std::u16string text;
  } cases[] = {
      {0, 1, 1, u"주소가 없습니다. (MID:1)"},
      {0, 2, 1, u"첫 줄\r\n둘째 줄 (MID:2)"},
      {7, 3, 1, u"세 번째 (MID:3,7)"},
      {5, 99, -1, u"메세지 읽기 실패 (MID:99)"},
      {0, 4, -1, u"메세지 읽기 실패 (MID:4)"},
  };
  for (const Case& c : cases) {
    // The callback appends to this one vector in every case, so the size check below needs it
    // emptied first.
    shown.clear();
    EXPECT_EQ(table.ShowMessage(c.extra, c.id), c.result);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], c.text);
  }
}

TEST(ReaderMessageTable, RefusesShortOrMissingFiles) {
  ReaderMessageTable table;
  EXPECT_FALSE(table.SetPrimaryFile("/x"));
  EXPECT_FALSE(table.SetPrimaryFile("/no/such/kr.ini"));
  EXPECT_EQ(table.GetText(1), u"");
  EXPECT_EQ(table.ShowMessage(0, 1), -1);  // no message box function: nothing shown
}

class ReaderLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log.SetPath(folder.path() / "lumeno.log");
    log.SetClock([] {
      std::tm t{};
      // Months count from 0 in std::tm, so 2 is written as 3월.
      t.tm_mon = 2;
      t.tm_mday = 5;
      t.tm_hour = 9;
      t.tm_min = 7;
      t.tm_sec = 3;
      return t;
    });
  }
  // Declared before the log so that it is destroyed after it.
  ScratchFolder folder;
  ReaderLog log;
};

TEST_F(ReaderLogTest, WritesStampedLinesInTheKoreanCodePage) {
  ASSERT_TRUE(log.Write(u"OpenBook S"));
  ASSERT_TRUE(log.Write(u"책 열기"));
  std::string bytes = readFile(folder.path() / "lumeno.log");
  EXPECT_EQ(lumeno::cp949ToUtf16(bytes), u"3월5일09시07분03초 : OpenBook S\r\n3월5일09시07분03초 : 책 열기\r\n");
}

TEST_F(ReaderLogTest, RotatesOnlyPastTheLimit) {
  std::filesystem::path path = folder.path() / "lumeno.log";
  std::filesystem::path backup = folder.path() / "lumeno.logbak";
  // Exactly at the limit does not rotate: the first write still appends, and the second finds the
  // file past the limit and moves it to the backup.
  writeFile(path, std::string(ReaderLog::kRotateBytes, 'x'));
  ASSERT_TRUE(log.Write(u"a"));
  EXPECT_FALSE(std::filesystem::exists(backup));
  EXPECT_GT(std::filesystem::file_size(path), ReaderLog::kRotateBytes);
  ASSERT_TRUE(log.Write(u"b"));
  // The size is counted in code page bytes, where a Hangul syllable takes two: this line is 19
  // UTF-16 units but 24 bytes.
  EXPECT_EQ(std::filesystem::file_size(backup), ReaderLog::kRotateBytes + lumeno::utf16ToCp949(u"3월5일09시07분03초 : a\r\n").size());
  EXPECT_EQ(lumeno::cp949ToUtf16(readFile(path)), u"3월5일09시07분03초 : b\r\n");
}

// A log or backup name planted as a symbolic link (to /etc/shadow, say, for
// a program run as root) is never written through: the log is refused.
TEST_F(ReaderLogTest, NeverWritesThroughALink) {
  const std::filesystem::path path = folder.path() / "lumeno.log";
  const std::filesystem::path target = folder.path() / "target";
  const std::string targetText = "root:x:0:0\n";
  struct Case {
    const char* what;
    std::filesystem::path link;
    uintmax_t logBytes;  // the log written first, 0 for none
  } cases[] = {
      {"the log", path, 0},
      {"the backup of a log due for rotation", folder.path() / "lumeno.logbak", ReaderLog::kRotateBytes + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removing a link leaves its target alone. The first case leaves a link at this path, and
    // without the removal the second case's writeFile would go through it.
    std::filesystem::remove(path);
    std::filesystem::remove(c.link);
    if (c.logBytes) writeFile(path, std::string(c.logBytes, 'x'));
    writeFile(target, targetText);
    std::filesystem::create_symlink(target, c.link);
    ::testing::internal::CaptureStderr();
    log.Write(u"a line");
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(readFile(target), targetText);
  }
}

TEST(ReaderLog, WithoutPathNothingIsWritten) {
  ReaderLog log;
  // Success here does not mean that a line was stored.
  EXPECT_TRUE(log.Write(u"x"));
}

}  // namespace
}  // namespace Qorin
