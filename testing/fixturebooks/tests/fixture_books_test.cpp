// The fixture books are what their readers expect: every package opens
// with the entries and metadata its player reads, the documents parse, the
// PDF's cross references point at its objects, and the audio is MP3.
#include <gtest/gtest.h>

#include <regex>

#include "bookpackage/book_package.h"
#include "fixture_books/fixture_books.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "testing/scratch.h"
#include "xmldom/xml_node.h"

namespace lumeno::fixtures {
namespace {

// The books the build made (the fixture_books target), as the store
// simulator and the integration tests find them.
class FixtureBooksTest : public ::testing::Test {
 protected:
  static std::filesystem::path folder() { return LUMENO_FIXTURE_BOOKS; }

  // The temporary native path lives until the full expression ends, so the pointer stays good for
  // the whole call. Tests check the holder before they pass `get()` on.
  static bookpackage::PackageHolder open(const std::string& name) {
    return bookpackage::PackageHolder(BookPackage_open(fromNativePath(folder() / name).c_str()));
  }
  // A missing entry comes back as an empty string, the same as an entry without bytes, so callers
  // test for emptiness.
  static std::string entry(BookPackage* package, const std::string& name) {
    return std::string(bookpackage::readEntry(package, utf8ToUtf16(name)).value_or(""));
  }
  // An absent key answers "(none)", while a key that is present with an empty value answers an
  // empty string and still counts as present.
  static std::string meta(BookPackage* package, const char16_t* key) {
    return utf16ToUtf8(bookpackage::readMeta(package, key).value_or(u"(none)"));
  }
  // Only the outcome of parsing from `root` is tested, not what the document holds.
  static bool wellFormed(const std::string& utf8, const char16_t* root) {
    std::u16string text = utf8ToUtf16(utf8);
    return !XmlNode::parse(text.c_str(), root).isEmpty();
  }
};

TEST_F(FixtureBooksTest, EveryListedFileIsWritten) {
  // `file_size` throws for a missing file, so that ends the test with an exception, while an empty
  // file only fails the expectation.
  for (const std::string& name : fixtureBookFiles()) EXPECT_GT(std::filesystem::file_size(folder() / name), 0u) << name;
}

TEST_F(FixtureBooksTest, PackagesCarryTheEntriesAndMetadataTheirPlayersRead) {
  struct Case {
    std::string file;
    std::vector<std::string> entries;   // must be readable
    std::string firstEntryStart;        // the first entry begins with this
    std::vector<const char16_t*> keys;  // must be present
  } cases[] = {
      {"10000000201.qzb",
       {"book.xml", "style.qzs", "images/figure.png"},
       "<?xml",
       {u"title", u"author", u"publisher", u"adult", u"split_name", u"Next_book_num", u"isbn", u"fixed_price",
        u"user_id"}},
      {"10000000401.bpdf", {"book.pdf"}, "%PDF-", {u"adult", u"user_id"}},
      {"10000000601.bpub",
       {"mimetype", "META-INF/container.xml", "OEBPS/content.opf"},
       "application/epub+zip",
       {u"title", u"author", u"publisher", u"adult", u"split_name", u"Next_book_num", u"isbn", u"fixed_price",
        u"user_id"}},
      {"10000000801.baud",
       {"aud/10000000801.mp3", "aud/10000000801.jpg", "aud/image.xml", "aud/subtitle.xml", "aud/page1.jpg",
        "aud/page2.jpg"},
       "",
       {u"lendinfo_path"}},
  };
  for (const auto& c : cases) {
    auto package = open(c.file);
    // Stops the whole test, later cases included, because the lines below use the package pointer.
    ASSERT_TRUE(package) << c.file;
    for (const std::string& name : c.entries) EXPECT_FALSE(entry(package.get(), name).empty()) << c.file << " " << name;
    const uint8_t* first = nullptr;
    uint32_t size = 0;
    // Reads by position instead of by name, so the order of the entries counts: an EPUB must have
    // its mimetype entry first.
    ASSERT_TRUE(BookPackage_readFirstEntry(package.get(), &first, &size)) << c.file;
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(first), size).starts_with(c.firstEntryStart)) << c.file;
    for (const char16_t* key : c.keys)
      EXPECT_NE(meta(package.get(), key), "(none)") << c.file << " " << utf16ToUtf8(key);
  }
}

TEST_F(FixtureBooksTest, CompanionsAndPlainArchivesOpenAsPackages) {
  for (const char* companion : {"10000000401.hsc", "10000000701.hsc", "10000000801.hsc"}) {
    auto package = open(companion);
    ASSERT_TRUE(package) << companion;
    for (const char16_t* key : {u"title", u"author", u"publisher", u"adult", u"split_name", u"user_id", u"order_num",
                                u"isbn", u"fixed_price"})
      EXPECT_NE(meta(package.get(), key), "(none)") << companion << " " << utf16ToUtf8(key);
  }
  // These open through the same call but carry no title, so here "(none)" is the expected answer.
  for (const char* plain : {"10000000501.epub", "10000000701.kpub"}) {
    auto package = open(plain);
    ASSERT_TRUE(package) << plain;
    EXPECT_EQ(meta(package.get(), u"title"), "(none)");
    EXPECT_TRUE(wellFormed(entry(package.get(), "META-INF/container.xml"), u"container")) << plain;
  }
}

