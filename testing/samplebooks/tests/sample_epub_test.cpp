/*
 * Builds the sample books in memory, unpacks them and checks that their parts fit together. Each
 * test follows one path: a make function returns the archive as a string, unzip turns it into a
 * map from entry name to bytes, and the test then parses entries as XML or searches their text.
 * The map's index operator adds an empty entry for an unknown name, so a missing file shows up as
 * failed content checks unless its presence is tested first.
 */
#include <gtest/gtest.h>

#include <map>

#include "nembo/nembo.h"
#include "platform/text.h"
#include "sample_books/sample_epub.h"
#include "unzip/zip_utils.h"
#include "xmldom/xml_node.h"

namespace lumeno::samples {
namespace {

// Unzips with the system's own unzip library, as the readers will.
std::map<std::u16string, std::string> unzip(const std::string& archive) {
  std::map<std::u16string, std::string> entries;
  NemboList* list = nemboList_new();
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a function
  // that returns a map.
  EXPECT_EQ(ZUH_memory2UnzipMemory(archive.data(), uint32_t(archive.size()), list, 0), 1);
  // The loop has no step of its own, since nemboList_next moves p on.
  for (NemboListPosition p = nemboList_headPosition(list); p != nullptr;) {
    auto* entry = static_cast<ZipEntry*>(nemboList_next(list, &p));
    // The bytes are copied by size, so binary data with zero bytes survives, and the copy outlives
    // the list freed below.
    entries[entry->name] = std::string(reinterpret_cast<char*>(entry->data), entry->size);
  }
  nemboList_free(&list, ZUH_zipEntryFree);
  return entries;
}

TEST(SampleEpub, UnzipsToWellFormedPackage) {
  auto entries = unzip(makeSampleEpub());
  EXPECT_EQ(entries[u"mimetype"], "application/epub+zip");
  for (const char16_t* name : {u"META-INF/container.xml", u"OEBPS/content.opf", u"OEBPS/toc.ncx",
                               u"OEBPS/chapter1.xhtml", u"OEBPS/chapter2.xhtml", u"OEBPS/chapter3.xhtml"}) {
    // Checked before the index operator is used, which would create the entry and hide that it was
    // missing.
    ASSERT_TRUE(entries.count(name)) << utf16ToUtf8(name);
    std::u16string text = utf8ToUtf16(entries[name]);
    EXPECT_FALSE(XmlNode::parse(text.c_str()).isEmpty()) << utf16ToUtf8(name);
  }
  // A PNG file starts with one non-ASCII byte followed by these three letters, hence the offset of
  // 1.
  EXPECT_EQ(entries[u"OEBPS/images/figure.png"].substr(1, 3), "PNG");
  std::u16string opf = utf8ToUtf16(entries[u"OEBPS/content.opf"]);
  XmlNode package = XmlNode::parse(opf.c_str(), u"package");
  EXPECT_EQ(package.findChild(u"spine").countChildren(u"itemref"), 3);
  std::u16string ncx = utf8ToUtf16(entries[u"OEBPS/toc.ncx"]);
  XmlNode first = XmlNode::parse(ncx.c_str(), u"ncx").findChild(u"navMap").findChild(u"navPoint");
  EXPECT_EQ(first.countChildren(u"navPoint"), 1);  // nested entry
}

TEST(SampleEpub, LargeBookHasTheRequestedChapters) {
  auto entries = unzip(makeLargeEpub(4, 10));
  std::u16string opf = utf8ToUtf16(entries[u"OEBPS/content.opf"]);
  EXPECT_EQ(XmlNode::parse(opf.c_str(), u"package").findChild(u"spine").countChildren(u"itemref"), 4);
  EXPECT_NE(entries[u"OEBPS/chapter4.xhtml"].find("<p>"), std::string::npos);
}

// Every spine item of the novel parses as XML, and every note reference
// has its endnote, which links back to that chapter.
TEST(SampleEpub, NovelIsWellFormedAndItsNotesMeet) {
  auto entries = unzip(makeNovelEpub(40));
  std::u16string opf = utf8ToUtf16(entries[u"epub/content.opf"]);
  XmlNode manifest = XmlNode::parse(opf.c_str(), u"package").findChild(u"manifest");
  ASSERT_FALSE(manifest.isEmpty());
  int items = 0;
  // The loop below sees only entries that exist, so it could not notice a missing table of
  // contents.
  ASSERT_TRUE(entries.count(u"epub/toc.xhtml"));
  for (const auto& [name, bytes] : entries) {
    if (!name.ends_with(u".xhtml")) continue;
    ++items;
    std::u16string text = utf8ToUtf16(bytes);
    EXPECT_FALSE(XmlNode::parse(text.c_str(), u"html").isEmpty()) << utf16ToUtf8(name);
  }
  EXPECT_GT(items, 40);
  const std::string& endnotes = entries[u"epub/text/endnotes.xhtml"];
  int notes = 0;
  for (const auto& [name, bytes] : entries) {
    if (!name.starts_with(u"epub/text/chapter-")) continue;
    // Leaves the bare file name, as the back links in the endnotes are written relative to the
    // shared text folder.
    const std::string chapter = utf16ToUtf8(name.substr(std::u16string(u"epub/text/").size()));
    for (size_t at = bytes.find("id=\"noteref-"); at != std::string::npos; at = bytes.find("id=\"noteref-", at + 1)) {
      // 12 is the length of the searched text up to and including the hyphen; the number runs from
      // there to the closing quote.
      const size_t start = at + 12;
      const std::string number = bytes.substr(start, bytes.find('"', start) - start);
      ++notes;
      // The closing quote in the pattern keeps note 1 from matching note 12.
      const size_t note = endnotes.find("<li id=\"note-" + number + "\"");
      ASSERT_NE(note, std::string::npos) << number;
      EXPECT_NE(endnotes.find("href=\"" + chapter + "#noteref-" + number + "\"", note), std::string::npos) << number;
    }
  }
  // Without this the test would pass when no reference was found at all.
  EXPECT_GT(notes, 0);
}

}  // namespace
}  // namespace lumeno::samples
