// The e-reader binding through the project's stand-in device library,
// loaded from the program folder: status, device folders, copies with
// progress, failures, and the path functions.
#include "shelf/w618_device.h"

#include <gtest/gtest.h>

#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "testing/scratch.h"

namespace shelf {
namespace {

namespace fs = std::filesystem;

void configureDevices(const std::u16string& folders) {
  lumeno::writeRegistryValue(lumeno::RegistryRoot::CurrentUser, u"Software\\Lumeno\\W618", u"DeviceFolders",
                             lumeno::RegistryValue::string(folders));
}

class DeviceTest : public ::testing::Test {
 protected:
  DeviceTest() {
    // Title 10000000101 exists only as ".qzb" and title 10000000102 only as ".bpub"; the copy
    // tests rely on that difference. The 200000 bytes are enough for the copy to report progress
    // more than once.
    lumeno::testing::writeFile(books() / "10000000101.qzb", std::string(200000, 'b'));
    lumeno::testing::writeFile(books() / "10000000102.bpub", "not own format");
    fs::create_directories(first());
    fs::create_directories(second());
  }
  // The Korean folder names here and below take non-ASCII paths through every conversion between
  // native and UTF-16 text.
  fs::path books() const { return home_.path() / "책"; }
  fs::path first() const { return home_.path() / "기기1" / "Books"; }
  fs::path second() const { return home_.path() / "기기2" / "Books"; }
  std::u16string program() const { return lumeno::fromNativePath(lumeno::programFolder()); }

