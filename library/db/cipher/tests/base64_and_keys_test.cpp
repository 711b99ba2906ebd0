/*
 * Covers the Base64 conversion of column text and the key files kept for each user. The Base64
 * tests go both ways through known vectors, then check that refused input returns 0 and leaves the
 * caller's buffer alone. The key tests work in a temporary home folder and check that a key is
 * stable, differs by purpose and is readable by its owner only.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "cipher/base64_text.h"
#include "cipher/user_keys.h"
#include "testing/scratch.h"

namespace Crypt {
namespace {

TEST(Base64Text, Rfc4648Vectors) {
  // "f" is 0x66, or bits 011001 100000 once filled up, giving digits 25 and 32: "Zg" and two "=".
  // The last case needs its explicit length 3, because the literal would otherwise end at the zero
  // byte.
  struct Case {
    std::string bytes;
    std::u16string text;
  } cases[] = {{"f", u"Zg=="},
               {"fo", u"Zm8="},
               {"foo", u"Zm9v"},
               {"foobar", u"Zm9vYmFy"},
               {std::string("\xFF\xFE\x00", 3), u"//4A"}};
  for (const auto& c : cases) {
    std::u16string text;
    EXPECT_EQ(encodeBase64Text(reinterpret_cast<const uint8_t*>(c.bytes.data()), int(c.bytes.size()), text),
              int(c.text.size()));
    EXPECT_EQ(text, c.text);
    uint8_t buffer[16];
    ASSERT_EQ(decodeBase64Text(c.text, buffer, 16), int(c.bytes.size()));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), c.bytes.size()), c.bytes);
  }
}

TEST(Base64Text, RejectsDamagedTextAndSmallBuffers) {
  std::u16string untouched = u"keep";
  EXPECT_EQ(encodeBase64Text(nullptr, 0, untouched), 0);
  EXPECT_EQ(untouched, u"keep");
  // The 9s show at the end whether any refused text wrote to the buffer.
  uint8_t buffer[4] = {9, 9, 9, 9};
  // These cover lengths of 3 and 5, digits after "=", a character outside the alphabet, and
  // padding before the last group.
  for (std::u16string bad : {u"Zg=", u"Z===", u"Zm9v!A==", u"=Zm9", u"Zg==Zg==", u""})
    EXPECT_EQ(decodeBase64Text(bad, buffer, 4), 0);
  EXPECT_EQ(decodeBase64Text(u"Zm9vYmFy", buffer, 4), 0);  // six bytes do not fit
  EXPECT_EQ(buffer[0], 9);
}

TEST(UserKeys, MadeOnceKeptPrivateAndPerPurpose) {
  lumeno::testing::TemporaryHome home;
  auto settings = loadUserKey("settings");
  ASSERT_TRUE(settings);
  // The second call must read the stored file, as a newly drawn key would differ.
  EXPECT_EQ(loadUserKey("settings"), settings);  // stable across calls
  auto columns = loadUserKey("columns");
  ASSERT_TRUE(columns);
  EXPECT_NE(columns, settings);
  struct stat info {};
  ASSERT_EQ(stat((home.path() / ".config/Lumeno/keys/settings.key").c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((home.path() / ".config/Lumeno/keys").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(UserKeys, RandomBytesDiffer) {
  uint8_t a[16] = {}, b[16] = {};
  fillRandom(a, 16);
  fillRandom(b, 16);
  EXPECT_NE(std::memcmp(a, b, 16), 0);
}

}  // namespace
}  // namespace Crypt
