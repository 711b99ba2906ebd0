/*
 * Checks reading and writing of INI settings against small files in a scratch folder and against
 * text in memory. One sample text feeds most of the reading tests, so the lookups by file, by
 * section and from a single reading must agree on its duplicates, quotes and odd numbers. The
 * writing tests start from a short file, apply changes in turn and compare the whole text
 * afterwards, which shows both the change and what was left alone. Refused or failed writes must
 * return false and leave existing text as it was.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <tuple>

#include "platform/ini_file.h"
#include "platform/text.h"
#include "testing/scratch.h"

namespace lumeno {
namespace {

// Shared by several tests, so a changed line can move more than one expectation. The in-memory
// test reads the first section by position: AutoRun, its duplicate and Quoted must stay at its
// start in this order. The second [updater] differs from the first only in case and holds a key of
// its own, which shows whether the two get merged.
const char kSample[] =
    "; settings of the reader\n"
    "[Updater]\n"
    "AutoRun = 1 \n"
    "autorun=2\n"
    "Quoted=\"  spaced  \"\n"
    "Single='x'\n"
    "Lone=\"x\n"
    "Empty=\n"
    "Equals=a=b\n"
    "  Padded Key  =  padded value  \n"
    "no equals sign here\n"
    "Inline=5 ; not a comment on Windows\n"
    "[ Numbers ]\n"
    "plain=42\n"
    "negative=-17\n"
    "plus=+8\n"
    "hex=0x1F\n"
    "negativeHex=-0x10\n"
    "trailing=55zz\n"
    "garbage=zz55\n"
    "spaces=   12   \n"
    "wraps=4294967297\n"
    "quotedNumber=\"33\"\n"
    "justSign=-\n"
    "empty=\n"
    "[updater]\n"
    "AutoRun=3\n"
    "Second=only in the duplicate section\n"
    "[한글]\n"
    "이름=값\n";

TEST(IniFile, ReadsStringsWithWindowsRules) {
  testing::ScratchFolder folder;
  const auto file = folder.path() / "setinfo.ini";
  testing::writeFile(file, kSample);
  // The fallback used below occurs nowhere in the sample, so a key that is present but empty can
  // be told from one that is not found.
  struct Case {
    std::u16string_view section, key, expected;
  } cases[] = {
      {u"Updater", u"AutoRun", u"1"},          // first duplicate key wins; value trimmed
      {u"UPDATER", u"autorun", u"1"},          // sections and keys ignore case
      {u" Updater ", u" AutoRun ", u"1"},      // names are trimmed
      {u"Updater", u"Quoted", u"  spaced  "},  // one pair of quotes stripped, inside kept
      {u"Updater", u"Single", u"x"},           // single quotes too
      {u"Updater", u"Lone", u"\"x"},           // unmatched quote stays
      {u"Updater", u"Empty", u""},             // present but empty: not the fallback
      {u"Updater", u"Equals", u"a=b"},         // split at the first "="
      {u"Updater", u"Padded Key", u"padded value"},
      {u"Updater", u"Inline", u"5 ; not a comment on Windows"},
      {u"Updater", u"Second", u"(fallback)"},  // only the first duplicate section counts
      {u"Updater", u"no equals sign here", u"(fallback)"},
      {u"Updater", u"; settings of the reader", u"(fallback)"},
      {u"Numbers", u"plain", u"42"},  // "[ Numbers ]" is trimmed
      {u"한글", u"이름", u"값"},
      {u"Missing", u"AutoRun", u"(fallback)"},
      {u"Updater", u"Missing", u"(fallback)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(getPrivateProfileString(c.section, c.key, u"(fallback)", file), c.expected)
        << utf16ToUtf8(c.section) << "/" << utf16ToUtf8(c.key);
  // A file that does not exist reads like one without the key.
  EXPECT_EQ(getPrivateProfileString(u"Updater", u"AutoRun", u"(fallback)", folder.path() / "absent.ini"),
            u"(fallback)");
}

TEST(IniFile, ReadsASectionOfTextInMemoryByTheSameRules) {
  auto values = iniSectionValues(kSample, u"updater");
  // Stops the test before the indexing below could run past the end of a short result.
  ASSERT_GE(values.size(), 4u);
  EXPECT_EQ(values[0], std::pair(std::u16string(u"AutoRun"), std::u16string(u"1")));  // first duplicate wins
  // Quoted comes directly after AutoRun, so the repeated "autorun=2" has been dropped and does not
  // take a place of its own.
  EXPECT_EQ(values[1], std::pair(std::u16string(u"Quoted"), std::u16string(u"  spaced  ")));
  for (const auto& [key, value] : values) EXPECT_NE(key, u"Second");  // only the first such section
  EXPECT_EQ(iniSectionValues(kSample, u"한글"),
            (std::vector<std::pair<std::u16string, std::u16string>>{{u"이름", u"값"}}));
  EXPECT_TRUE(iniSectionValues(kSample, u"Missing").empty());
}

TEST(IniFile, ReadsEverySectionOfTextInMemoryAsTheFileFunctionsDo) {
  testing::ScratchFolder folder;
  const auto file = folder.path() / "setinfo.ini";
  testing::writeFile(file, kSample);
  // Parsed from the text, while the names and values it is compared with come partly from the
  // file, so the two ways of reading are held to the same rules.
  const std::vector<IniSection> sections = iniSections(kSample);
  std::vector<std::u16string> names;
  for (const IniSection& section : sections) {
    names.push_back(section.name);
    EXPECT_EQ(section.values, iniSectionValues(kSample, section.name)) << utf16ToUtf8(section.name);
    for (const auto& [key, value] : section.values)
      EXPECT_EQ(value, getPrivateProfileString(section.name, key, u"-", file)) << utf16ToUtf8(key);
  }
  // Comparing the vectors checks the order of the sections as well as their names.
  EXPECT_EQ(names, getPrivateProfileSectionNames(file));
}

// The fallback is -5 so that it differs from 0: text without leading digits, such as "zz55" or a
// lone "-", gives 0, while an empty value or a missing key gives the fallback. Digits count up to
// the first other character, so "55zz" is 55, and the result wraps at 32 bits: 4294967297 is 2^32
// + 1 and gives 1.
TEST(IniFile, ReadsNumbersLikeGetPrivateProfileInt) {
  testing::ScratchFolder folder;
  const auto file = folder.path() / "setinfo.ini";
  testing::writeFile(file, kSample);
  struct Case {
    std::u16string_view key;
    int32_t expected;
  } cases[] = {
      {u"plain", 42},    {u"negative", -17}, {u"plus", 8},     {u"hex", 31},  {u"negativeHex", -16},
      {u"trailing", 55}, {u"garbage", 0},    {u"spaces", 12},  {u"wraps", 1}, {u"quotedNumber", 33},
      {u"justSign", 0},  {u"empty", -5},     {u"missing", -5},
  };
  for (const auto& c : cases)
    EXPECT_EQ(getPrivateProfileInt(u"numbers", c.key, -5, file), c.expected) << utf16ToUtf8(c.key);
  EXPECT_EQ(getPrivateProfileInt(u"Updater", u"AutoRun", 7, folder.path() / "absent.ini"), 7);
}

// One reading of a file answers every lookup as the file functions did on
// it, with the file gone after the read.
TEST(IniFile, AReadingAnswersFromTheFileAsItWasReadOnce) {
  testing::ScratchFolder folder;
  const auto file = folder.path() / "setinfo.ini";
  testing::writeFile(file, kSample);
  // Filled through the file functions while the file still exists; the reading must give the same
  // answers after it is removed.
  std::vector<std::tuple<std::u16string, std::u16string, std::u16string, int32_t>> expected;
  for (const IniSection& section : iniSections(kSample))
    for (const auto& [key, value] : section.values)
      expected.emplace_back(section.name, key, getPrivateProfileString(section.name, key, u"-", file),
                            getPrivateProfileInt(section.name, key, -5, file));
  // The sample's own keys never reach the fallback for text, so two misses are added by hand: an
  // unknown key in a known section, and an unknown section.
  expected.emplace_back(u"numbers", u"missing", u"-", -5);
  expected.emplace_back(u"Missing", u"plain", u"-", -5);
  const PrivateProfileReading reading(file);
  std::filesystem::remove(file);
  for (const auto& [section, key, text, number] : expected) {
    EXPECT_EQ(reading.string(section, key, u"-"), text) << utf16ToUtf8(section) << "/" << utf16ToUtf8(key);
    EXPECT_EQ(reading.integer(section, key, -5), number) << utf16ToUtf8(section) << "/" << utf16ToUtf8(key);
  }
  // Built after the removal, so there is nothing to read and each lookup gives its fallback.
  const PrivateProfileReading absent(file);
  EXPECT_EQ(absent.string(u"numbers", u"plain", u"-"), u"-");
  EXPECT_EQ(absent.integer(u"numbers", u"plain", 7), 7);
}

TEST(IniFile, ReadsUtf16FilesWithByteOrderMark) {
  testing::ScratchFolder folder;
  const auto file = folder.path() / "wide.ini";
  // FF FE marks little-endian UTF-16, so the loop puts the low byte first: "[" becomes 5B 00 and
  // U+C139 becomes 39 C1.
  std::string bytes = "\xFF\xFE";
  for (char16_t c : std::u16string(u"[섹션]\r\n키=값 1\r\n")) {
    bytes.push_back(char(c & 0xFF));
    bytes.push_back(char(c >> 8));
  }
  testing::writeFile(file, bytes);
  EXPECT_EQ(getPrivateProfileString(u"섹션", u"키", u"", file), u"값 1");
  // A write turns the file into UTF-8 and keeps what was there.
  ASSERT_TRUE(writePrivateProfileString(u"섹션", u"새", u"2", file));
  // The byte order mark is gone, and the added line takes the CRLF line ends the file already had.
  EXPECT_EQ(testing::readFile(file), "[섹션]\r\n키=값 1\r\n새=2\r\n");
}

TEST(IniFile, AValueSetAgainAsItStandsLeavesTheFileUnwritten) {
  testing::ScratchFolder folder;
  const auto file = folder.path() / "setinfo.ini";
  testing::writeFile(file, "[View]\nZoom=100\n");
  // Gives 0 when the file cannot be examined, so a file lost in a write does not pass for an
  // unchanged one.
  auto inode = [&] {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
  };
  const auto before = inode();
  // An atomic write replaces the file, and with it the inode.
  EXPECT_TRUE(writePrivateProfileString(u"View", u"Zoom", u"100", file));
  EXPECT_EQ(inode(), before);
  EXPECT_TRUE(writePrivateProfileString(u"View", u"Zoom", u"120", file));
  EXPECT_NE(inode(), before);
  EXPECT_EQ(testing::readFile(file), "[View]\nZoom=120\n");
}

// Several keys in one replacement end as the single writes in turn leave
// the file, refused keys left out in both.
TEST(IniFile, AGroupOfWritesEndsAsTheWritesOneByOne) {
  testing::ScratchFolder folder;
  const std::string start = "; settings\r\n[BookView]\r\nLineSpace=20\r\nDup=1\r\n\r\n[Skin]\r\nBgName=default\r\n";
  // The order matters: BgName is deleted and later set again, and nextPageScale is set twice, so
  // the last entry must win. The padded " bookview " and the lower-case "dup" have to find the
  // existing names. The key and the value with a line break are the two refused.
  const std::vector<PrivateProfileEntry> entries = {
      {u"BookView", u"LineSpace", u"24"}, {u"Skin", u"BgName", std::nullopt},      {u"pdf", u"nextPageScale", u"0"},
      {u"BookView", u"bad\nkey", u"x"},   {u" bookview ", u"TextAlign", u"\"1\""}, {u"pdf", u"nextPageScale", u"2"},
      {u"Skin", u"BgName", u"white"},     {u"Book", u"Path", u"line\nbreak"},      {u"BookView", u"dup", u"3"},
  };
  const auto one = folder.path() / "one.ini", group = folder.path() / "group.ini";
  testing::writeFile(one, start);
  testing::writeFile(group, start);
  for (const PrivateProfileEntry& entry : entries) {
    // An empty optional stays empty here and asks for the key to be deleted.
    const std::optional<std::u16string_view> value = entry.value;
    writePrivateProfileString(entry.section, entry.key, value, one);
  }
  EXPECT_FALSE(writePrivateProfileStrings(entries, group)) << "two entries are refused";
  EXPECT_EQ(testing::readFile(group), testing::readFile(one));
  // Without this, two files that were both left untouched would pass as equal.
  EXPECT_NE(testing::readFile(group), start);
  EXPECT_TRUE(writePrivateProfileStrings({}, group));
  EXPECT_FALSE(writePrivateProfileStrings(entries, folder.path() / "missing" / "x.ini"));
}

TEST(IniFile, WritesChangeOnlyTheirOwnLines) {
  testing::ScratchFolder folder;
  const auto file = folder.path() / "setinfo.ini";
  testing::writeFile(file,
                     "; keep me\n"
                     "[Updater]\n"
                     "AutoRun=1\n"
                     "\n"
                     "; about the view\n"
                     "[View]\n"
                     "Zoom=100\n");
  // The steps run in turn on one file, each on the result of the one before; a step without a
  // value deletes its key.
  struct Step {
    std::u16string_view section, key;
    std::optional<std::u16string_view> value;
  } steps[] = {
      {u"updater", u"AUTORUN", u"0"},      // replaces in place, keeps the key's spelling
      {u"Updater", u"Channel", u"beta"},   // new key after the section's last entry
      {u"View", u"Zoom", std::nullopt},    // deletes the key
      {u"View", u"Absent", std::nullopt},  // deleting nothing succeeds
      {u"새 구역", u"키", u"값"},          // new section at the end
  };
  for (const auto& step : steps) ASSERT_TRUE(writePrivateProfileString(step.section, step.key, step.value, file));
  // Channel goes in before the blank line, so the comment about the view stays next to [View].
  // That section keeps its header after losing its only key, and a blank line sets off the new
  // section.
  EXPECT_EQ(testing::readFile(file),
            "; keep me\n"
            "[Updater]\n"
            "AutoRun=0\n"
            "Channel=beta\n"
            "\n"
            "; about the view\n"
            "[View]\n"
            "\n"
            "[새 구역]\n"
            "키=값\n");
  EXPECT_EQ(getPrivateProfileSectionNames(file), (std::vector<std::u16string>{u"Updater", u"View", u"새 구역"}));
  EXPECT_EQ(getPrivateProfileKeyNames(u"UPDATER", file), (std::vector<std::u16string>{u"AutoRun", u"Channel"}));
}

TEST(IniFile, DeletingADuplicatedKeyRevealsTheNext) {
  testing::ScratchFolder folder;
  const auto file = folder.path() / "a.ini";
  testing::writeFile(file, "[s]\r\nk=1\r\nk=2\r\n");
  // Only the first "k" goes. Lookups take the first match, so the value 2 that it hid is now the
  // one found.
  ASSERT_TRUE(writePrivateProfileString(u"s", u"k", std::nullopt, file));
  EXPECT_EQ(getPrivateProfileString(u"s", u"k", u"", file), u"2");
  EXPECT_EQ(testing::readFile(file), "[s]\r\nk=2\r\n");  // the file's own line ends are kept
}

TEST(IniFile, DeletesWholeSections) {
  testing::ScratchFolder folder;
  const auto file = folder.path() / "a.ini";
  testing::writeFile(file, "[a]\nx=1\n[B]\ny=2\n; comment of b\n[c]\nz=3\n[b]\nw=4\n");
  // Unlike a lookup, which stops at the first section of a name, deletion takes both [B] and [b],
  // along with the comment line inside the first.
  ASSERT_TRUE(deletePrivateProfileSection(u"b", file));
  EXPECT_EQ(testing::readFile(file), "[a]\nx=1\n[c]\nz=3\n");
  EXPECT_TRUE(deletePrivateProfileSection(u"absent", file));
  EXPECT_TRUE(getPrivateProfileKeyNames(u"b", file).empty());
}

TEST(IniFile, NewFilesArePrivateAndMissingFoldersFail) {
  testing::ScratchFolder folder;
  const auto file = folder.path() / "new.ini";
  ASSERT_TRUE(writePrivateProfileString(u"Updater", u"AutoRun", u"1", file));
  EXPECT_EQ(testing::readFile(file), "[Updater]\nAutoRun=1\n");
  struct stat info {};
  stat(file.c_str(), &info);
  // The mask drops the file type bits; what remains is read and write for the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);  // no temporary left

  // The write fails and does not create the folder to make room for the file.
  EXPECT_FALSE(writePrivateProfileString(u"Updater", u"AutoRun", u"1", folder.path() / "absent/new.ini"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "absent"));
}

// Each case would read back as something other than what was asked for. Key "k=x" with value "1"
// would be stored as "k=x=1", which splits at the first "=" into key "k" and value "x=1"; key ";k"
// would turn into a comment; the line breaks would start new lines or sections.
TEST(IniFile, RefusesTextThatWouldStartLinesOfItsOwn) {
  testing::ScratchFolder folder;
  const auto file = folder.path() / "a.ini";
  testing::writeFile(file, "[s]\nk=1\n");
  struct Case {
    std::u16string_view section, key, value;
  } cases[] = {
      {u"s", u"k", u"1\n[other]\nx=2"},
      {u"s", u"k=x", u"1"},
      {u"s]\r\n[t", u"k", u"1"},
      {u"s", u"j\nk", u"1"},
      {u"s", u";k", u"1"},
  };
  for (const auto& c : cases) EXPECT_FALSE(writePrivateProfileString(c.section, c.key, c.value, file));
  EXPECT_EQ(testing::readFile(file), "[s]\nk=1\n");
}

}  // namespace
}  // namespace lumeno
