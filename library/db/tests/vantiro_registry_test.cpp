#include <gtest/gtest.h>
#include <sys/stat.h>

#include "db/vantiro_registry.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "testing/scratch.h"

namespace {

using lumeno::RegistryRoot;
using lumeno::RegistryValue;

std::vector<uint8_t> storedBytes(const char16_t* name) {
  auto value = lumeno::readRegistryValue(RegistryRoot::CurrentUser, VantiroRegistry::kKeyPath, name);
  return value ? value->bytes : std::vector<uint8_t>();
}

TEST(VantiroRegistry, FreshUserDefaults) {
  lumeno::testing::TemporaryHome home;
  auto settings = VantiroRegistry::create();
  EXPECT_FALSE(settings->isSaveLoginId());
  EXPECT_FALSE(settings->isAutoLogin());
  EXPECT_FALSE(settings->isMigrated());
  EXPECT_TRUE(settings->isUserInfoSync());
  EXPECT_TRUE(settings->isThumbnailView());
  EXPECT_TRUE(settings->isAdultView());
  EXPECT_EQ(settings->getId(), u"");
  EXPECT_EQ(settings->getBookFolder(), lumeno::fromNativePath(home.path() / "Documents/Book/Vantiro내서재"));
  EXPECT_EQ(settings->getListSort().getIndex(), kDefaultSortIndex);
  EXPECT_EQ(settings->getSerialSort().getIndex(), kDefaultSortIndex);
}

TEST(VantiroRegistry, LoginRoundTripWithFreshVectors) {
  lumeno::testing::TemporaryHome home;
  auto settings = VantiroRegistry::create();
  settings->saveAutoLogin(true, u"독자01", u"p@ss 'word'");
  auto firstId = storedBytes(u"id");
  EXPECT_EQ(firstId.size(), 16u * (2 * 4 / 16 + 1) + 16);  // one block of cipher text + the vector
  settings->saveLoginId(true, u"독자01");
  EXPECT_NE(storedBytes(u"id"), firstId);  // a new vector each time

  auto reloaded = VantiroRegistry::create();
  EXPECT_TRUE(reloaded->isAutoLogin());
  EXPECT_TRUE(reloaded->isSaveLoginId());
  EXPECT_EQ(reloaded->getId(), u"독자01");
  EXPECT_EQ(reloaded->getPassword(), u"p@ss 'word'");
}

TEST(VantiroRegistry, PasswordKeptOnlyWithAutoLogin) {
  lumeno::testing::TemporaryHome home;
  auto settings = VantiroRegistry::create();
  settings->saveAutoLogin(true, u"reader", u"secret");
  settings->saveAutoLogin(false, u"reader", u"secret");
  EXPECT_TRUE(storedBytes(u"pass").empty());
  EXPECT_EQ(VantiroRegistry::create()->getPassword(), u"");
  EXPECT_EQ(VantiroRegistry::create()->getId(), u"reader");
}

TEST(VantiroRegistry, DamagedOrForeignValuesLoadAsEmpty) {
  lumeno::testing::TemporaryHome home;
  VantiroRegistry::create()->saveLoginId(true, u"reader");
  auto sealed = storedBytes(u"id");
  struct Case {
    std::vector<uint8_t> bytes;
  } cases[] = {
      {std::vector<uint8_t>(sealed.begin(), sealed.end() - 1)},  // cut short
      {std::vector<uint8_t>(16, 7)},                             // shorter than 17 bytes
      {[&] {
        auto b = sealed;
        b[3] ^= 0xFF;
        return b;
      }()},  // damaged cipher text
  };
  for (const auto& c : cases) {
    lumeno::writeRegistryValue(RegistryRoot::CurrentUser, VantiroRegistry::kKeyPath, u"id",
                               RegistryValue::binary(c.bytes));
    EXPECT_EQ(VantiroRegistry::create()->getId(), u"");
  }
  // A value written under another user's key does not decipher either.
  lumeno::writeRegistryValue(RegistryRoot::CurrentUser, VantiroRegistry::kKeyPath, u"id",
                             RegistryValue::binary(sealed));
  std::filesystem::remove(home.path() / ".config/Lumeno/keys/settings.key");
  EXPECT_EQ(VantiroRegistry::create()->getId(), u"");
}

TEST(VantiroRegistry, SwitchesFoldersSortsAndFileMode) {
  lumeno::testing::TemporaryHome home;
  auto settings = VantiroRegistry::create();
  settings->setThumbnailView(false);
  lumeno::writeRegistryValue(RegistryRoot::CurrentUser, VantiroRegistry::kKeyPath, u"adultView",
                             RegistryValue::string(u"n"));
  settings->setSerialSort(sortOptionTable()[10]);  // shares its label and expression with other rows
  settings->setListSort(sortOptionTable()[3]);
  settings->setMigrated(true);
  std::filesystem::create_directories(home.path() / "books");
  settings->setBookFolder(lumeno::fromNativePath(home.path() / "books"));

  auto reloaded = VantiroRegistry::create();
  EXPECT_FALSE(reloaded->isThumbnailView());
  EXPECT_FALSE(reloaded->isAdultView());
  EXPECT_TRUE(reloaded->isMigrated());
  EXPECT_EQ(reloaded->getSerialSort().getIndex(), 10);
  EXPECT_EQ(reloaded->getListSort().getIndex(), 3);
  EXPECT_EQ(reloaded->getBookFolder(), lumeno::fromNativePath(home.path() / "books"));

  // A folder that has gone loads as the default, while the stored text stays.
  std::filesystem::remove(home.path() / "books");
  EXPECT_EQ(VantiroRegistry::create()->getBookFolder(),
            lumeno::fromNativePath(home.path() / "Documents/Book/Vantiro내서재"));
  EXPECT_EQ(lumeno::readRegistryString(RegistryRoot::CurrentUser, VantiroRegistry::kKeyPath, u"bookFolder"),
            lumeno::fromNativePath(home.path() / "books"));

  // An old label-form sort choice still loads.
  lumeno::writeRegistryValue(RegistryRoot::CurrentUser, VantiroRegistry::kKeyPath, u"listSort",
                             RegistryValue::string(u"출판사순"));
  EXPECT_EQ(VantiroRegistry::create()->getListSort().getIndex(), 5);

  struct stat info {};
  ASSERT_EQ(stat((home.path() / ".config/Lumeno/registry/registry.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
