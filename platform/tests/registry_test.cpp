/*
 * Exercises the registry from both sides: through its functions, which write, read, list and
 * delete values under a root and key, and through the text file that stores them. Each test builds
 * its own TemporaryHome, so it starts from an empty store and leaves nothing to the next. The
 * tests of permissions, rewriting and damage look at or prepare the store file directly, so they
 * depend on its place and format.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/registry.h"
#include "testing/scratch.h"

namespace lumeno {
namespace {

constexpr auto kUser = RegistryRoot::CurrentUser;
// Tests below also spell this key in other cases, such as software\lumeno\vantiroshelf; they reach
// the same key because lookups ignore case.
constexpr std::u16string_view kShelfKey = u"SOFTWARE\\Lumeno\\VantiroShelf";

// Keeps only the nine permission bits, without the file type. info starts zeroed, so a missing
// path gives 0, which matches none of the expected modes.
mode_t modeOf(const std::filesystem::path& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

TEST(Registry, ValuesOfEveryTypeRoundTrip) {
  testing::TemporaryHome home;
  // The values aim at what a line-based text store with % escapes could spoil: line ends, tabs,
  // percent signs, quotes and backslashes, a zero byte and a 0x0A byte in binary data. The empty
  // string, the empty binary and both ends of the 32-bit range are the edge cases.
  const RegistryValue values[] = {
      RegistryValue::string(u"/home/u/내 책/Vantiro Books"),
      RegistryValue::string(u"line one\r\nline\ttwo 100% \"quoted\" \\ back"),
      RegistryValue::string(u""),
      RegistryValue::string(u"%APPDATA%\\Lumeno", RegistryType::ExpandString),
      RegistryValue::dword(0),
      RegistryValue::dword(0xFFFFFFFF),
      RegistryValue::binary({0x00, 0xFF, 0x0A, 0x20}),
      RegistryValue::binary({}),
  };
  for (size_t i = 0; i < std::size(values); ++i) {
    // Indexes 0 to 7 give the names "value a" to "value h", each with a space that the store has
    // to carry as well.
    std::u16string name = u"value " + std::u16string(1, char16_t(u'a' + i));
    ASSERT_TRUE(writeRegistryValue(kUser, kShelfKey, name, values[i]));
  }
  // Reading starts only after the last write, so a write that harms an earlier value is noticed
  // too.
  for (size_t i = 0; i < std::size(values); ++i) {
    std::u16string name = u"value " + std::u16string(1, char16_t(u'a' + i));
    EXPECT_EQ(readRegistryValue(kUser, kShelfKey, name), values[i]) << i;
  }
  // The unnamed (default) value and names with awkward characters are names like any other.
  for (std::u16string_view name : {u"", u"이름 %20 =\n x"}) {
    ASSERT_TRUE(writeRegistryValue(kUser, kShelfKey, name, RegistryValue::dword(7)));
    EXPECT_EQ(readRegistryDword(kUser, kShelfKey, name), 7u);
  }
}

TEST(Registry, KeysAndNamesIgnoreCaseAndKeepTheirFirstSpelling) {
  testing::TemporaryHome home;
  ASSERT_TRUE(
      writeRegistryValue(kUser, u"Software\\Lumeno\\VantiroShelf", u"bookFolder", RegistryValue::string(u"/a")));
  // Forward slashes, a trailing separator and another case still lead to the key made above. The
  // write replaces "/a" with "/b", while the listings below keep the first spelling.
  ASSERT_TRUE(writeRegistryValue(kUser, u"SOFTWARE/LUMENO/vantiroshelf/", u"BOOKFOLDER", RegistryValue::string(u"/b")));
  EXPECT_EQ(readRegistryString(kUser, u"software\\lumeno\\VANTIROSHELF", u"BookFolder"), u"/b");
  EXPECT_EQ(registryValueNames(kUser, kShelfKey), std::vector<std::u16string>{u"bookFolder"});
  EXPECT_EQ(registrySubKeyNames(kUser, u"software\\lumeno"), std::vector<std::u16string>{u"VantiroShelf"});
  // Leading and doubled separators do not count. The key exists although no value was written to
  // it directly, only to a key below it.
  EXPECT_TRUE(registryKeyExists(kUser, u"\\Software\\\\Lumeno"));
}

TEST(Registry, NamesListInCreationOrder) {
  testing::TemporaryHome home;
  // This order is neither alphabetical nor its reverse, so a sorted listing would fail. Each name
  // serves as a value and as a subkey, which lets one expected list check both.
  for (std::u16string_view name : {u"zeta", u"alpha", u"mid"}) {
    ASSERT_TRUE(writeRegistryValue(kUser, kShelfKey, name, RegistryValue::dword(1)));
    ASSERT_TRUE(writeRegistryValue(kUser, std::u16string(kShelfKey) + u"\\" + std::u16string(name), u"x",
                                   RegistryValue::dword(1)));
  }
  ASSERT_TRUE(writeRegistryValue(kUser, kShelfKey, u"alpha", RegistryValue::dword(2)));  // rewrite keeps place
  const std::vector<std::u16string> expected{u"zeta", u"alpha", u"mid"};
  EXPECT_EQ(registryValueNames(kUser, kShelfKey), expected);
  EXPECT_EQ(registrySubKeyNames(kUser, kShelfKey), expected);
}

TEST(Registry, TypedReadsAnswerNothingForMissingOrOtherTypes) {
  testing::TemporaryHome home;
  ASSERT_TRUE(writeRegistryValue(kUser, kShelfKey, u"text", RegistryValue::string(u"12")));
  ASSERT_TRUE(
      writeRegistryValue(kUser, kShelfKey, u"expand", RegistryValue::string(u"%HOME%", RegistryType::ExpandString)));
  ASSERT_TRUE(writeRegistryValue(kUser, kShelfKey, u"number", RegistryValue::dword(12)));
  // Nothing is converted between types: the text "12" is no number, and the number 12 is no text.
  EXPECT_EQ(readRegistryDword(kUser, kShelfKey, u"text"), std::nullopt);
  EXPECT_EQ(readRegistryString(kUser, kShelfKey, u"number"), std::nullopt);
  // A string read accepts the expandable type too, and returns the text with its %HOME% left as it
  // stands.
  EXPECT_EQ(readRegistryString(kUser, kShelfKey, u"expand"), u"%HOME%");
  EXPECT_EQ(readRegistryString(kUser, kShelfKey, u"absent"), std::nullopt);
  // A missing key answers like a missing value, so callers need not check for the key first.
  EXPECT_EQ(readRegistryString(kUser, u"Software\\Absent", u"text"), std::nullopt);
  EXPECT_FALSE(registryKeyExists(kUser, u"Software\\Absent"));
  EXPECT_TRUE(registryValueNames(kUser, u"Software\\Absent").empty());
}

TEST(Registry, DeletesValuesAndWholeKeys) {
  testing::TemporaryHome home;
  ASSERT_TRUE(writeRegistryValue(kUser, kShelfKey, u"a", RegistryValue::dword(1)));
  ASSERT_TRUE(writeRegistryValue(kUser, kShelfKey, u"b", RegistryValue::dword(2)));
  // Makes two levels below the shelf key, so that deleting the key has to take a whole subtree
  // along.
  ASSERT_TRUE(writeRegistryValue(kUser, std::u16string(kShelfKey) + u"\\Sub\\Deeper", u"c", RegistryValue::dword(3)));

  EXPECT_TRUE(deleteRegistryValue(kUser, kShelfKey, u"A"));
  // The line above already removed the value under its other case; false means there was nothing
  // left to delete.
  EXPECT_FALSE(deleteRegistryValue(kUser, kShelfKey, u"a"));
  EXPECT_EQ(registryValueNames(kUser, kShelfKey), std::vector<std::u16string>{u"b"});

  EXPECT_TRUE(deleteRegistryKey(kUser, u"software\\lumeno\\vantiroshelf"));
  EXPECT_FALSE(registryKeyExists(kUser, kShelfKey));
  EXPECT_FALSE(registryKeyExists(kUser, std::u16string(kShelfKey) + u"\\Sub"));
  // Deletion stops at the named key: the parent stays, although its only subkey is gone.
  EXPECT_TRUE(registryKeyExists(kUser, u"Software\\Lumeno"));
  EXPECT_FALSE(deleteRegistryKey(kUser, kShelfKey));
  EXPECT_FALSE(deleteRegistryKey(kUser, u""));  // a root stays
  EXPECT_FALSE(deleteRegistryValue(kUser, u"Software\\Absent", u"x"));
}

TEST(Registry, RootsAreSeparatePrivateFiles) {
  testing::TemporaryHome home;
  ASSERT_TRUE(writeRegistryValue(kUser, kShelfKey, u"where", RegistryValue::string(u"user")));
  // The same key and name go to both roots with different text; if the roots shared a store, the
  // second write would show in both reads.
  ASSERT_TRUE(writeRegistryValue(RegistryRoot::LocalMachine, kShelfKey, u"where", RegistryValue::string(u"machine")));
  EXPECT_EQ(readRegistryString(kUser, kShelfKey, u"where"), u"user");
  EXPECT_EQ(readRegistryString(RegistryRoot::LocalMachine, kShelfKey, u"where"), u"machine");

  const auto userFolder = home.path() / ".config/Lumeno/registry";
  // The modes are compared exactly, so a single bit for group or others fails the test, on the
  // folder above the registry as well.
  EXPECT_EQ(modeOf(home.path() / ".config/Lumeno"), 0700u);
  EXPECT_EQ(modeOf(userFolder), 0700u);
  EXPECT_EQ(modeOf(userFolder / "registry.txt"), 0600u);
  EXPECT_EQ(modeOf(home.path() / "machine/registry/registry.txt"), 0600u);
  // Nothing but the store itself is left in the folder (no temporary files).
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(userFolder), {}), 1);
}

TEST(Registry, AValueSetAgainAsItStandsLeavesTheStoreUnwritten) {
  testing::TemporaryHome home;
  const auto store = home.path() / ".config/Lumeno/registry/registry.txt";
  // Gives the inode number of the store file, or 0 when there is none, as a sign of whether a
  // write replaced the file.
  auto inode = [&] {
    struct stat info {};
    return ::stat(store.c_str(), &info) == 0 ? info.st_ino : 0;
  };
  ASSERT_TRUE(writeRegistryValue(kUser, kShelfKey, u"Left", RegistryValue::dword(40)));
  ASSERT_TRUE(writeRegistryValue(kUser, kShelfKey, u"Name", RegistryValue::string(u"책")));
  // Taken after both values are in, since each of those writes changes the store and so replaces
  // the file.
  const auto before = inode();
  // An atomic write replaces the file, and with it the inode.
  // (Checked after each write: two replacements may hand the first inode
  // number back.)
  EXPECT_TRUE(writeRegistryValue(kUser, kShelfKey, u"Left", RegistryValue::dword(40)));
  EXPECT_EQ(inode(), before);
  EXPECT_TRUE(writeRegistryValue(kUser, kShelfKey, u"Name", RegistryValue::string(u"책")));
  EXPECT_EQ(inode(), before);
  EXPECT_TRUE(writeRegistryValue(kUser, kShelfKey, u"Name", RegistryValue::string(u"책", RegistryType::ExpandString)));
  EXPECT_NE(inode(), before) << "another type is another value";
  EXPECT_EQ(readRegistryValue(kUser, kShelfKey, u"Name"), RegistryValue::string(u"책", RegistryType::ExpandString));
  // Replacing the file for Name must carry over the values that did not change.
  EXPECT_EQ(readRegistryDword(kUser, kShelfKey, u"Left"), 40u);
}

// One reading of a key answers as the single reads did, with the key gone
// after the read.
TEST(Registry, AKeyReadOnceAnswersAsItsValuesStoodAtTheRead) {
  testing::TemporaryHome home;
  ASSERT_TRUE(writeRegistryValue(kUser, kShelfKey, u"Left", RegistryValue::dword(40)));
  ASSERT_TRUE(writeRegistryValue(kUser, kShelfKey, u"Folder",
                                 RegistryValue::string(u"%HOME%\\책", RegistryType::ExpandString)));
  ASSERT_TRUE(writeRegistryValue(kUser, kShelfKey, u"id", RegistryValue::binary({1, 2, 3})));
  ASSERT_TRUE(writeRegistryValue(kUser, std::u16string(kShelfKey) + u"\\Child", u"Left", RegistryValue::dword(9)));
  // "LEFT" and "folder" differ in case from the stored names, and "Missing" was never written, so
  // the comparison covers inexact and failed lookups too.
  const char16_t* names[] = {u"Left", u"LEFT", u"folder", u"id", u"Missing"};
  // Holds the three ways to ask for one name. At most one typed answer is present: "Left" has a
  // number but no text, "Folder" text but no number, and "id" neither.
  struct Answers {
    std::optional<RegistryValue> value;
    std::optional<std::u16string> text;
    std::optional<uint32_t> number;
  };
  std::vector<Answers> expected;
  for (const char16_t* name : names)
    expected.push_back({readRegistryValue(kUser, u"software\\lumeno\\vantiroshelf", name),
                        readRegistryString(kUser, kShelfKey, name), readRegistryDword(kUser, kShelfKey, name)});
  // The order matters: the single reads above need the key in place, and the deletion below comes
  // after this reading, so its answers can come only from what it took in here.
  const RegistryKeyReading reading(kUser, u"software\\lumeno\\vantiroshelf");
  ASSERT_TRUE(deleteRegistryKey(kUser, kShelfKey));
  for (size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(reading.value(names[i]), expected[i].value) << i;
    EXPECT_EQ(reading.string(names[i]), expected[i].text) << i;
    EXPECT_EQ(reading.dword(names[i]), expected[i].number) << i;
  }
  EXPECT_EQ(reading.dword(u"Left"), 40u) << "the key's own value, not its child's";
  EXPECT_EQ(reading.string(u"Folder"), u"%HOME%\\책");
  // Reading a key that is already gone still gives a usable object; it just has no values.
  const RegistryKeyReading gone(kUser, kShelfKey);
  EXPECT_EQ(gone.value(u"Left"), std::nullopt);
}

TEST(Registry, WriteFailsWhenTheStoreCannotBeMade) {
  testing::TemporaryHome home;
  testing::writeFile(home.path() / "not-a-folder", "x");
  // A plain file stands where the machine folder should be, so no folder can be made below it.
  // Unlike a lack of permissions, this stops the superuser too.
  setenv("LUMENO_MACHINE_DIR", (home.path() / "not-a-folder").c_str(), 1);
  EXPECT_FALSE(writeRegistryValue(RegistryRoot::LocalMachine, kShelfKey, u"x", RegistryValue::dword(1)));
  EXPECT_EQ(readRegistryDword(RegistryRoot::LocalMachine, kShelfKey, u"x"), std::nullopt);
}

TEST(Registry, DamagedLinesCostOnlyTheirOwnEntries) {
  testing::TemporaryHome home;
  // The K line names the key that the V lines after it belong to; each V line holds a name, a type
  // number and the data, with special characters as % escapes. The bad entries fail in different
  // ways: 42x is no whole number, 9 is no known type, %Z1 is no hex escape, and one line ends
  // before its data.
  testing::writeFile(home.path() / ".config/Lumeno/registry/registry.txt",
                     "Lumeno registry 1\n"
                     "K Software\\Lumeno\n"
                     "V good 4 42\n"
                     "V bad-number 4 42x\n"
                     "V bad-type 9 x\n"
                     "V bad-escape 1 %Z1\n"
                     "V truncated 1\n"
                     "garbage line\n"
                     "V also-good 1 a%20b\n");
  EXPECT_EQ(readRegistryDword(kUser, u"Software\\Lumeno", u"good"), 42u);
  EXPECT_EQ(readRegistryString(kUser, u"Software\\Lumeno", u"also-good"), u"a b");
  // The exact list shows that damaged entries are dropped, not kept with some default. also-good
  // comes after all of them, so reading goes on past the damage and still under the same key.
  EXPECT_EQ(registryValueNames(kUser, u"Software\\Lumeno"), (std::vector<std::u16string>{u"good", u"also-good"}));
}

}  // namespace
}  // namespace lumeno
