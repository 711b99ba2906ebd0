/*
 * Checks the package reader against archives built by the project's own writer. Bytes made in
 * memory are saved in a scratch folder, opened through BookPackage_open and held by a
 * PackageHolder, which closes the package when the test body ends. Lookups go through two helpers
 * that turn a missing entry or key into "(none)", so found and missing cases fit in one table.
 * GoogleTest makes a new fixture for each test, so no package or folder is shared between them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "bookpackage/book_package.h"
#include "bookpackage/package_writer.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "testing/scratch.h"

namespace lumeno::bookpackage {
namespace {

// The folder belongs to the fixture and the holders are locals of the test bodies, so a package is
// closed before its folder goes.
class BookPackageTest : public ::testing::Test {
 protected:
  // Writes `bytes` as a file of the scratch folder and opens it.
  PackageHolder openBytes(const std::string& bytes, const char* name = "book.bpub") {
    testing::writeFile(folder_.path() / name, bytes);
    return PackageHolder(BookPackage_open(fromNativePath(folder_.path() / name).c_str()));
  }
  static std::string entry(BookPackage* package, const char16_t* name) {
    auto bytes = readEntry(package, name);
    // Keeps a missing entry apart from an empty one, which gives "".
    if (!bytes) return "(none)";
    // Reading one place past the view is allowed only because the reader ends its buffer with that
    // byte. EXPECT is used since ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(bytes->data()[bytes->size()], 0);  // a zero byte follows, for text parsers
    return std::string(*bytes);
  }
  static std::string meta(BookPackage* package, const char16_t* key) {
    return utf16ToUtf8(readMeta(package, key).value_or(u"(none)"));
  }
  testing::ScratchFolder folder_;
};

// A package in the form the store delivers: document first, metadata last.
std::string storePackage() {
  // The mixed case of "Cover.PNG" and "Next_book_num" gives the case-insensitive lookups something
  // to match, and "empty" covers an entry of zero bytes.
  auto bytes = makeBookPackage({{"book.xml", "<book/>"}, {"images/Cover.PNG", "png"}, {"empty", ""}},
                               {{"title", "루메노"},
                                {"author", "김 작가"},
                                {"adult", "Y"},
                                {"split_name", "1권"},
                                {"Next_book_num", "B0002"},
                                {"user_id", "M1234"}},
                               nullptr);
  return bytes.value_or("");
}

TEST_F(BookPackageTest, ReadsEntriesByNameInTheirOrderAndTheFirstEntry) {
  PackageHolder package = openBytes(storePackage());
  ASSERT_TRUE(package);
  struct Case {
    const char16_t* name;
    std::string expected;
  } cases[] = {
      {u"book.xml", "<book/>"},
      {u"images/Cover.PNG", "png"},
      {u"images\\Cover.PNG", "png"},  // book content may name entries with "\"
      {u"IMAGES/cover.png", "png"},   // Windows-made books may differ in case
      {u"empty", ""},
      {u"META-INF/package.ini",
       "[metadata]\ntitle=루메노\nauthor=김 작가\nadult=Y\nsplit_name=1권\n"
       "Next_book_num=B0002\nuser_id=M1234\n"},
      {u"missing.xml", "(none)"},
      {u"../book.xml", "(none)"},
      {u"/book.xml", "(none)"},
      {u"", "(none)"},
  };
  // "../book.xml" and "/book.xml" are not found because a lookup only unifies separators and case;
  // it never resolves a name as a path, so neither equals "book.xml".
  for (const auto& c : cases) EXPECT_EQ(entry(package.get(), c.name), c.expected) << utf16ToUtf8(c.name);

  const uint8_t* first = nullptr;
  uint32_t size = 0;
  ASSERT_TRUE(BookPackage_readFirstEntry(package.get(), &first, &size));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(first), size), "<book/>");
  const uint8_t* again = nullptr;
  ASSERT_TRUE(BookPackage_readEntry(package.get(), u"book.xml", &again, &size));
  // Comparing the pointers, not the text, shows that the lookup by position and the one by name
  // share a single buffer.
  EXPECT_EQ(again, first);  // inflated once; the bytes stay valid until close

  // Three entries from storePackage plus the metadata entry, so the valid indexes are 0 to 3 and
  // the 4 below is the first one out of range.
  ASSERT_EQ(BookPackage_entryCount(package.get()), 4);
  EXPECT_EQ(std::u16string(BookPackage_entryName(package.get(), 1)), u"images/Cover.PNG");
  EXPECT_EQ(BookPackage_entryName(package.get(), 4), nullptr);
  EXPECT_EQ(BookPackage_entryName(package.get(), -1), nullptr);
}

TEST_F(BookPackageTest, ReadsMetadataByKeyIgnoringCase) {
  PackageHolder package = openBytes(storePackage());
  ASSERT_TRUE(package);
  struct Case {
    const char16_t* key;
    std::string expected;
  } cases[] = {
      {u"title", "루메노"},     {u"TITLE", "루메노"},   {u"author", "김 작가"},
      {u"adult", "Y"},          {u"split_name", "1권"}, {u"Next_book_num", "B0002"},
      {u"publisher", "(none)"}, {u"isbn", "(none)"},    {u"", "(none)"},
  };
  // "publisher" and "isbn" are keys that storePackage does not write; the empty key matches
  // nothing, since the writer refuses empty keys.
  for (const auto& c : cases) EXPECT_EQ(meta(package.get(), c.key), c.expected) << utf16ToUtf8(c.key);
  char16_t* owner = BookPackage_getOwnerMemberNumber(package.get());
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(std::u16string(owner), u"M1234");
  BookPackage_freeText(&owner);
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(metadataOf(package.get()).size(), 6u);
}

TEST_F(BookPackageTest, PlainEpubOpensWithoutMetadata) {
  // makeZipArchive adds no metadata entry, unlike makeBookPackage. The "META-INF" folder is there
  // all the same, which shows that only the full entry name counts.
  PackageHolder package = openBytes(
      makeZipArchive({{"mimetype", "application/epub+zip", true}, {"META-INF/container.xml", "<c/>"}}), "plain.epub");
  ASSERT_TRUE(package);
  EXPECT_EQ(entry(package.get(), u"mimetype"), "application/epub+zip");
  EXPECT_EQ(meta(package.get(), u"title"), "(none)");
  EXPECT_EQ(BookPackage_getOwnerMemberNumber(package.get()), nullptr);
  EXPECT_TRUE(metadataOf(package.get()).empty());
}

TEST_F(BookPackageTest, NullArgumentsGiveTheFailureValues) {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  EXPECT_EQ(BookPackage_open(nullptr), nullptr);
  EXPECT_FALSE(BookPackage_readEntry(nullptr, u"a", &data, &size));
  EXPECT_FALSE(BookPackage_readFirstEntry(nullptr, &data, &size));
  EXPECT_EQ(BookPackage_getMeta(nullptr, u"title"), nullptr);
  EXPECT_EQ(BookPackage_getOwnerMemberNumber(nullptr), nullptr);
  EXPECT_EQ(BookPackage_entryCount(nullptr), 0);
  EXPECT_EQ(BookPackage_entryName(nullptr, 0), nullptr);
  EXPECT_TRUE(metadataOf(nullptr).empty());
  // These calls have no result to compare; the test passes them by not crashing. They cover both a
  // null address and the address of a null package.
  BookPackage_close(nullptr);
  BookPackage* none = nullptr;
  BookPackage_close(&none);
  BookPackage_freeText(nullptr);

  // A real package is needed from here on: with a null one, the calls would fail for that reason
  // and the null name, data or key would go untested.
  PackageHolder package = openBytes(storePackage());
  ASSERT_TRUE(package);
  EXPECT_FALSE(BookPackage_readEntry(package.get(), nullptr, &data, &size));
  EXPECT_FALSE(BookPackage_readEntry(package.get(), u"book.xml", nullptr, &size));
  EXPECT_EQ(BookPackage_getMeta(package.get(), nullptr), nullptr);
}

TEST_F(BookPackageTest, OpensWindowsFormPathsAndNothingButRegularFiles) {
  testing::writeFile(folder_.path() / "sub" / "b.bpdf", storePackage());
  std::u16string windowsForm = fromNativePath(folder_.path());
  // The file was written under native separators, so opening it by this path depends on the reader
  // translating the "\" segments.
  windowsForm += u"\\sub\\b.bpdf";
  PackageHolder package(BookPackage_open(windowsForm.c_str()));
  EXPECT_TRUE(package);

  // Opening a pipe for reading waits for a writer, and there is none here. If the reader opened
  // files before checking their type, this test would hang, not fail.
  ASSERT_EQ(::mkfifo((folder_.path() / "pipe.bpub").c_str(), 0600), 0);
  // "sub" is the folder that holds b.bpdf, so the list covers a pipe, a folder and a path where
  // nothing exists.
  for (const char* name : {"pipe.bpub", "sub", "missing.bpub"})
    EXPECT_EQ(BookPackage_open(fromNativePath(folder_.path() / name).c_str()), nullptr) << name;
}

}  // namespace
}  // namespace lumeno::bookpackage
