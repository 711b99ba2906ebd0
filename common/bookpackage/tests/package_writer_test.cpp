/*
 * Builds packages in memory with makeBookPackage or on disk with writeBookPackage, then opens them
 * again through BookPackage_open, so that writer and reader are checked against each other. The
 * refusal cases need no file, since makeBookPackage reports a bad entry or metadata pair through
 * its result and the error text. Tests that touch the disk work in a ScratchFolder.
 */
#include <gtest/gtest.h>

#include "bookpackage/book_package.h"
#include "bookpackage/package_writer.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "testing/scratch.h"

namespace lumeno::bookpackage {
namespace {

TEST(PackageWriter, RefusesWhatTheReaderWouldRefuse) {
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    Metadata metadata;
  } cases[] = {
      {"parent segment", {{"../evil", "x"}}, {}},
      {"leading slash", {{"/evil", "x"}}, {}},
      {"leading backslash", {{"\\evil", "x"}}, {}},
      {"empty name", {{"", "x"}}, {}},
      {"not UTF-8", {{"a\xFF", "x"}}, {}},
      {"twice", {{"a.txt", "1"}, {"a.txt", "2"}}, {}},
      {"twice by separator", {{"a/b", "1"}, {"a\\b", "2"}}, {}},
      {"metadata entry with metadata", {{"META-INF/package.ini", "[metadata]\n"}}, {{"title", "x"}}},
      {"key with equals", {}, {{"a=b", "x"}}},
      {"key starting a comment", {}, {{";title", "x"}}},
      {"key starting a section", {}, {{"[title", "x"}}},
      {"empty key", {}, {{"", "x"}}},
      {"padded key", {}, {{" title", "x"}}},
      {"line break in value", {}, {{"title", "a\nb"}}},
      {"zero byte in value", {}, {{"title", std::string("a\0b", 3)}}},
      {"value not UTF-8", {}, {{"title", "\xC0\xAF"}}},
      {"key twice ignoring case", {}, {{"title", "a"}, {"TITLE", "b"}}},
  };
  for (const auto& c : cases) {
    // Declared inside the loop so that each case starts with an empty text; one left by an earlier
    // case would otherwise satisfy the check that a refusal explains itself.
    std::string error;
    EXPECT_FALSE(makeBookPackage(c.entries, c.metadata, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(PackageWriter, MetadataValuesReadBackExactly) {
  testing::ScratchFolder folder;
  // Values whose white space, quotes, equals sign or semicolon could be taken for syntax in the
  // metadata entry, and one empty value; each must come back unchanged.
  const Metadata metadata = {
      {"title", "  spaced  "},   // would lose its white space unquoted
      {"author", "\"quoted\""},  // would lose its quotes
      {"publisher", "'x'"},
      {"split_name", "1권 = 첫째"},
      {"isbn", ""},
      {"lendinfo_path", "http://127.0.0.1:8080/lend?a=1;b=2"},
  };
  std::string error;
  ASSERT_TRUE(writeBookPackage(folder.path() / "b.bpub", {{"doc.xml", "<a/>"}}, metadata, &error)) << error;
  PackageHolder package(BookPackage_open(fromNativePath(folder.path() / "b.bpub").c_str()));
  ASSERT_TRUE(package);
  for (const auto& [key, value] : metadata) {
    EXPECT_EQ(readMeta(package.get(), utf8ToUtf16(key)), utf8ToUtf16(value)) << key;
  }
}

TEST(PackageWriter, MetadataEntryComesLastAndOnlyWithMetadata) {
  // The names are given as "b" then "a", so the index checks below also show that entries keep the
  // order they were given in and are not sorted.
  auto withMetadata = makeBookPackage({{"b", "1"}, {"a", "2"}}, {{"title", "t"}}, nullptr);
  auto without = makeBookPackage({{"b", "1"}}, {}, nullptr);
  ASSERT_TRUE(withMetadata && without);
  testing::ScratchFolder folder;
  testing::writeFile(folder.path() / "with.zip", *withMetadata);
  testing::writeFile(folder.path() / "without.zip", *without);
  PackageHolder with(BookPackage_open(fromNativePath(folder.path() / "with.zip").c_str()));
  PackageHolder plain(BookPackage_open(fromNativePath(folder.path() / "without.zip").c_str()));
  ASSERT_TRUE(with && plain);
  // Two given entries plus the metadata entry; the package without metadata has just its single
  // entry.
  ASSERT_EQ(BookPackage_entryCount(with.get()), 3);
  EXPECT_EQ(std::u16string(BookPackage_entryName(with.get(), 0)), u"b");
  EXPECT_EQ(std::u16string(BookPackage_entryName(with.get(), 2)), kMetadataEntry);
  EXPECT_EQ(BookPackage_entryCount(plain.get()), 1);
}

TEST(PackageWriter, FailedWriteLeavesTheFileAsItWas) {
  testing::ScratchFolder folder;
  const auto file = folder.path() / "book.bpdf";
  // Existing content makes a damaged or truncated target visible after the refused write.
  testing::writeFile(file, "old");
  std::string error;
  EXPECT_FALSE(writeBookPackage(file, {{"../x", "new"}}, {}, &error));
  EXPECT_EQ(testing::readFile(file), "old");
  // Here the name is fine but the parent folder does not exist, so the failure comes from writing
  // the file and not from checking the entries.
  EXPECT_FALSE(writeBookPackage(folder.path() / "missing" / "b.bpdf", {{"x", "1"}}, {}, &error));
  EXPECT_NE(error.find("cannot write"), std::string::npos);
  // Counts what is in the folder after both failures: book.bpdf alone, so neither a partial file
  // nor the "missing" folder was created.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);  // no temporary left
}

}  // namespace
}  // namespace lumeno::bookpackage