  lumeno::testing::TemporaryHome home_;
};

TEST_F(DeviceTest, CopiesTheOwnFormatBookToTheDeviceWithProgress) {
  configureDevices(lumeno::fromNativePath(first()));
  W618Device device(program());
  ASSERT_EQ(device.status(), kDeviceReady);
  EXPECT_EQ(device.getDevicePath(), lumeno::fromNativePath(first()));
  int64_t lastTotal = 0, lastCopied = 0;
  int steps = 0;
  // The book is named by any file of its title; the ".qzb" beside it is copied.
  const int result =
      device.copyBookToDevice(lumeno::fromNativePath(books() / "10000000101.bpub"), [&](int64_t total, int64_t copied) {
        // Each call overwrites the last, so after the copy these hold the final report, which must
        // be 200000 of 200000.
        lastTotal = total;
        lastCopied = copied;
        ++steps;
      });
  EXPECT_EQ(result, kDeviceReady);
  EXPECT_EQ(lumeno::testing::readFile(first() / "10000000101.qzb"), std::string(200000, 'b'));
  EXPECT_EQ(lastTotal, 200000);
  EXPECT_EQ(lastCopied, 200000);
  EXPECT_GE(steps, 2);
  // No partly written file may remain under the ".part" name once the copy has succeeded.
  EXPECT_FALSE(fs::exists(first() / "10000000101.qzb.part"));
}

TEST_F(DeviceTest, TheFirstDeviceWhoseInformationLoadsGetsTheBook) {
  configureDevices(lumeno::fromNativePath(first()) + u";" + lumeno::fromNativePath(second()));
  W618Device device(program());
  ASSERT_EQ(device.status(), kDeviceReady);
  fs::remove_all(home_.path() / "기기1");  // unplugged after the count
  // The status was read while both folders existed, so the copy itself has to notice that the
  // first device is gone and move on to the second.
  EXPECT_EQ(device.copyBookToDevice(lumeno::fromNativePath(books() / "10000000101.qzb"), {}), kDeviceReady);
  EXPECT_TRUE(fs::exists(second() / "10000000101.qzb"));
}

TEST_F(DeviceTest, NoDeviceNoLibraryAndFailedCopies) {
  // This folder is never created. The library loads but finds no device, which is a different
  // status from having no library.
  configureDevices(lumeno::fromNativePath(home_.path() / "없는 기기"));
  W618Device none(program());
  EXPECT_EQ(none.status(), kDeviceNotConnected);
  EXPECT_EQ(none.copyBookToDevice(lumeno::fromNativePath(books() / "10000000101.qzb"), {}), kDeviceNotConnected);

  // A device that vanished before the copy: no folder, so nothing is
  // copied anywhere (never to a root folder).
  configureDevices(lumeno::fromNativePath(first()));
  W618Device gone(program());
  ASSERT_EQ(gone.status(), kDeviceReady);
  fs::remove_all(home_.path() / "기기1");
  EXPECT_EQ(gone.copyBookToDevice(lumeno::fromNativePath(books() / "10000000101.qzb"), {}), kDeviceNotConnected);
  // An empty device folder joined with "/" and the file name would give exactly this path.
  EXPECT_FALSE(fs::exists("/10000000101.qzb"));

  configureDevices(lumeno::fromNativePath(second()));
  W618Device device(program());
  ASSERT_EQ(device.status(), kDeviceReady);
  // The copy looks for the ".qzb" of the same title, and 10000000102 has none. The device is
  // ready, so the result is a failed copy, not a missing device, and nothing is left in its
  // folder.
  EXPECT_EQ(device.copyBookToDevice(lumeno::fromNativePath(books() / "10000000102.bpub"), {}), kDeviceCopyFailed);
  EXPECT_TRUE(fs::is_empty(second()));

  // The temporary home holds no device library, so loading fails whatever devices are configured.
  W618Device missing(lumeno::fromNativePath(home_.path()));
  EXPECT_EQ(missing.status(), kDeviceNoLibrary);
  // A trailing slash on the program folder must not change the library path.
  EXPECT_EQ(W618Device(program() + u"/").libraryPath(), W618Device(program()).libraryPath());
}

TEST_F(DeviceTest, ALibraryWithoutNprGetValueIsRefused) {
  configureDevices(lumeno::fromNativePath(first()));
  // The build supplies this folder, whose library lacks one needed function. It is treated as no
  // library at all, even though a device folder is configured.
  W618Device device(lumeno::utf8ToUtf16(W618_WITHOUT_GET_VALUE_FOLDER));
  EXPECT_EQ(device.status(), kDeviceNoLibrary);
  EXPECT_EQ(device.getDevicePath(), u"");
  // The copy answers "not connected" here; the missing library is reported through status().
  EXPECT_EQ(device.copyBookToDevice(lumeno::fromNativePath(books() / "10000000101.qzb"), {}), kDeviceNotConnected);
  EXPECT_TRUE(fs::is_empty(first()));
}

TEST(PathFunctions, SplitWindowsAndLinuxPaths) {
  struct Case {
    const char16_t* path;
    const char16_t* title;
    const char16_t* extension;
    const char16_t* folder;
  };
  // Both kinds of slash end a folder, and the folder keeps its last one. Only the last dot starts
  // the extension, so "a.b.c" splits into "a.b" and ".c".
  const Case cases[] = {
      {u"C:\\Book\\a.qzb", u"a", u".qzb", u"C:\\Book\\"},
      {u"/home/me/책/10000000101.bpub", u"10000000101", u".bpub", u"/home/me/책/"},
      {u"noext", u"noext", u"", u""},
      {u"a.b.c", u"a.b", u".c", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pathFileTitle(c.path), c.title);
    EXPECT_EQ(pathExtension(c.path), c.extension);
    EXPECT_EQ(pathFolder(c.path), c.folder);
  }
  // The folder part is 302 characters long. A part that is too long comes back empty instead of
  // cut short, so no caller gets a path to some other place; the 256-character title below is
  // treated alike.
  const std::u16string longFolder = u"/" + std::u16string(300, u'f') + u"/a.qzb";
  EXPECT_EQ(pathFolder(longFolder), u"");
  EXPECT_EQ(pathFileTitle(u"/x/" + std::u16string(256, u'n')), u"");
}

}  // namespace
}  // namespace shelf
