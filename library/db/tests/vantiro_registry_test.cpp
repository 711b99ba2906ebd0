#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "cipher/user_keys.h"
#include "db/vantiro_registry.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"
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
  EXPECT_EQ(firstId.size(), 1 + 16u * (2 * 4 / 16 + 1) + 16 + 32);  // form byte, one block, vector, tag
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
  auto flipped = [&](size_t at) {
    auto bytes = sealed;
    bytes[at] ^= 0xFF;
    return bytes;
  };
  // Cut by one byte, a value has the untagged form's length and is read as
  // that form (see the odd byte count below); cut by two it has neither.
  const std::vector<uint8_t> cases[] = {
      std::vector<uint8_t>(sealed.begin(), sealed.end() - 2),  // cut short
      std::vector<uint8_t>(16, 7),                             // shorter than one block and its vector
      flipped(3),                                              // damaged cipher text
      flipped(sealed.size() - 32 - 1),                         // damaged vector
      flipped(sealed.size() - 1),                              // damaged tag
      flipped(0),                                              // unknown form
  };
  for (const auto& bytes : cases) {
    lumeno::writeRegistryValue(RegistryRoot::CurrentUser, VantiroRegistry::kKeyPath, u"id",
                               RegistryValue::binary(bytes));
    EXPECT_EQ(VantiroRegistry::create()->getId(), u"");
  }
  // A value sealed under another user's key never deciphers, whatever
  // padding the wrong key happens to produce (an untagged value would come
  // back as garbage about once in 256 keys).
  const auto keyFile = home.path() / ".config/Lumeno/keys/settings.key";
  lumeno::writeRegistryValue(RegistryRoot::CurrentUser, VantiroRegistry::kKeyPath, u"id",
                             RegistryValue::binary(sealed));
  for (int attempt = 0; attempt < 600; ++attempt) {
    Crypt::KeyBytes otherKey;
    Crypt::fillRandom(otherKey.data(), otherKey.size());
    std::ofstream(keyFile, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(otherKey.data()), std::streamsize(otherKey.size()));
    ASSERT_EQ(VantiroRegistry::create()->getId(), u"") << "attempt " << attempt;
  }
}

// The earlier, untagged form: the bytes enciphered under the user's key,
// then the vector.
std::vector<uint8_t> untaggedValue(const std::vector<uint8_t>& plain) {
  const auto key = Crypt::loadUserKey("settings");
  if (!key) return {};
  auto cipher = Crypt::Cipher::getInstance(u"AES/CBC/PKCS7Padding");
  auto cipherKey = FW::RefPtr<Crypt::Key>::adopt(new Crypt::Key(key->data(), int32_t(key->size())));
  cipher->init(Crypt::Cipher::ENCRYPT_MODE, cipherKey.get(), nullptr);
  std::vector<uint8_t> value(size_t(cipher->getOutputSize(int32_t(plain.size()))) + 16);
  const int32_t sealed = cipher->doFinal(plain.data(), int32_t(plain.size()), value.data(), int32_t(value.size() - 16));
  if (sealed != int32_t(value.size() - 16) || cipher->getIV(value.data() + sealed, 16) != 16) return {};
  return value;
}

TEST(VantiroRegistry, UntaggedValuesOfEarlierVersionsStillLoadAndAreTaggedOnSave) {
  lumeno::testing::TemporaryHome home;
  const std::u16string id = u"독자";
  std::vector<uint8_t> plain;
  for (char16_t unit : id) {
    plain.push_back(uint8_t(unit & 0xFF));
    plain.push_back(uint8_t(unit >> 8));
  }
  const auto untagged = untaggedValue(plain);
  ASSERT_EQ(untagged.size(), 32u);
  lumeno::writeRegistryValue(RegistryRoot::CurrentUser, VantiroRegistry::kKeyPath, u"saveLoginId",
                             RegistryValue::string(u"Y"));
  lumeno::writeRegistryValue(RegistryRoot::CurrentUser, VantiroRegistry::kKeyPath, u"id",
                             RegistryValue::binary(untagged));

  auto settings = VantiroRegistry::create();
  EXPECT_EQ(settings->getId(), id);
  settings->saveLoginId(true, settings->getId());
  EXPECT_EQ(storedBytes(u"id").size(), 1 + 16 + 16 + 32u);
  EXPECT_EQ(VantiroRegistry::create()->getId(), id);
}

// An untagged value has no check: one changed byte of its vector changes one
// letter ("reader" read as "seader").  Read once, it is stored tagged under
// its own name, keeping its text, so later damage reads as no value.
TEST(VantiroRegistry, AnUntaggedValueIsStoredTaggedWhenFirstReadSoLaterDamageIsFound) {
  const struct {
    const char16_t* name;
    std::u16string (VantiroRegistry::*read)() const;
  } cases[] = {{u"id", &VantiroRegistry::getId}, {u"pass", &VantiroRegistry::getPassword}};
  for (const auto& c : cases) {
    SCOPED_TRACE(lumeno::utf16ToUtf8(c.name));
    lumeno::testing::TemporaryHome home;
    const auto untagged = untaggedValue({'r', 0, 'e', 0, 'a', 0, 'd', 0, 'e', 0, 'r', 0});
    ASSERT_EQ(untagged.size(), 32u);
    lumeno::writeRegistryValue(RegistryRoot::CurrentUser, VantiroRegistry::kKeyPath, c.name,
                               RegistryValue::binary(untagged));
    EXPECT_EQ((*VantiroRegistry::create().*c.read)(), u"reader");

    auto stored = storedBytes(c.name);
    ASSERT_EQ(stored.size(), 1 + 16 + 16 + 32u) << "not stored in the tagged form";
    EXPECT_EQ((*VantiroRegistry::create().*c.read)(), u"reader");
    // The first byte of the vector: in the untagged form it turned the
    // first letter.
    stored[stored.size() - 32 - 16] ^= 'r' ^ 's';
    lumeno::writeRegistryValue(RegistryRoot::CurrentUser, VantiroRegistry::kKeyPath, c.name,
                               RegistryValue::binary(stored));
    EXPECT_EQ((*VantiroRegistry::create().*c.read)(), u"");
  }
}

// What a damaged tagged value cut to a whole number of blocks deciphers to
// when its padding happens to come out valid: not a UTF-16 text.
TEST(VantiroRegistry, AnUntaggedValueOfAnOddByteCountLoadsAsEmpty) {
  lumeno::testing::TemporaryHome home;
  const auto untagged = untaggedValue({'a', 0, 'b'});
  ASSERT_EQ(untagged.size(), 32u);
  lumeno::writeRegistryValue(RegistryRoot::CurrentUser, VantiroRegistry::kKeyPath, u"id",
                             RegistryValue::binary(untagged));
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