TEST_F(FixtureBooksTest, DocumentsAndTimingFilesAreWellFormed) {
  EXPECT_TRUE(wellFormed(testing::readFile(folder() / "10000000101.qzx"), u"book"));
  EXPECT_NE(testing::readFile(folder() / "10000000101.qzs").find("chapter {"), std::string::npos);
  auto own = open("10000000201.qzb");
  ASSERT_TRUE(own);
  // The package must hold the loose document byte for byte; changing one fixture without the other
  // fails here.
  EXPECT_EQ(entry(own.get(), "book.xml"), testing::readFile(folder() / "10000000101.qzx"));

  auto audio = open("10000000801.baud");
  ASSERT_TRUE(audio);
  std::u16string images = utf8ToUtf16(entry(audio.get(), "aud/image.xml"));
  XmlNode image = XmlNode::parse(images.c_str(), u"image");
  // The loop below reads items 0 and 1, so a wrong count has to stop the test first.
  ASSERT_EQ(image.countChildren(u"item"), 2);
  for (int i = 0; i < 2; ++i) {
    const char16_t* href = image.nthChild(u"item", i).attribute(u"href");
    ASSERT_NE(href, nullptr);
    // An href is taken relative to the "aud" folder: "page1.jpg" is looked up as "aud/page1.jpg".
    EXPECT_FALSE(entry(audio.get(), "aud/" + utf16ToUtf8(href)).empty());  // every picture it names exists
  }
  std::u16string subtitles = utf8ToUtf16(entry(audio.get(), "aud/subtitle.xml"));
  XmlNode subtitle = XmlNode::parse(subtitles.c_str(), u"subtitle");
  ASSERT_EQ(subtitle.countChildren(u"item"), 2);
  EXPECT_EQ(subtitle.nthChild(u"item", 0).clearSectionCount(), 1);
  EXPECT_NE(subtitle.nthChild(u"item", 1).attribute(u"end"), nullptr);
}

TEST_F(FixtureBooksTest, AudioIsMp3AndPicturesAreJpeg) {
  auto audio = open("10000000801.baud");
  ASSERT_TRUE(audio);
  std::string sound = entry(audio.get(), "aud/10000000801.mp3");
  // Two seconds come to about 16000 bytes, so the bound leaves a wide margin. It also ensures that
  // the two bytes read below exist.
  ASSERT_GT(sound.size(), 4000u);  // two seconds at 64 kbit/s
  bool id3 = sound.starts_with("ID3");
  // Without a tag the file starts with a frame, whose sync is eleven set bits: 0xFF, then the top
  // three bits of the next byte (0xFB & 0xE0 gives 0xE0). The casts matter where char is signed,
  // since 0xFF would then compare as -1.
  bool frame = uint8_t(sound[0]) == 0xFF && (uint8_t(sound[1]) & 0xE0) == 0xE0;
  EXPECT_TRUE(id3 || frame);
  for (const char* picture : {"aud/10000000801.jpg", "aud/page1.jpg", "aud/page2.jpg"})
    EXPECT_TRUE(entry(audio.get(), picture).starts_with("\xFF\xD8\xFF")) << picture;
}

TEST_F(FixtureBooksTest, ImageBookDescriptionAndPagesFollowTheStoreLayout) {
  // The file is decoded from CP949 before the search, as the title is Korean. The line ends are
  // part of each searched text, so a longer value such as "00031" does not pass for "0003".
  std::u16string description = cp949ToUtf16(testing::readFile(folder() / "10000000301.bbi"));
  for (const char16_t* line : {u"[file]\r\nversion=1\r\n", u"[ibook]\r\n", u"ifnstart=0001\r\n", u"ifnend=0003\r\n",
                               u"pbpagestartifn=0002\r\n", u"title=루메노 그림책\r\n"})
    EXPECT_NE(description.find(line), std::u16string::npos) << utf16ToUtf8(line);
  for (int page = 1; page <= 3; ++page) {
    // The name has room for one digit after "H000", so this holds for pages 1 to 9 only.
    std::string bytes = testing::readFile(folder() / ("imagebook/H/10000000301H000" + std::to_string(page) + ".qzi"));
    EXPECT_TRUE(bytes.starts_with("\x89PNG")) << page;
  }
}

TEST_F(FixtureBooksTest, PdfCrossReferencesPointAtTheirObjects) {
  const std::string pdf = minimalPdf("Lumeno PDF", 2);
  const size_t startxref = pdf.rfind("startxref\n");
  ASSERT_NE(startxref, std::string::npos);
  // "startxref\n" is 10 characters long; the number after it ends at the line break, where `stoul`
  // stops.
  const size_t xref = std::stoul(pdf.substr(startxref + 10));
  ASSERT_EQ(pdf.compare(xref, 5, "xref\n"), 0);
  std::smatch header;
  // The match keeps iterators into this string, so it must be a named variable that outlives
  // `header`.
  std::string table = pdf.substr(xref);
  ASSERT_TRUE(std::regex_search(table, header, std::regex("xref\n0 (\\d+)\n")));
  const int count = std::stoi(header[1]);
  EXPECT_EQ(count, 8);  // catalog, pages, font, two pages with their contents, and entry 0
  for (int object = 1; object < count; ++object) {
    // Each table entry takes 20 bytes, line end included, and entry 0 comes first. With the header
    // "xref\n0 8\n" of 9 bytes, object 1 has its entry at xref + 29.
    const size_t line = xref + header.length(0) + size_t(object) * 20;
    const size_t offset = std::stoul(pdf.substr(line, 10));
    // " 0 obj" adds 6 characters to the object's number, so object 1 compares the 7 characters "1
    // 0 obj" exactly at the offset.
    EXPECT_EQ(pdf.compare(offset, std::to_string(object).size() + 6, std::to_string(object) + " 0 obj"), 0) << object;
  }
  EXPECT_TRUE(pdf.ends_with("%%EOF\n"));
}

}  // namespace
}  // namespace lumeno::fixtures
