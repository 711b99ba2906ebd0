// The reading-position file: its path by book type, reading and writing
// whole, damaged files kept aside, and a save killed at any moment leaving
// the old position or the new one.
#include "reader_xml/read_info_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include "platform/ini_file.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "testing/child_process.h"
#include "testing/scratch.h"

namespace Qorin {
namespace {

std::string contentOf(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(ReadInfoPath, FollowsTheBookFilesOwnTypeAndName) {
  lumeno::testing::TemporaryHome home;
  const std::u16string appData = lumeno::fromNativePath(lumeno::appDataFolder());
  struct Case {
    std::u16string book, expected;
  };
  const Case cases[] = {
      {u"/b/a.txt", u"/b/a.txt.bri"},
      {u"/b/a.xml", u"/b/a.xml.bri"},
      {u"/b/a.qzx", u""},
      {u"/b/a.qzb", u"/b/a.qzb.bri"},
      {u"/b/a.qzm", u"/b/a.qzm.bri"},
      {u"/b/a.QZP", u"/b/a.QZP.bri"},
      {u"/b/a.bbi", u"/b/a.qzb.bri"},
      {u"/b/a.bii", u"/b/a.qzb.bri"},
      {u"/b/a.pdi", u"/b/a.qzb.bri"},
      {u"/b/a.bpi", u"/b/a.bpi.bri"},
      {u"/b/a.qzz", appData + u"/Lumeno/bri/a.qzz.bri"},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadInfoPathOf(c.book), c.expected) << lumeno::utf16ToUtf8(c.book);
  EXPECT_TRUE(std::filesystem::is_directory(lumeno::appDataFolder() / "Lumeno" / "bri"));
}

TEST(ReadInfoFile, ReadsWritesAndKeepsDamagedFilesAside) {
  lumeno::testing::ScratchFolder scratch;
  const std::filesystem::path path = scratch.path() / "a.txt.bri";
  struct Case {
    const char* what;
    std::string content;
    bool damaged;
    int32_t position;
  };
  const Case cases[] = {
      {"whole", "[ReadInfo]\nBookOpenType=0\nLastReadInfoX=120\n", false, 120},
      {"with a Windows line end and a comment", "; note\r\n[ReadInfo]\r\nLastReadInfoX=7\r\n", false, 7},
      {"empty", "", false, -1},
      {"cut short", "[ReadInfo]\nLastReadInfoX=12", true, -1},
      {"binary garbage", std::string("\x00\x01\x02\n", 4), true, -1},
      {"not UTF-8", "[ReadInfo]\nLastReadInfoX=\xff\xfe\x80\n", true, -1},
      {"a line that is no ini line", "[ReadInfo]\nLastReadInfoX 12\n", true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(scratch.path());
    std::filesystem::create_directories(scratch.path());
    std::ofstream(path, std::ios::binary) << c.content;
    ReadInfoFile file(path);
    ASSERT_TRUE(file.Load());
    EXPECT_EQ(file.GetInt(u"readinfo", u"lastreadinfox", -1), c.position);
    EXPECT_EQ(!file.SetAside().empty(), c.damaged);
    if (c.damaged) {
      EXPECT_FALSE(std::filesystem::exists(path));
      EXPECT_EQ(contentOf(file.SetAside()), c.content);
    }
    file.SetInt(u"ReadInfo", u"LastReadInfoX", 44);
    file.SetString(u"BookMark", u"Data", u"1,2,3,가나다;");
    ASSERT_TRUE(file.Save());
    ReadInfoFile again(path);
    ASSERT_TRUE(again.Load());
    EXPECT_TRUE(again.SetAside().empty());
    EXPECT_EQ(again.GetInt(u"ReadInfo", u"LastReadInfoX", -1), 44);
    EXPECT_EQ(again.GetString(u"BookMark", u"Data"), u"1,2,3,가나다;");
  }
}

// The image drawing writes "iBook" straight to the file while the book is
// open; the player's saves keep what it wrote, whether or not the file had
// that section when it was loaded.
TEST(ReadInfoFile, LeavesASectionKeptOnDiskToItsOtherWriter) {
  lumeno::testing::ScratchFolder scratch;
  for (const bool sectionAtLoad : {true, false}) {
    SCOPED_TRACE(sectionAtLoad);
    const std::filesystem::path path = scratch.path() / (sectionAtLoad ? "a.qzb.bri" : "b.qzb.bri");
    std::ofstream(path, std::ios::binary) << (sectionAtLoad ? "[ReadInfo]\nLastReadInfoI=3\n[iBook]\nShowRatio=50%\n"
                                                            : "[ReadInfo]\nLastReadInfoI=3\n");
    ReadInfoFile file(path);
    ASSERT_TRUE(file.Load());
    file.KeepSectionOnDisk(u"iBook");
    ASSERT_TRUE(lumeno::writePrivateProfileString(u"iBook", u"ShowRatio", u"75%", path));
    ASSERT_TRUE(lumeno::writePrivateProfileString(u"iBook", u"SrcCutPtX", u"12", path));
    file.SetInt(u"ReadInfo", u"LastReadInfoI", 5);
    ASSERT_TRUE(file.Save());
    ReadInfoFile again(path);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.GetInt(u"ReadInfo", u"LastReadInfoI", -1), 5);
    EXPECT_EQ(again.GetString(u"iBook", u"ShowRatio"), u"75%");
    EXPECT_EQ(again.GetString(u"iBook", u"SrcCutPtX"), u"12");
  }
}

// A reader killed while it saves in a loop leaves a file that opens at one
// of the positions it was saving, never a broken one.
// A position file planted as a symbolic link: its target's text is neither
// read as the book's position nor copied into the file the save makes, and
// the target is never written.
TEST(ReadInfoFile, NeverReadsOrWritesThroughALink) {
  lumeno::testing::ScratchFolder scratch;
  const std::filesystem::path path = scratch.path() / "a.txt.bri";
  const std::filesystem::path target = scratch.path() / "secret.ini";
  const std::string targetText = "[ReadInfo]\nLastReadInfoX=77\n[Secret]\nToken=abc\n";
  lumeno::testing::writeFile(target, targetText);
  std::filesystem::create_symlink(target, path);

  ::testing::internal::CaptureStderr();
  ReadInfoFile file(path);
  EXPECT_FALSE(file.Load());
  EXPECT_EQ(file.GetInt(u"ReadInfo", u"LastReadInfoX", -1), -1);
  file.KeepSectionOnDisk(u"Secret");
  file.SetInt(u"ReadInfo", u"LastReadInfoX", 5);
  file.Save();
  EXPECT_NE(::testing::internal::GetCapturedStderr().find(path.string()), std::string::npos);

  EXPECT_EQ(contentOf(target), targetText);
  EXPECT_EQ(contentOf(path).find("Token"), std::string::npos) << contentOf(path);
}

// A save killed before its rename leaves a temporary as large as the file:
// the next open removes it, but not one a living save holds, nor any other
// file beside the book.
TEST(ReadInfoFile, OpeningRemovesTheTemporariesOfKilledSaves) {
  lumeno::testing::ScratchFolder scratch;
  const std::filesystem::path path = scratch.path() / "a.txt.bri";
  lumeno::testing::writeFile(path, "[ReadInfo]\nLastReadInfoX=3\n");
  struct Case {
    const char* name;
    bool held;
    bool removed;
  };
  const Case cases[] = {
      {"a.txt.bri.Ab12Cd", false, true},   {"a.txt.bri.zzzzzz", false, true},
      {"a.txt.bri.Q9x0Lm", true, false},   {"a.txt.bri.damaged-Ab12Cd", false, false},
      {"b.txt.bri.Ab12Cd", false, false},  {"a.txt.bri.Ab12C", false, false},
  };
  std::vector<int> holders;
  for (const Case& c : cases) {
    lumeno::testing::writeFile(scratch.path() / c.name, std::string(1000, 'x'));
    if (!c.held) continue;
    holders.push_back(::open((scratch.path() / c.name).c_str(), O_RDONLY));
    ASSERT_EQ(::flock(holders.back(), LOCK_EX), 0);
  }
  ReadInfoFile file(path);
  EXPECT_TRUE(file.Load());
  EXPECT_EQ(file.GetInt(u"ReadInfo", u"LastReadInfoX", -1), 3);
  for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(scratch.path() / c.name), !c.removed) << c.name;
  for (int holder : holders) ::close(holder);
}

// The book folder is looked at once per run: a later book of the same
// folder still finds the temporaries its own killed saves left.
TEST(ReadInfoFile, EveryBookOfAFolderLosesItsTemporaries) {
  lumeno::testing::ScratchFolder scratch;
  const char* const books[] = {"a.txt.bri", "b.xml.bri", "c.qzb.bri"};
  for (const char* book : books) {
    lumeno::testing::writeFile(scratch.path() / book, "[ReadInfo]\nLastReadInfoX=3\n");
    lumeno::testing::writeFile(scratch.path() / (std::string(book) + ".Ab12Cd"), std::string(1000, 'x'));
  }
  for (const char* book : books) {
    ReadInfoFile file(scratch.path() / book);
    EXPECT_TRUE(file.Load()) << book;
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / (std::string(book) + ".Ab12Cd"))) << book;
    EXPECT_EQ(file.GetInt(u"ReadInfo", u"LastReadInfoX", -1), 3) << book;
  }
}

