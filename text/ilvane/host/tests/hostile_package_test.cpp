// The package reader over the real layout engine on books that are broken
// or built to mislead: none may crash or hang, and each gives the reader's
// failure values for what it cannot find.
#include <gtest/gtest.h>

#include "bookpackage/package_writer.h"
#include "ilvane_host/epub_file_host.h"

namespace lumeno {
namespace {

using bookpackage::Entry;

std::string container(const std::string& fullPath) {
  return "<?xml version=\"1.0\"?><container><rootfiles><rootfile full-path=\"" + fullPath +
         "\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>";
}

std::string package(const std::string& manifest, const std::string& spine) {
  return "<?xml version=\"1.0\"?><package version=\"2.0\" unique-identifier=\"id\">"
         "<metadata><dc:title>Hostile</dc:title></metadata><manifest>" +
         manifest + "</manifest><spine toc=\"ncx\">" + spine + "</spine></package>";
}

std::string chapter(const std::string& words) {
  return "<html><head><title>c</title></head><body><p id=\"here\">" + words + "</p></body></html>";
}

// A book whose package document is OEBPS/content.opf.
std::vector<Entry> book(const std::string& opf, std::vector<Entry> more) {
  std::vector<Entry> members = {{"mimetype", "application/epub+zip", true},
                                    {"META-INF/container.xml", container("OEBPS/content.opf")},
                                    {"OEBPS/content.opf", opf}};
  for (Entry& member : more) members.push_back(std::move(member));
  return members;
}

std::unique_ptr<EpubFileHost> open(const std::vector<Entry>& members, std::string* error = nullptr) {
  std::string archive = bookpackage::makeZipArchive(members);
  EXPECT_FALSE(archive.empty());
  std::string ignored;
  return EpubFileHost::openBytes(archive, EpubFileHost::Options{}, error ? error : &ignored);
}

TEST(HostilePackage, ContainerPointingOutsideThePackageOpensNothing) {
  for (const char* fullPath : {"../x.opf", "", "/", "OEBPS/missing.opf"}) {
    std::string error;
    auto host = open({{"mimetype", "application/epub+zip", true},
                      {"META-INF/container.xml", container(fullPath)},
                      {"x.opf", package("", "")}},
                     &error);
    EXPECT_EQ(host, nullptr) << fullPath;
    EXPECT_FALSE(error.empty()) << fullPath;
  }
}

TEST(HostilePackage, SpineItemMissingFromTheArchiveTakesNoPages) {
  auto host = open(book(package("<item id=\"a\" href=\"a.xhtml\" media-type=\"application/xhtml+xml\"/>"
                                "<item id=\"gone\" href=\"gone.xhtml\" media-type=\"application/xhtml+xml\"/>",
                                "<itemref idref=\"gone\"/><itemref idref=\"a\"/>"),
                        {{"OEBPS/a.xhtml", chapter("One page of words.")}}));
  ASSERT_TRUE(host);
  EXPECT_FALSE(host->loadAll()) << "the missing chapter is reported";
  EpubReader* reader = host->reader();
  EXPECT_EQ(EpubReader_getContentPageCount(reader, u"gone.xhtml"), 0);
  EXPECT_EQ(EpubReader_getContentPageCount(reader, u"a.xhtml"), 1);
  EXPECT_EQ(host->pageCount(), 1);
  EXPECT_EQ(std::u16string(EpubReader_getFileName(reader, 0)), u"a.xhtml");
  // Its first book page is the page before which it would lie; no anchor is found in it.
  EXPECT_EQ(EpubReader_getLink(reader, u"gone.xhtml", u""), 0);
  EXPECT_EQ(EpubReader_getLink(reader, u"gone.xhtml", u"here"), -1);
  EXPECT_EQ(EpubReader_getLink(reader, u"a.xhtml", u"here"), 0);
  EXPECT_EQ(EpubReader_searchContent(reader, u"gone.xhtml", u"words", nullptr, nullptr), -1);
  EXPECT_EQ(EpubReader_search(reader, u"words", nullptr, nullptr), 1);
  EXPECT_FALSE(EpubReader_loadContent(reader, u"gone.xhtml", nullptr, nullptr));
  EXPECT_EQ(EpubReader_getPageMarkPosition(reader, 1000), 1);
  EXPECT_TRUE(host->drawPage(0));
}

TEST(HostilePackage, EncodedAndClimbingHrefsStayInsideTheArchive) {
  auto host = open(book(package("<item id=\"a\" href=\"Text%2Fa.xhtml\" media-type=\"application/xhtml+xml\"/>"
                                "<item id=\"b\" href=\"../../../etc/passwd\" media-type=\"application/xhtml+xml\"/>"
                                "<item id=\"c\" href=\"%2E%2E%2F%2E%2E%2Fc.xhtml\"/>"
                                "<item id=\"d\" href=\"%FF%C3%00.xhtml\"/>",
                                "<itemref idref=\"a\"/><itemref idref=\"b\"/><itemref idref=\"c\"/>"
                                "<itemref idref=\"d\"/>"),
                        {{"OEBPS/Text/a.xhtml", chapter("Decoded slash.")}, {"c.xhtml", chapter("Root.")}}));
  ASSERT_TRUE(host);
  EXPECT_FALSE(host->loadAll()) << "the item outside the archive is missing";
  EpubReader* reader = host->reader();
  const EpubSpineList* spine = EpubReader_getSpine(reader);
  ASSERT_NE(spine, nullptr);
  ASSERT_EQ(spine->count, 3) << "the href holding a zero byte names no item";
  EXPECT_EQ(std::u16string(spine->first->item->href), u"Text/a.xhtml");
  EXPECT_EQ(EpubReader_getContentPageCount(reader, u"Text/a.xhtml"), 1);
  EXPECT_EQ(EpubReader_getContentPageCount(reader, u"../../../etc/passwd"), 0);
  EXPECT_EQ(EpubReader_getContentPageCount(reader, u"../../c.xhtml"), 1);
  EXPECT_EQ(host->pageCount(), 2);
}

TEST(HostilePackage, DuplicateIdsKeepTheLaterItemAndRepeatedItemrefsGiveTwoItems) {
  auto host = open(book(package("<item id=\"a\" href=\"first.xhtml\" media-type=\"application/xhtml+xml\"/>"
                                "<item id=\"a\" href=\"second.xhtml\" media-type=\"application/xhtml+xml\"/>",
                                "<itemref idref=\"a\"/><itemref idref=\"a\"/>"),
                        {{"OEBPS/first.xhtml", chapter("First.")}, {"OEBPS/second.xhtml", chapter("Second.")}}));
  ASSERT_TRUE(host);
  EXPECT_TRUE(host->loadAll());
  EpubReader* reader = host->reader();
  const EpubSpineList* spine = EpubReader_getSpine(reader);
  ASSERT_NE(spine, nullptr);
  ASSERT_EQ(spine->count, 2);
  EXPECT_EQ(std::u16string(spine->first->item->href), u"second.xhtml");
  EXPECT_EQ(host->pageCount(), 2);
  EXPECT_EQ(EpubReader_getContentPageCount(reader, u"first.xhtml"), 0);
  EXPECT_EQ(EpubReader_getLink(reader, u"second.xhtml", u"here"), 0);
  EXPECT_EQ(EpubReader_search(reader, u"Second", nullptr, nullptr), 2);
  EpubReader_deleteContent(reader, u"second.xhtml");
  for (int32_t page = 0; page < 2; ++page) {
    EXPECT_TRUE(host->drawPage(page));
    EXPECT_EQ(EpubReader_getScrapText(reader, 0, 3), nullptr);
  }
}

TEST(HostilePackage, NavigationDocumentThatNamesItself) {
  const std::string ncx =
      "<ncx><head/><docTitle><text>Loop</text></docTitle><navMap>"
      "<navPoint id=\"n\" playOrder=\"1\"><navLabel><text>Me</text></navLabel><content src=\"toc.ncx\"/>"
      "<navPoint id=\"m\" playOrder=\"2\"><content src=\"toc.ncx#n\"/></navPoint></navPoint></navMap></ncx>";
  auto host = open(book(package("<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>"
                                "<item id=\"a\" href=\"a.xhtml\" media-type=\"application/xhtml+xml\"/>",
                                "<itemref idref=\"ncx\"/><itemref idref=\"a\"/>"),
                        {{"OEBPS/toc.ncx", ncx}, {"OEBPS/a.xhtml", chapter("Words.")}}));
  ASSERT_TRUE(host);
  EXPECT_TRUE(host->loadAll());
  EpubReader* reader = host->reader();
  EXPECT_EQ(std::u16string(EpubReader_getNcxDocTitle(reader)), u"Loop");
  const EpubNavMap* nav = EpubReader_getNavMap(reader);
  ASSERT_NE(nav, nullptr);
  EXPECT_EQ(nav->count, 2);
  ASSERT_NE(nav->first->next, nullptr);
  EXPECT_EQ(nav->first->next->depth, 2);
  EXPECT_EQ(nav->first->next->point->label, nullptr);
  EXPECT_GE(EpubReader_getLink(reader, u"toc.ncx", u""), 0);
  EXPECT_EQ(EpubReader_getLink(reader, u"toc.ncx", u"nowhere"), -1);
  for (int32_t page = 0; page < host->pageCount(); ++page) EXPECT_TRUE(host->drawPage(page));
}

TEST(HostilePackage, EmptySpineOpensABookWithoutPages) {
  for (const std::string& spine : {std::string(), std::string("<itemref idref=\"nothing\"/><itemref/>")}) {
    auto host = open(book(package("<item id=\"a\" href=\"a.xhtml\"/>", spine), {}));
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->loadAll());
    EpubReader* reader = host->reader();
    EXPECT_EQ(host->pageCount(), 0);
    const EpubSpineList* list = EpubReader_getSpine(reader);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 0);
    EXPECT_EQ(list->first, nullptr);
    EXPECT_EQ(EpubReader_getNavMap(reader), nullptr);
    EXPECT_EQ(EpubReader_getFileName(reader, 0), nullptr);
    EXPECT_EQ(EpubReader_getMarkablePosition(reader, 0), 0);
    EXPECT_EQ(EpubReader_getPageMarkPosition(reader, 10), 0);
    EXPECT_EQ(EpubReader_getContentPageMarkPosition(reader, u"a.xhtml", 0), 0);
    EXPECT_EQ(EpubReader_getContentPageAtPosUTF8(reader, u"a.xhtml", 0), 0);
    EXPECT_EQ(EpubReader_convertObjectIndexUTF16(reader, u"a.xhtml", 0), 0);
    EXPECT_EQ(EpubReader_search(reader, u"x", nullptr, nullptr), 0);
    EXPECT_EQ(EpubReader_getLink(reader, u"a.xhtml", u""), -1);
    EpubSentence sentence{};
    EXPECT_FALSE(EpubReader_getSentence(reader, 0, 0, 0, &sentence));
    EXPECT_EQ(EpubReader_getScrapText(reader, 0, 10), nullptr);
    EXPECT_TRUE(host->drawPage(0));
  }
}

}  // namespace
}  // namespace lumeno
