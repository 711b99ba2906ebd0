// Damaged and malicious packages: each gives the failure value (no package,
// no entry, no metadata) and never a crash, a hang or a read outside the
// archive (the sanitizers watch the last).
#include <gtest/gtest.h>

#include "bookpackage/book_package.h"
#include "bookpackage/package_writer.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "testing/scratch.h"
#include "testing/zip64_archives.h"
#include "unzip/directory_budget.h"

namespace lumeno::bookpackage {
namespace {

// Replaces every occurrence of `from` (in the local headers and the central
// directory) by `to` of the same length: the way to make names libzip's
// writer refuses to write.
std::string renamed(std::string archive, std::string_view from, std::string_view to) {
  EXPECT_EQ(from.size(), to.size());
  for (size_t at = archive.find(from); at != std::string::npos; at = archive.find(from, at + to.size()))
    archive.replace(at, from.size(), to);
  return archive;
}

// Sets the uncompressed size of every record (local and central) of the
// archive's only stored entry, as a hostile archive would declare it.
std::string withDeclaredSize(std::string archive, uint32_t size) {
  auto patch = [&](std::string_view signature, size_t offset) {
    for (size_t at = archive.find(signature); at != std::string::npos; at = archive.find(signature, at + 4))
      for (int i = 0; i < 4; ++i) archive[at + offset + i] = char((size >> (8 * i)) & 0xFF);
  };
  patch(std::string_view("PK\x03\x04", 4), 22);
  patch(std::string_view("PK\x01\x02", 4), 24);
  return archive;
}

class HostilePackageTest : public ::testing::Test {
 protected:
  PackageHolder openBytes(const std::string& bytes) {
    testing::writeFile(folder_.path() / "hostile.bpub", bytes);
    return PackageHolder(BookPackage_open(fromNativePath(folder_.path() / "hostile.bpub").c_str()));
  }
  static bool readable(BookPackage* package, const char16_t* name) { return readEntry(package, name).has_value(); }
  testing::ScratchFolder folder_;
};

TEST_F(HostilePackageTest, UnreadableOrMisleadingArchivesDoNotOpen) {
  const std::string good = makeZipArchive({{"AAAA", "first", true}, {"BBBB", "second", true}});
  ASSERT_FALSE(good.empty());
  const size_t directory = good.find(std::string_view("PK\x01\x02", 4));
  std::string brokenDirectory = good;
  brokenDirectory[directory + 2] = 9;
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"not an archive", "plain text, not a ZIP archive at all"},
      {"cut short", good.substr(0, good.size() - 10)},
      {"cut before the directory", good.substr(0, directory)},
      {"damaged central directory", brokenDirectory},
      {"parent segment", renamed(good, "AAAA", "../a")},
      {"inner parent segment", renamed(good, "AAAA", "a/..")},
      {"leading slash", renamed(good, "AAAA", "/etc")},
      {"leading backslash", renamed(good, "AAAA", "\\etc")},
      {"backslash parent", renamed(good, "AAAA", "..\\a")},
      {"drive", renamed(good, "AAAA", "C:aa")},
      {"control character", renamed(good, "AAAA", "a\x01zz")},
      {"duplicate names", renamed(good, "BBBB", "AAAA")},
      {"duplicate by separator", renamed(renamed(good, "AAAA", "a/bb"), "BBBB", "a\\bb")},
      {"folder escaping", makeZipArchive({{"../", ""}, {"a", "x"}})},
  };
  for (const auto& c : cases) EXPECT_FALSE(openBytes(c.bytes)) << c.what;
}

// Entries are bounded by the memory their directory costs, not by a count:
// a ZIP64 directory past 65536 entries opens, one the budget cannot hold or
// one that declares more entries than its bytes can hold does not.
TEST_F(HostilePackageTest, EntriesAreBoundedByTheMemoryOfTheirDirectory) {
  for (const uint32_t count : {3u, 70000u}) {
    PackageHolder package = openBytes(testing::emptyEntriesArchive(count));
    ASSERT_TRUE(package) << count;
    EXPECT_EQ(BookPackage_entryCount(package.get()), int32_t(count));
    EXPECT_TRUE(readable(package.get(), utf8ToUtf16("e" + std::to_string(count - 1)).c_str()));
  }
  // Names of 54 bytes: the directory's bytes alone pass the budget.
  const uint64_t overBudget = unzip::kDirectoryBudget / 100;
  const struct {
    const char* what;
    uint64_t members, bytes;
  } refused[] = {
      {"over the budget", overBudget, overBudget * 100},
      {"more entries than bytes", 50'000'000, 1000},
  };
  for (const auto& c : refused) {
    testing::writeDeclaredDirectory(folder_.path() / "declared.bpub", c.members, c.bytes);
    EXPECT_FALSE(PackageHolder(BookPackage_open(fromNativePath(folder_.path() / "declared.bpub").c_str()))) << c.what;
  }
}

TEST_F(HostilePackageTest, EntriesPastTheLimitsOrDamagedCannotBeRead) {
  const std::string oversized = withDeclaredSize(makeZipArchive({{"big", "tiny", true}}), (256u << 20) + 1);
  PackageHolder package = openBytes(oversized);
  if (package) {  // libzip may already refuse to open it
    EXPECT_FALSE(readable(package.get(), u"big"));
  }

  const std::string lying = withDeclaredSize(makeZipArchive({{"big", "tiny", true}}), 3);
  package = openBytes(lying);
  if (package) {
    EXPECT_FALSE(readable(package.get(), u"big"));
  }

  std::string corrupt = makeZipArchive({{"good", "intact", true}, {"bad", "CONTENT", true}});
  corrupt.replace(corrupt.find("CONTENT"), 7, "CONTEXT");  // the CRC no longer matches
  package = openBytes(corrupt);
  ASSERT_TRUE(package);
  EXPECT_FALSE(readable(package.get(), u"bad"));
  EXPECT_FALSE(readable(package.get(), u"bad"));  // a failed read is not remembered as a success
  EXPECT_TRUE(readable(package.get(), u"good"));
}

TEST_F(HostilePackageTest, BadMetadataIsLeftOutAndTheBookStillOpens) {
  std::string huge = "[metadata]\ntitle=big\n";
  while (huge.size() < 10u << 20) huge += "padding=0123456789012345678901234567890123456789\n";
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"10 MB", huge},
      {"not UTF-8", "[metadata]\ntitle=\xC7\xD1\xB1\xDB\n"},  // CP949, not UTF-8
      {"UTF-16", std::string("\xFF\xFE[\0m\0", 6)},
      {"no section", "title=loose\n"},
      {"other section", "[other]\ntitle=elsewhere\n"},
  };
  for (const auto& c : cases) {
    PackageHolder package = openBytes(makeZipArchive({{"doc.xml", "<a/>"}, {"META-INF/package.ini", c.text}}));
    ASSERT_TRUE(package) << c.what;
    EXPECT_EQ(BookPackage_getMeta(package.get(), u"title"), nullptr) << c.what;
    EXPECT_TRUE(readable(package.get(), u"doc.xml")) << c.what;
  }
}

TEST_F(HostilePackageTest, LegacyKoreanNamesAreReadAsCp949) {
  // "한글.jpg" in CP949, as Korean Windows archivers wrote it.
  PackageHolder package = openBytes(renamed(makeZipArchive({{"XXXX.jpg", "jpeg", true}}), "XXXX", "\xC7\xD1\xB1\xDB"));
  ASSERT_TRUE(package);
  EXPECT_TRUE(readable(package.get(), u"한글.jpg"));
}

}  // namespace
}  // namespace lumeno::bookpackage