TEST(ReadInfoFile, KilledWhileSavingKeepsTheOldOrTheNewPosition) {
  lumeno::testing::ScratchFolder scratch;
  const std::filesystem::path path = scratch.path() / "a.txt.bri";
  std::mt19937 random(26);
  for (int round = 0; round < 20; ++round) {
    {
      ReadInfoFile initial(path);
      initial.SetInt(u"ReadInfo", u"LastReadInfoX", 1000);
      initial.SetString(u"BookMark", u"Data", std::u16string(300, u'가') + u";");
      ASSERT_TRUE(initial.Save());
    }
    const pid_t child = lumeno::testing::inChild([&] {
      ReadInfoFile file(path);
      if (!file.Load()) return 1;
      for (int32_t n = 0;; ++n) {
        file.SetInt(u"ReadInfo", u"LastReadInfoX", n % 2 ? 1000 : 2000);
        file.Save();
      }
      return 0;
    });
    usleep(useconds_t(std::uniform_int_distribution<int>(200, 20000)(random)));
    kill(child, SIGKILL);
    lumeno::testing::exitStatus(child);
    ReadInfoFile after(path);
    ASSERT_TRUE(after.Load());
    EXPECT_TRUE(after.SetAside().empty());
    const int32_t position = after.GetInt(u"ReadInfo", u"LastReadInfoX", -1);
    EXPECT_TRUE(position == 1000 || position == 2000) << position;
    EXPECT_EQ(after.GetString(u"BookMark", u"Data").size(), 301u);
  }
}

}  // namespace
}  // namespace Qorin
