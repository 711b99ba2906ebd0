// Copying the open book to the W618 e-reader through the project's stand-in
// device library, whose connected devices are configured folders: which
// books may go, the copy landing in the device folder, and every failure
// showing its message and writing nothing.
#include "reader_toolbar/device_copy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "platform/file_bytes.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "testing/scratch.h"

namespace Qorin {
namespace {

namespace fs = std::filesystem;

// Checks the copy rule on its own, then whole copies made by a real DeviceBookCopier over
// temporary folders. The fixture collects the messages shown and counts how often the library path
// is asked for, which tells whether a copy got as far as loading the library. The tests compare
// these with the files found in the device folder afterwards.
TEST(DeviceCopy, OnlyTextAndOwnFormatBooksMayGo) {
  // "a.tx" has four characters and stops at the length check, while "/b/qzb" is long enough but
  // has no extension. The .qzb book appears with both values of playerAllows because its answer
  // depends on it.
  struct Case {
    std::u16string path;
    bool playerAllows;
    bool expected;
  } cases[] = {
      {u"/b/a.txt", false, true},   {u"/b/A.TXT", false, true},  {u"/b/a.qzz", false, true},
      {u"/b/a.qzp", false, true},   {u"/b/a.qzb", true, true},   {u"/b/a.qzb", false, false},
      {u"/b/a.bpdf", true, false},  {u"/b/a.epub", true, false}, {u"/b/a.kpub", false, false},
      {u"a.tx", true, false},       {u"", true, false},          {u"/b/qzb", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(lumeno::utf16ToUtf8(c.path));
    EXPECT_EQ(MayCopyToDevice(c.path, c.playerAllows), c.expected);
  }
}

// The copier's callbacks capture this fixture, so they read libraryPath and add to shown at the
// time of the call, not when the copier is built.
class DeviceCopyTest : public ::testing::Test {
 protected:
  DeviceCopyTest() {
    fs::create_directories(books());
    copier = std::make_unique<DeviceBookCopier>(
        [this] {
          ++libraryLoads;
          return libraryPath;
        },
        [this](const std::u16string& text) { shown.push_back(lumeno::utf16ToUtf8(text)); });
  }
  fs::path books() const { return home.path() / "책"; }
  fs::path device() const { return home.path() / "device" / "Book"; }
  // Creates the folder as well as the setting that names it; a test that skips this call has no
  // device configured by the fixture.
  void connectDevice() {
    fs::create_directories(device());
    lumeno::writeRegistryValue(lumeno::RegistryRoot::CurrentUser, u"Software\\Lumeno\\W618", u"DeviceFolders",
                               lumeno::RegistryValue::string(lumeno::fromNativePath(device()) + u";"));
  }
  // Writes the file before returning its path, so the copier's check for a regular file passes.
  std::u16string book(const std::string& name, const std::string& bytes = "책 내용") {
    lumeno::testing::writeFile(books() / name, bytes);
    return lumeno::fromNativePath(books() / name);
  }
  // A folder that was never created counts as empty, which the case without a device relies on.
  bool deviceEmpty() const { return !fs::exists(device()) || fs::is_empty(device()); }

  lumeno::testing::TemporaryHome home;
  std::u16string libraryPath = W618DeviceLibrary::DefaultLibraryPath();
  int libraryLoads = 0;
  std::vector<std::string> shown;
  std::unique_ptr<DeviceBookCopier> copier;
};

TEST_F(DeviceCopyTest, CopiesTheBookIntoTheDeviceFolder) {
  connectDevice();
  // The title passed here must not appear in the message, since a plain text file is reported by
  // file name alone.
  EXPECT_TRUE(copier->Copy(book("소설.txt", "첫 줄\n"), u"소설", false));
  EXPECT_EQ(lumeno::readFileBytes(device() / "소설.txt"), std::optional<std::string>("첫 줄\n"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "단말기(W-618) Book폴더에\r\n\r\n소설.txt 파일을 복사 완료 하였습니다.");

  // An own-format store book names its title too, replaces the copy there,
  // and the library stays loaded from the first copy.
  lumeno::testing::writeFile(device() / "권.qzb", "old");
  // playerAllows has to be true here, or the .qzb book would be refused before reaching the
  // device.
  EXPECT_TRUE(copier->Copy(book("권.qzb", "new"), u"제목", true));
  EXPECT_EQ(lumeno::readFileBytes(device() / "권.qzb"), std::optional<std::string>("new"));
  EXPECT_EQ(shown.back(), "단말기(W-618) Book폴더에\r\n\r\n제목(권.qzb)\r\n\r\n책파일을 복사 완료 하였습니다.");
  EXPECT_EQ(libraryLoads, 1);
  // Nothing but the books: no temporary left beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(device()), fs::directory_iterator()), 2);
}

TEST_F(DeviceCopyTest, FailuresShowTheirMessageAndWriteNothing) {
  struct Case {
    const char* name;
    bool device;
    std::string bookName;  // empty: a path with no file
    bool badLibrary;
    // In the order shown. A bad library gives two messages: the device library reports through the
    // same callback during Load, then the copier adds its own.
    std::vector<std::string> expected;
  } cases[] = {
      {"no device", false, "a.txt", false,
       {"단말기(W-618) 연결상태를 확인해 주세요.\r\n\r\n단말기에서 Book 폴더 경로를 찾지 못했습니다."}},
      {"a book that may not go", true, "a.bpdf", false, {"W-618 파일 복사 기능을 사용하실 수 없습니다."}},
      {"an own-format book its player keeps", true, "a.qzb", false,
       {"W-618 파일 복사 기능을 사용하실 수 없습니다."}},
      {"no book file", true, "", false, {}},
      {"no device library", true, "a.txt", true, {"ErrorCode : 2", "qztW618.dll 파일을 초기하는데 실패했습니다."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shown.clear();
    libraryLoads = 0;
    // Each case needs a new copier, because one that had already loaded its library would never
    // ask for the bad path.
    copier = std::make_unique<DeviceBookCopier>([this, bad = c.badLibrary] {
      ++libraryLoads;
      return bad ? lumeno::fromNativePath(home.path() / "없음.so") : libraryPath;
    }, [this](const std::u16string& text) { shown.push_back(lumeno::utf16ToUtf8(text)); });
    if (c.device) {
      connectDevice();
    } else {
      // Clears both the folder and the setting, so this case holds wherever it stands in the
      // table.
      fs::remove_all(home.path() / "device");
      lumeno::writeRegistryValue(lumeno::RegistryRoot::CurrentUser, u"Software\\Lumeno\\W618", u"DeviceFolders",
                                 lumeno::RegistryValue::string(u""));
    }
    // The missing file still ends in .txt, so it passes the copy rule and fails at the file check,
    // which shows nothing.
    const std::u16string path = c.bookName.empty() ? lumeno::fromNativePath(books() / "없는 책.txt") : book(c.bookName);
    EXPECT_FALSE(copier->Copy(path, u"제목", false));
    EXPECT_EQ(shown, c.expected);
    EXPECT_TRUE(deviceEmpty());
    // The library is only loaded for a book that may go and exists.
    EXPECT_EQ(libraryLoads, c.name == std::string("no device") || c.badLibrary ? 1 : 0);
  }
}

}  // namespace
}  // namespace Qorin
