// The reader handle: creation with and without an engine, freeing, the
// forwarding callbacks, the pass-through settings and the failure value of
// every export for a null handle.
#include <gtest/gtest.h>

#include <functional>

#include "book_fixture.h"
#include "reader.h"

namespace ilvane::testing {
namespace {

// Each row of the table wraps one call in a lambda, and a loop runs the rows and compares the
// results as plain integers. The exports that return nothing cannot go in the table, so they run
// afterwards and are judged by the fake engine's call log.
TEST(ReaderHandle, AnswersEveryExportWithItsFailureValueForNullHandle) {
  // A named variable rather than a literal, because EpubReader_free takes the address of the
  // handle.
  EpubReader* none = nullptr;
  // These out-parameters are real objects, so in the rows that use them the null handle is what
  // the export has to answer for, not a null argument.
  POINT point{0, 0};
  RECT area{0, 0, 10, 10};
  SIZE page{600, 800};
  EpubObjectInfo info{};
  EpubSentence sentence{};
  const uint8_t bytes[1] = {0};
  struct Case {
    const char* name;
    // The lambdas capture the locals above by reference. That holds because the loop runs them
    // before the function returns.
    std::function<intptr_t()> call;
    // Some exports answer -1 because their zero is a real answer: search gives 0 for no hits, and
    // getPageMarkPosition gives 0 for the first page. This is not a general rule:
    // getMarkablePosition answers 0 both here and for the first page of a book, so a caller cannot
    // tell the two apart by the result.
    intptr_t expected;
  };
  // Widens flags, counts and indexes to one type. A signed -1 stays -1, while a 32-bit unsigned
  // result with the same bits would become 4294967295 on a 64-bit build and fail its row.
  auto value = [](auto result) { return intptr_t(result); };
  // Object pointers of different types convert to const void* by themselves, so one lambda serves
  // strings and structures alike. A returned null becomes 0 and is compared as a number, not read
  // as text.
  auto pointer = [](const void* result) { return reinterpret_cast<intptr_t>(result); };
  const Case cases[] = {
      {"readMimeType", [&] { return value(EpubReader_readMimeType(none, bytes, 1)); }, 0},
      {"getPackageVersion", [&] { return pointer(EpubReader_getPackageVersion(none)); }, 0},
      {"getPackageIdentifier", [&] { return pointer(EpubReader_getPackageIdentifier(none)); }, 0},
      {"getPageProgression", [&] { return pointer(EpubReader_getPageProgression(none)); }, 0},
      {"getPublicationMetadata", [&] { return pointer(EpubReader_getPublicationMetadata(none)); }, 0},
      {"getSpine", [&] { return pointer(EpubReader_getSpine(none)); }, 0},
      {"getNcxDocTitle", [&] { return pointer(EpubReader_getNcxDocTitle(none)); }, 0},
      {"getNcxDocAuthor", [&] { return pointer(EpubReader_getNcxDocAuthor(none)); }, 0},
      {"getNavMap", [&] { return pointer(EpubReader_getNavMap(none)); }, 0},
      {"loadAll", [&] { return value(EpubReader_loadAll(none, nullptr, nullptr)); }, 0},
      {"loadContent", [&] { return value(EpubReader_loadContent(none, u"a", nullptr, nullptr)); }, 0},
      {"changeFont", [&] { return value(EpubReader_changeFont(none, u"f", u"1px", u"1px", 0)); }, 0},
      {"changeClientSize", [&] { return value(EpubReader_changeClientSize(none, &page)); }, 0},
      {"changeFontAndClientSize",
       [&] { return value(EpubReader_changeFontAndClientSize(none, u"f", u"1px", u"1px", 0, &page)); }, 0},
      {"changeContentFont", [&] { return value(EpubReader_changeContentFont(none, u"a", u"f", u"1px", u"1px", 0)); },
       0},
      {"changeClientSizeAround", [&] { return value(EpubReader_changeClientSizeAround(none, &page, 0)); }, 0},
      {"loadAround", [&] { return value(EpubReader_loadAround(none, 0, nullptr, nullptr)); }, 0},
      {"layOutStale", [&] { return value(EpubReader_layOutStale(none, 0, 0)); }, 0},
      {"layOutStaleWithin", [&] { return value(EpubReader_layOutStaleWithin(none, 0, 0, nullptr, nullptr)); }, 0},
      {"isPageStale", [&] { return value(EpubReader_isPageStale(none, 0)); }, 0},
      {"isPageAlone", [&] { return value(EpubReader_isPageAlone(none, 0)); }, 0},
      {"changeContentClientSize", [&] { return value(EpubReader_changeContentClientSize(none, u"a", &page)); }, 0},
      {"changeContentFontAndClientSize",
       [&] { return value(EpubReader_changeContentFontAndClientSize(none, u"a", u"f", u"1px", u"1px", 0, &page)); }, 0},
      {"getPageCount", [&] { return value(EpubReader_getPageCount(none)); }, 0},
      {"getContentPageCount", [&] { return value(EpubReader_getContentPageCount(none, u"a")); }, 0},
      {"getTotalPageBeforeContent", [&] { return value(EpubReader_getTotalPageBeforeContent(none, u"a")); }, 0},
      {"getFileName", [&] { return pointer(EpubReader_getFileName(none, 0)); }, 0},
      {"getContentByPage", [&] { return pointer(EpubReader_getContentByPage(none, 0)); }, 0},
      {"getLink", [&] { return value(EpubReader_getLink(none, u"a", u"")); }, -1},
      {"getContentLink", [&] { return value(EpubReader_getContentLink(none, u"a", u"")); }, -1},
      {"getObjectType", [&] { return value(EpubReader_getObjectType(none, 0, &point)); }, 0},
      {"getContentObjectType", [&] { return value(EpubReader_getContentObjectType(none, u"a", 0, &point)); }, 0},
      {"isAnchor", [&] { return value(EpubReader_isAnchor(none, 0, &point)); }, 0},
      {"isContentAnchor", [&] { return value(EpubReader_isContentAnchor(none, u"a", 0, &point)); }, 0},
      {"getHref", [&] { return pointer(EpubReader_getHref(none, 0, &point)); }, 0},
      {"getContentHref", [&] { return pointer(EpubReader_getContentHref(none, u"a", 0, &point)); }, 0},
      {"getImage", [&] { return pointer(EpubReader_getImage(none, 0, &point)); }, 0},
      {"getContentImage", [&] { return pointer(EpubReader_getContentImage(none, u"a", 0, &point)); }, 0},
      {"getObjectInfo", [&] { return value(EpubReader_getObjectInfo(none, 0, &point, &info, 0)); }, 0},
      {"getContentObjectInfo", [&] { return value(EpubReader_getContentObjectInfo(none, u"a", 0, &point, &info, 0)); },
       0},
      {"getMarkableString", [&] { return pointer(EpubReader_getMarkableString(none, 0)); }, 0},
      {"getContentMarkableString", [&] { return pointer(EpubReader_getContentMarkableString(none, u"a", 0)); }, 0},
      {"getMarkablePosition", [&] { return value(EpubReader_getMarkablePosition(none, 0)); }, 0},
      {"getContentMarkablePosition", [&] { return value(EpubReader_getContentMarkablePosition(none, u"a", 0)); }, 0},
      {"getObjectCount", [&] { return value(EpubReader_getObjectCount(none, 0)); }, 0},
      {"getContentObjectCount", [&] { return value(EpubReader_getContentObjectCount(none, u"a", 0)); }, 0},
      {"getPageMarkPosition", [&] { return value(EpubReader_getPageMarkPosition(none, 0)); }, -1},
      {"getContentPageMarkPosition", [&] { return value(EpubReader_getContentPageMarkPosition(none, u"a", 0)); }, -1},
      {"getScrapText", [&] { return pointer(EpubReader_getScrapText(none, 0, 1)); }, 0},
      {"getContentScrapText", [&] { return pointer(EpubReader_getContentScrapText(none, u"a", 0, 1)); }, 0},
      {"search", [&] { return value(EpubReader_search(none, u"x", nullptr, nullptr)); }, -1},
      {"searchContent", [&] { return value(EpubReader_searchContent(none, u"a", u"x", nullptr, nullptr)); }, -1},
      {"getContentObjectIndexUTF8", [&] { return value(EpubReader_getContentObjectIndexUTF8(none, u"a", 0)); }, 0},
      {"getContentObjectCountUTF8", [&] { return value(EpubReader_getContentObjectCountUTF8(none, u"a", 0)); }, 0},
      {"convertObjectIndexUTF8", [&] { return value(EpubReader_convertObjectIndexUTF8(none, u"a", 0)); }, 0},
      {"convertObjectIndexUTF16", [&] { return value(EpubReader_convertObjectIndexUTF16(none, u"a", 0)); }, -1},
      {"getContentPageAtPosUTF8", [&] { return value(EpubReader_getContentPageAtPosUTF8(none, u"a", 0)); }, -1},
      {"getSentence", [&] { return value(EpubReader_getSentence(none, 0, 0, 0, &sentence)); }, 0},
      {"getContentSentence", [&] { return value(EpubReader_getContentSentence(none, u"a", 0, 0, 0, &sentence)); }, 0},
  };
  // EXPECT lets the loop go on after a mismatch, so one run reports each wrong export, and the
  // name tells which row it was.
  for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.name;

  // The exports without a result must simply do nothing.
  fake_engine::calls().clear();
  // Two different nulls: first a valid address holding a null handle, as left behind by an earlier
  // free, then no address at all.
  EpubReader_free(&none);
  EpubReader_free(nullptr);
  EpubReader_loadFont(none, u"f", bytes, 1);
  EpubReader_setDrawOnlyThisColor(none, 0, 1);
  EpubReader_setUseOnlyThisTextAlign(none, EPUB_TEXT_ALIGN_JUSTIFY, 1);
  EpubReader_setUseEpubEmbeddedFont(none, 1);
  EpubReader_setSearchContext(none, nullptr);
  EpubReader_clearSearchDatas(none);
  EpubReader_deleteContent(none, u"a");
  EpubReader_draw(none, 0, nullptr, &area, nullptr, nullptr);
  EpubReader_drawContent(none, u"a", 0, nullptr, &area, nullptr, nullptr);
  EpubReader_addScrap(none, 0, 0, 1, 0, 0);
  EpubReader_addContentScrap(none, u"a", 0, 0, 1, 0, 0);
  EpubReader_modifyScrap(none, 0, 1, 0, 0, 0);
  EpubReader_modifyContentScrap(none, u"a", 0, 1, 0, 0, 0);
  EpubReader_removeScrap(none, 0, 1);
  EpubReader_removeContentScrap(none, u"a", 0, 1);
  EpubReader_clearScrap(none);
  EpubReader_clearContentScrap(none, u"a");
  EpubReader_drawSelectionBox(none, nullptr, &area, 0, 1, 0, 0);
  EpubReader_drawContentSelectionBox(none, u"a", nullptr, &area, 0, 1, 0, 0);
  EpubReader_setSearchDrawItem(none, u"a", 0, 1);
  // The log was cleared just before these calls, so an entry here would mean that one of them
  // reached the engine despite the null handle.
  EXPECT_TRUE(fake_engine::calls().empty());
}

// Follows a reader without an engine through its whole life: created, asked to load too early,
// given a package, queried and freed.
TEST(ReaderHandle, WorksWithoutEngineWhenSettingsHoldOnlyReadFile) {
  // The shelf passes only a read-file callback: the page is under 150 x 80,
  // so there is no engine, yet the book opens and loads with no pages.
  Host host;
  // The key is the package's folder joined with the manifest's href: OEBPS/content.opf and a.xhtml
  // give OEBPS/a.xhtml.
  host.files[u"OEBPS/a.xhtml"] = "0123456789";
  EpubReaderSettings settings{};
  settings.readFile = host.settings().readFile;
  // The borrowed callback belongs with this pointer, so the two are set together. The host is a
  // local declared before the reader and outlives it, since the reader is freed at the end of the
  // test.
  settings.userData = &host;
  EpubReader* reader = EpubReader_new(&settings);
  // ASSERT rather than EXPECT, because the reader is dereferenced below when the package is
  // opened.
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(fake_engine::lastRender(), nullptr);
  EXPECT_FALSE(EpubReader_loadAll(reader, nullptr, nullptr)) << "no book opened yet";

  // Built by hand, so no package file is parsed. The spine names the manifest entry by its key,
  // u"a", and ownership moves to the reader in openPackage.
  auto package = std::make_unique<EpubPackage>();
  package->manifest[u"a"] = ManifestItem{u"a", u"a.xhtml", u"", {}};
  package->spine = {u"a"};
  openPackage(*reader, u"OEBPS/content.opf", u"", std::move(package));
  // Success here does not promise pages: the same load that returned false without a book now
  // returns true, yet the counts below are 0.
  EXPECT_TRUE(EpubReader_loadAll(reader, nullptr, nullptr));
  EXPECT_EQ(EpubReader_getPageCount(reader), 0);
  EXPECT_EQ(EpubReader_getContentPageCount(reader, u"a.xhtml"), 0);
  // The text does contain a 1, so 0 comes from the missing engine. It differs from the -1 a null
  // handle gets.
  EXPECT_EQ(EpubReader_search(reader, u"1", nullptr, nullptr), 0) << "no engine, no hits";
  // Taking the handle's address lets the call set the caller's pointer to null.
  EpubReader_free(&reader);
  EXPECT_EQ(reader, nullptr);
}

// Reads back the settings the engine was created with, then calls their callbacks directly,
// playing the engine's part.
TEST(ReaderHandle, GivesEngineItsOwnCallbacksAndHostSettingsUnchanged) {
  TestBook book({{u"a.xhtml", "0123456789"}});
  // This is the engine created most recently, so it must be fetched before another book is made.
  EpubRender* engine = fake_engine::lastRender();
  ASSERT_NE(engine, nullptr);
  const EpubRenderSettings& given = fake_engine::settingsOf(engine);
  // The engine carries the reader, not the host, as user data; the forwarding callbacks are handed
  // it back and go on from there to the host.
  EXPECT_EQ(given.userData, book.reader());
  EXPECT_EQ(given.pageWidth, 600);
  EXPECT_EQ(given.pageHeight, 100);
  // Wrapped in a string so that the characters are compared, not the addresses.
  EXPECT_EQ(std::u16string(given.fontFamily), u"Nanum Gothic");
  EXPECT_EQ(std::u16string(given.fontSize), u"10px");

  // The engine's callbacks reach the host with the host's own user data.
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  // Opening the book may already have read files, so the count is checked as a difference: one
  // call through the engine's callback must make exactly one host read.
  int readsBefore = book.host().readCount;
  EXPECT_TRUE(given.readFile(given.userData, u"OEBPS/a.xhtml", &data, &size));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "0123456789");
  EXPECT_EQ(book.host().readCount, readsBefore + 1);
  // Without user data there is no reader to forward through, so the callback has to answer false.
  EXPECT_FALSE(given.readFile(nullptr, u"OEBPS/a.xhtml", &data, &size));
  // The host gave no image callbacks: the forwarding ones answer false.
  SIZE imageSize{};
  RECT rect{};
  EXPECT_FALSE(given.imageSize(given.userData, u"OEBPS/i.png", &imageSize));
  EXPECT_FALSE(given.drawImage(given.userData, u"OEBPS/i.png", nullptr, &rect));
  // The comparison below is with the whole list, so it also requires that opening the book
  // released no file before this call.
  given.releaseFile(given.userData, u"OEBPS/a.xhtml");
  EXPECT_EQ(book.host().released, std::vector<std::u16string>{u"OEBPS/a.xhtml"});
}

TEST(ReaderHandle, PassesSettingChangesToEngine) {
  TestBook book({{u"a.xhtml", "0123456789"}});
  // Drops what creating and opening the book logged, leaving just the six calls below to compare.
  fake_engine::calls().clear();
  const uint8_t font[3] = {1, 2, 3};
  // The values fill the fields in declaration order. The fake's log line shows the second one,
  // 100.
  EpubSearchContext context{6, 100, 1, 0x241CEE, 71};
  EpubReader_loadFont(book.reader(), u"Book Face", font, 3);
  EpubReader_setDrawOnlyThisColor(book.reader(), 255, 1);
  EpubReader_setUseOnlyThisTextAlign(book.reader(), EPUB_TEXT_ALIGN_JUSTIFY, 1);
  // Passes 0 where the two setters above pass 1, so switching a setting off is seen to reach the
  // engine too.
  EpubReader_setUseEpubEmbeddedFont(book.reader(), 0);
  EpubReader_setSearchContext(book.reader(), &context);
  EpubReader_clearSearchDatas(book.reader());
  // Comparing the whole log fixes the order and the number of calls: an extra engine call, such as
  // a layout set off by a setting, would fail here. The 3 is the font's byte count and the 8 is
  // the logged value of the justify constant.
  EXPECT_EQ(fake_engine::calls(), (std::vector<std::string>{"loadFont(Book Face,3)", "setDrawOnlyThisColor(255,1)",
                                                            "setUseOnlyThisTextAlign(8,1)", "setUseEpubEmbeddedFont(0)",
                                                            "setSearchContext(100)", "clearSearchDatas()"}));
}

}  // namespace
}  // namespace ilvane::testing
