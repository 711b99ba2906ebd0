// The reader's device binding over the project's stand-in device library
// (configured folders are the connected devices): no, one and two devices,
// a remembered folder that went away, a library that cannot be loaded and
// one that lacks an entry point.
#include "reader/w618_device_library.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "testing/scratch.h"

namespace Qorin {
namespace {

namespace fs = std::filesystem;

class DeviceLibraryTest : public ::testing::Test {
 protected:
  DeviceLibraryTest() {
    for (const fs::path& folder : {first(), second()}) fs::create_directories(folder);
  }
  // The devices the stand-in reports as connected, in this order.
  void connect(const std::vector<fs::path>& folders) {
    std::u16string setting;
    for (const fs::path& folder : folders) setting += lumeno::fromNativePath(folder) + u";";
    lumeno::writeRegistryValue(lumeno::RegistryRoot::CurrentUser, u"Software\\Lumeno\\W618", u"DeviceFolders",
                               lumeno::RegistryValue::string(setting));
  }
  fs::path first() const { return home_.path() / "기기1" / "Books"; }
  fs::path second() const { return home_.path() / "기기2" / "Books"; }
  static std::u16string text(const fs::path& path) { return lumeno::fromNativePath(path); }
  // A binding to the stand-in in the program folder, messages recorded.
  std::unique_ptr<W618DeviceLibrary> loaded() {
    auto library =
        std::make_unique<W618DeviceLibrary>([this](const std::u16string& message) { shown_.push_back(message); });
    EXPECT_TRUE(library->Load(W618DeviceLibrary::DefaultLibraryPath()));
    return library;
  }

  lumeno::testing::TemporaryHome home_;
  std::vector<std::u16string> shown_;
};

TEST_F(DeviceLibraryTest, TheLastSelectableDeviceGivesTheFolder) {
  struct Case {
    const char* name;
    std::vector<fs::path> devices;
    std::u16string folder;
  } cases[] = {
      {"none", {}, u""},
      {"one", {first()}, text(first())},
      {"two", {first(), second()}, text(second())},
      {"a configured folder that is not there", {home_.path() / "없는 기기", first()}, text(first())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    connect(c.devices);
    EXPECT_EQ(loaded()->GetDevicePath(), c.folder);
  }
  EXPECT_TRUE(shown_.empty());
}

TEST_F(DeviceLibraryTest, RemembersTheFolderUntilItGoesAway) {
  connect({first()});
  auto library = loaded();
  ASSERT_EQ(library->GetDevicePath(), text(first()));
  // Another device now: the remembered folder still exists and is kept.
  connect({second()});
  EXPECT_EQ(library->GetDevicePath(), text(first()));
  // The remembered device unplugged: the library is asked again.
  fs::remove_all(home_.path() / "기기1");
  EXPECT_EQ(library->GetDevicePath(), text(second()));
  fs::remove_all(home_.path() / "기기2");
  EXPECT_EQ(library->GetDevicePath(), u"");
}

TEST_F(DeviceLibraryTest, LibrariesThatCannotServe) {
  connect({first()});
  const std::u16string program = lumeno::fromNativePath(lumeno::programFolder());
  struct Case {
    const char* name;
    std::u16string path;
    std::u16string message;  // empty: none shown
  } cases[] = {
      {"missing file", program + u"/libqztW618_none.so", u"ErrorCode : 2"},
      {"not a library", text(first()), u"ErrorCode : 8"},
      {"lacks NprGetValue", lumeno::utf8ToUtf16(W618_WITHOUT_GET_VALUE_FOLDER "/libqztW618.so"), u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shown_.clear();
    W618DeviceLibrary library([this](const std::u16string& message) { shown_.push_back(message); });
    EXPECT_FALSE(library.Load(c.path));
    EXPECT_EQ(shown_, c.message.empty() ? std::vector<std::u16string>{} : std::vector<std::u16string>{c.message});
    // Nothing usable was bound: no device, and no call into the library.
    EXPECT_EQ(library.GetDevicePath(), u"");
  }
  // Never loaded at all.
  EXPECT_EQ(W618DeviceLibrary().GetDevicePath(), u"");
}

}  // namespace
}  // namespace Qorin
