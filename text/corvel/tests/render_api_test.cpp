// The EpubRender_ exports over an in-memory package: creation, loading,
// page counts, relayouts, links, object indexes and their UTF-8 form, page
// labels, sentences, search, scraps and scrap text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "corvel/epub_render.h"
#include "platform/device_context.h"
#include "render_fixture.h"
#include "render_object.h"

namespace Qorin {
namespace {

// Exercises the engine through its exported functions, with documents built as strings and
// addressed by name. Apart from the null-handle test, each test builds its own RenderFixture,
// which holds the render and the files, image sizes and read log behind it. Pages count from zero;
// object indexes run through the whole document, and a page's object count is a running total up
// to that page's end. Callbacks are lambdas without captures, so what they gather travels through
// the data pointer given with them.
const char16_t* kDoc = u"OEBPS/text/ch1.xhtml";

// Both bounds are inclusive: 150 by 80 is made, while one unit less on either side is refused
// however large the other side is. A refusal shows as a null render.
TEST(RenderApi, NewRefusesPagesSmallerThan150By80) {
  struct Case {
    int32_t width, height;
    bool made;
  } cases[] = {{149, 600, false}, {600, 79, false}, {150, 80, true}, {-5, 800, false}};
  for (const Case& c : cases) {
    RenderFixture fixture(c.width, c.height);
    EXPECT_EQ(fixture.render != nullptr, c.made) << c.width << "x" << c.height;
  }
  EXPECT_EQ(EpubRender_new(nullptr), nullptr);
}

// The failure value depends on the kind of answer: false for actions, null for strings, 0 for
// counts, lengths and indexes, and -1 for links and searches, where 0 is a real answer (the first
// page, or no hits).
TEST(RenderApi, NullHandleAnswersFailureValues) {
  POINT point{1, 1};
  RECT area{0, 0, 10, 10};
  SIZE page{300, 300};
  EpubObjectInfo info{};
  EpubSentence sentence{};
  EXPECT_FALSE(EpubRender_xhtml(nullptr, kDoc, nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(EpubRender_getPageLength(nullptr, kDoc), 0);
  EXPECT_FALSE(EpubRender_changeFont(nullptr, u"a", u"1px", u"1px", 0, 1));
  EXPECT_FALSE(EpubRender_calcPageSize(nullptr, &page, 1));
  EXPECT_FALSE(EpubRender_changeFontAndClientSize(nullptr, u"a", u"1px", u"1px", 0, &page, 1));
  EXPECT_FALSE(EpubRender_draw(nullptr, kDoc, 0, nullptr, &area, nullptr, nullptr));
  EXPECT_EQ(EpubRender_getLink(nullptr, kDoc, u""), -1);
  EXPECT_EQ(EpubRender_search(nullptr, kDoc, nullptr, 0, u"a", nullptr, nullptr), -1);
  EXPECT_EQ(EpubRender_getObjectType(nullptr, kDoc, 0, &point), EPUB_OBJECT_NOTHING);
  EXPECT_FALSE(EpubRender_isAnchor(nullptr, kDoc, 0, &point));
  EXPECT_EQ(EpubRender_getHref(nullptr, kDoc, 0, &point), nullptr);
  EXPECT_EQ(EpubRender_getImage(nullptr, kDoc, 0, &point), nullptr);
  EXPECT_FALSE(EpubRender_getObjectInfo(nullptr, kDoc, 0, &point, &info, 0));
  EXPECT_EQ(EpubRender_getObjectIndex(nullptr, kDoc, 0), 0);
  EXPECT_EQ(EpubRender_getObjectCount(nullptr, kDoc, 0), 0);
  EXPECT_EQ(EpubRender_getObjectIndexUTF8(nullptr, kDoc, 0), 0);
  EXPECT_EQ(EpubRender_getObjectCountUTF8(nullptr, kDoc, 0), 0);
  EXPECT_EQ(EpubRender_convertObjectIndexUTF8(nullptr, kDoc, 1), 0);
  EXPECT_EQ(EpubRender_convertObjectIndexUTF16(nullptr, kDoc, 1), 0);
  EXPECT_EQ(EpubRender_getFirstStringPage(nullptr, kDoc, 0), nullptr);
  EXPECT_FALSE(EpubRender_getSentence(nullptr, kDoc, 0, 0, 0, &sentence));
  EXPECT_EQ(EpubRender_getScrapText(nullptr, kDoc, 0, 1), nullptr);
  // The ones without an answer must simply do nothing.
  EpubRender_loadFont(nullptr, u"F", nullptr, 0);
  EpubRender_setUseEpubEmbeddedFont(nullptr, 1);
  EpubRender_setDrawOnlyThisColor(nullptr, 0, 1);
  EpubRender_setUseOnlyThisTextAlign(nullptr, 8, 1);
  EpubRender_deleteXhtml(nullptr, kDoc);
  EpubRender_addScrap(nullptr, kDoc, 0, 0, 1, 0, 0);
  EpubRender_removeScrap(nullptr, kDoc, 0, 1);
  EpubRender_modifyScrap(nullptr, kDoc, 0, 1, 0, 0, 0);
  EpubRender_clearScrap(nullptr, kDoc);
  EpubRender_drawSelectionBox(nullptr, kDoc, nullptr, &area, 0, 1, 0, 0);
  EpubRender_setSearchContext(nullptr, nullptr);
  EpubRender_clearSearchDatas(nullptr);
  EpubRender_setSearchDrawItem(nullptr, kDoc, 0, 1);
  EpubRender* none = nullptr;
  EpubRender_free(&none);
  EpubRender_free(nullptr);
}

TEST(RenderApi, UnknownNamesAndPagesAnswerFailureValues) {
  RenderFixture fixture;
  ASSERT_TRUE(fixture.load(kDoc, paragraphs(3)));
  POINT point{20, 10};
  RECT area{0, 0, 300, 240};
  EpubSentence sentence{};
  const int32_t pages = EpubRender_getPageLength(fixture.render, kDoc);
  EXPECT_EQ(EpubRender_getPageLength(fixture.render, u"other.xhtml"), 0);
  EXPECT_FALSE(EpubRender_draw(fixture.render, u"other.xhtml", 0, nullptr, &area, nullptr, nullptr));
  EXPECT_FALSE(EpubRender_draw(fixture.render, kDoc, pages, nullptr, &area, nullptr, nullptr));
  EXPECT_FALSE(EpubRender_draw(fixture.render, kDoc, -1, nullptr, &area, nullptr, nullptr));
  // The device context is null as in the refused calls, yet this one succeeds: the refusals come
  // from the name or the page number, not from the device context.
  EXPECT_TRUE(EpubRender_draw(fixture.render, kDoc, 0, nullptr, &area, nullptr, nullptr));
  EXPECT_EQ(EpubRender_getObjectType(fixture.render, kDoc, pages, &point), EPUB_OBJECT_NOTHING);
  EXPECT_EQ(EpubRender_getFirstStringPage(fixture.render, kDoc, -1), nullptr);
  EXPECT_FALSE(EpubRender_getSentence(fixture.render, kDoc, pages, 0, 0, &sentence));
  EXPECT_EQ(EpubRender_getScrapText(fixture.render, u"other.xhtml", 0, 5), nullptr);
}

TEST(RenderApi, LoadsPaginatesAndReplacesDocuments) {
  RenderFixture fixture;
  ASSERT_TRUE(fixture.load(kDoc, paragraphs(30)));
  const int32_t pages = EpubRender_getPageLength(fixture.render, kDoc);
  EXPECT_GT(pages, 3);
  ASSERT_TRUE(fixture.load(kDoc, paragraphs(2)));
  EXPECT_EQ(EpubRender_getPageLength(fixture.render, kDoc), 1);
  EpubRender_deleteXhtml(fixture.render, kDoc);
  EXPECT_EQ(EpubRender_getPageLength(fixture.render, kDoc), 0);
}

TEST(RenderApi, ProgressCallbackCancelsTheLoadButTheAnswerIsTrue) {
  RenderFixture fixture;
  std::string text = paragraphs(60);
  int calls = 0;
  // Answers false once done reaches 2, which stops the layout there. Each call is counted through
  // the data pointer, so the test can tell that the callback ran at all.
  auto stopAtSecondPage = [](void* data, int32_t, int32_t done) {
    ++*static_cast<int*>(data);
    return done < 2;
  };
  EXPECT_TRUE(EpubRender_xhtml(fixture.render, kDoc, reinterpret_cast<const uint8_t*>(text.data()),
                               uint32_t(text.size()), stopAtSecondPage, &calls));
  EXPECT_GT(calls, 0);
  const int32_t cut = EpubRender_getPageLength(fixture.render, kDoc);
  // The cancelled load does not make a later search answer nothing.
  EXPECT_GT(EpubRender_search(fixture.render, kDoc, nullptr, 0, u"Paragraph", nullptr, nullptr), 0);
  ASSERT_TRUE(fixture.load(kDoc, text));
  EXPECT_LT(cut, EpubRender_getPageLength(fixture.render, kDoc));
}

TEST(RenderApi, SharedStyleSheetIsReadOnceAndStyleElementsMerge) {
  RenderFixture fixture;
  fixture.files[u"OEBPS/styles/book.css"] = "p { margin: 0 }";
  // The link is relative to the document: from OEBPS/text, ../styles/book.css leads to
  // OEBPS/styles/book.css, the path under which the file is stored and its reads are logged. Two
  // documents link to it but the log has one entry, so the second uses what was read for the
  // first.
  const std::string head = "<link rel=\"stylesheet\" href=\"../styles/book.css\"/>";
  ASSERT_TRUE(fixture.load(u"OEBPS/text/a.xhtml", paragraphs(2, head)));
  ASSERT_TRUE(fixture.load(u"OEBPS/text/b.xhtml", paragraphs(2, head)));
  EXPECT_EQ(std::count(fixture.reads.begin(), fixture.reads.end(), u"OEBPS/styles/book.css"), 1);
}

TEST(RenderApi, FontFacesAreReadOnlyWhileEmbeddedFontsAreUsed) {
  RenderFixture fixture;
  fixture.files[u"OEBPS/fonts/a.ttf"] = "not really a font";
  const std::string head = "<style>@font-face { font-family: Book; src: url(../fonts/a.ttf) }</style>";
  EpubRender_setUseEpubEmbeddedFont(fixture.render, 0);
  ASSERT_TRUE(fixture.load(u"OEBPS/text/a.xhtml", paragraphs(1, head)));
  EXPECT_EQ(std::count(fixture.reads.begin(), fixture.reads.end(), u"OEBPS/fonts/a.ttf"), 0);
  EpubRender_setUseEpubEmbeddedFont(fixture.render, 1);
  ASSERT_TRUE(fixture.load(u"OEBPS/text/b.xhtml", paragraphs(1, head)));
  ASSERT_TRUE(fixture.load(u"OEBPS/text/c.xhtml", paragraphs(1, head)));
  // Documents b and c both name the font, but the log holds one read for the two. This is so even
  // for bytes that are no font, so the second document does not try the file again.
  EXPECT_EQ(std::count(fixture.reads.begin(), fixture.reads.end(), u"OEBPS/fonts/a.ttf"), 1);
}

// Laying out a block image adds a copied node to the document's extraNodes. Each relayout has to
// drop the copies of the one before: if they stayed, three font changes would leave four times the
// first number, and the document would grow with every change of size.
TEST(RenderApi, RelayoutsDoNotPileUpCopiedNodes) {
  RenderFixture fixture;
  fixture.imageSizes[u"OEBPS/images/a.png"] = SIZE{40, 20};
  ASSERT_TRUE(fixture.load(kDoc, xhtml("<div><img src=\"../images/a.png\" style=\"display: block\"/></div>")));
  const size_t made = fixture.render->findLoaded(kDoc)->document->extraNodes.size();
  EXPECT_GT(made, 0u);  // the block image's copy
  for (const char16_t* size : {u"21px", u"22px", u"20px"})
    EXPECT_TRUE(EpubRender_changeFont(fixture.render, u"Fixed", size, u"normal", 0, 1));
  EXPECT_EQ(fixture.render->findLoaded(kDoc)->document->extraNodes.size(), made);
  EXPECT_EQ(EpubRender_getObjectCount(fixture.render, kDoc, 0), 1);
}

TEST(RenderApi, FontAndPageSizeChangesLayOutAgain) {
  RenderFixture fixture;
  ASSERT_TRUE(fixture.load(kDoc, paragraphs(20)));
  const int32_t pages = EpubRender_getPageLength(fixture.render, kDoc);

  // Without relayout the pages stay; with it a larger font makes more pages.
  EXPECT_TRUE(EpubRender_changeFont(fixture.render, u"Fixed", u"30px", u"normal", 0, 0));
  EXPECT_EQ(EpubRender_getPageLength(fixture.render, kDoc), pages);
  // The font values equal those of the call before and only the last argument differs, so this
  // call must lay out although the font settings are the same. A shortcut on equal settings would
  // leave the old pages.
  EXPECT_TRUE(EpubRender_changeFont(fixture.render, u"Fixed", u"30px", u"normal", 0, 1));
  const int32_t larger = EpubRender_getPageLength(fixture.render, kDoc);
  EXPECT_GT(larger, pages);
  EXPECT_FALSE(EpubRender_changeFont(fixture.render, nullptr, u"30px", u"normal", 0, 1));

  SIZE same{300, 240};
  EXPECT_TRUE(EpubRender_calcPageSize(fixture.render, &same, 1));
  EXPECT_EQ(EpubRender_getPageLength(fixture.render, kDoc), larger);
  SIZE taller{300, 480};
  EXPECT_TRUE(EpubRender_calcPageSize(fixture.render, &taller, 1));
  EXPECT_LT(EpubRender_getPageLength(fixture.render, kDoc), larger);
  EXPECT_FALSE(EpubRender_calcPageSize(fixture.render, nullptr, 1));

  SIZE back{300, 240};
  EXPECT_TRUE(EpubRender_changeFontAndClientSize(fixture.render, u"Fixed", u"20px", u"normal", 0, &back, 1));
  EXPECT_EQ(EpubRender_getPageLength(fixture.render, kDoc), pages);
}

// Page 0 is a real answer: the first paragraph and the empty fragment, which stands for the
// document's start, both give it. An id that no element has and a document that is not loaded give
// -1 instead.
TEST(RenderApi, LinksAnswerTheirTargetPage) {
  RenderFixture fixture;
  std::string body;
  for (int i = 1; i <= 20; ++i) body += "<p id=\"p" + std::to_string(i) + "\">Paragraph with some words.</p>";
  ASSERT_TRUE(fixture.load(kDoc, xhtml(body)));
  EXPECT_EQ(EpubRender_getLink(fixture.render, kDoc, u"p1"), 0);
  EXPECT_GT(EpubRender_getLink(fixture.render, kDoc, u"p20"), 0);
  EXPECT_EQ(EpubRender_getLink(fixture.render, kDoc, u""), 0);
  EXPECT_EQ(EpubRender_getLink(fixture.render, kDoc, u"nowhere"), -1);
  EXPECT_EQ(EpubRender_getLink(fixture.render, u"other.xhtml", u"p1"), -1);
  // A reload answers the new pages; a dropped document no link at all.
  ASSERT_TRUE(fixture.load(kDoc, xhtml("<p id=\"p20\">Now first.</p>")));
  EXPECT_EQ(EpubRender_getLink(fixture.render, kDoc, u"p20"), 0);
  EpubRender_deleteXhtml(fixture.render, kDoc);
  EXPECT_EQ(EpubRender_getLink(fixture.render, kDoc, u"p20"), -1);
}

TEST(RenderApi, ObjectIndexesOfPages) {
  RenderFixture fixture;
  ASSERT_TRUE(fixture.load(kDoc, paragraphs(20)));
  const int32_t pages = EpubRender_getPageLength(fixture.render, kDoc);
  ASSERT_GT(pages, 1);
  const int32_t total = EpubRender_getObjectCount(fixture.render, kDoc, pages - 1);
  EXPECT_GT(total, 0);
  EXPECT_EQ(EpubRender_getObjectIndex(fixture.render, kDoc, 0), 0);
  EXPECT_EQ(EpubRender_getObjectIndex(fixture.render, kDoc, pages), total);  // the page count itself answers the total
  // Beyond the page count the two queries part ways: the index falls back to 0, while the count
  // stays at the total. A negative page gives 0 from both.
  EXPECT_EQ(EpubRender_getObjectIndex(fixture.render, kDoc, pages + 1), 0);
  EXPECT_EQ(EpubRender_getObjectIndex(fixture.render, kDoc, -1), 0);
  EXPECT_EQ(EpubRender_getObjectCount(fixture.render, kDoc, pages + 5), total);
  EXPECT_EQ(EpubRender_getObjectCount(fixture.render, kDoc, -1), 0);
  for (int32_t page = 0; page + 1 < pages; ++page)
    EXPECT_EQ(EpubRender_getObjectCount(fixture.render, kDoc, page),
              EpubRender_getObjectIndex(fixture.render, kDoc, page + 1));
  // All ASCII: both counts agree.
  EXPECT_EQ(EpubRender_getObjectIndexUTF8(fixture.render, kDoc, pages), total);
  EXPECT_EQ(EpubRender_getObjectCountUTF8(fixture.render, kDoc, pages - 1), total);
}

TEST(RenderApi, Utf8OffsetsCountHangulAsThreeBytes) {
  RenderFixture fixture;
  fixture.imageSizes[u"OEBPS/images/a.png"] = SIZE{40, 20};
  // Three Hangul syllables, a space, abc, the image and d make nine objects. In bytes that is 3
  // times 3 and then six single ones, 15 in all, the image taking one. The space before abc also
  // ends the last hex escape; without it the letters would be read as further hex digits.
  ASSERT_TRUE(
      fixture.load(kDoc, xhtml("<p>\xEA\xB0\x80\xEB\x82\x98\xEB\x8B\xA4 abc<img src=\"../images/a.png\"/>d</p>")));
  struct Case {
    int32_t index, offset;
  } cases[] = {{0, 0}, {1, 3}, {2, 6}, {3, 9}, {4, 10}, {8, 14}};
  for (const Case& c : cases) {
    EXPECT_EQ(EpubRender_convertObjectIndexUTF8(fixture.render, kDoc, c.index), c.offset) << c.index;
    EXPECT_EQ(EpubRender_convertObjectIndexUTF16(fixture.render, kDoc, c.offset), c.index) << c.offset;
  }
  // The image (object 7, bytes 13) converts to the offset just after it, and
  // its own byte to the object after it.
  EXPECT_EQ(EpubRender_convertObjectIndexUTF8(fixture.render, kDoc, 7), 14);
  EXPECT_EQ(EpubRender_convertObjectIndexUTF16(fixture.render, kDoc, 13), 8);
  // Inside a syllable's bytes the offset still finds the syllable.
  EXPECT_EQ(EpubRender_convertObjectIndexUTF16(fixture.render, kDoc, 4), 1);
  const int32_t total = EpubRender_getObjectCount(fixture.render, kDoc, 0);
  EXPECT_EQ(total, 9);
  EXPECT_EQ(EpubRender_getObjectCountUTF8(fixture.render, kDoc, 0), 15);
  // One past the last object or byte is out of range and answers 0. That is also the true answer
  // for the first object, so a caller has to know the range beforehand.
  EXPECT_EQ(EpubRender_convertObjectIndexUTF8(fixture.render, kDoc, total), 0);
  EXPECT_EQ(EpubRender_convertObjectIndexUTF16(fixture.render, kDoc, 15), 0);
}

// After the first line the label has 12 characters, not yet more than 20, so the second joins it:
// 12 and 15 make 27, and gathering stops before the third line. Nothing is put between the lines.
TEST(RenderApi, PageLabelGathersLinesUntilMoreThan20Characters) {
  RenderFixture fixture;
  // 12 and 15 characters, each on a line of its own.
  ASSERT_TRUE(fixture.load(kDoc, xhtml("<p>abcdefghijkl</p><p>mnopqrstuvwxyzA</p><p>more text here</p>")));
  EXPECT_EQ(std::u16string(EpubRender_getFirstStringPage(fixture.render, kDoc, 0)), u"abcdefghijklmnopqrstuvwxyzA");
}

TEST(RenderApi, SentencesEndAtMarksAndRunAcrossPages) {
  RenderFixture fixture;
  ASSERT_TRUE(fixture.load(kDoc, xhtml("<p>One two. Three four! Five</p>")));
  EpubSentence sentence{};
  // The end is exclusive: the eight characters of the first sentence are objects 0 to 7. Object 8
  // is the space after the mark, which the second query steps over by starting at 9; its 11
  // characters then end at 20.
  ASSERT_TRUE(EpubRender_getSentence(fixture.render, kDoc, 0, 0, 0, &sentence));
  EXPECT_EQ(std::u16string(sentence.text), u"One two.");
  EXPECT_EQ(sentence.first, 0);
  EXPECT_EQ(sentence.end, 8);
  EXPECT_EQ(sentence.next, 8);
  EXPECT_EQ(sentence.continues, 0);
  EXPECT_EQ(sentence.name, kDoc);
  ASSERT_TRUE(EpubRender_getSentence(fixture.render, kDoc, 0, 9, 0, &sentence));
  EXPECT_EQ(std::u16string(sentence.text), u"Three four!");
  EXPECT_EQ(sentence.end, 20);
  EXPECT_FALSE(EpubRender_getSentence(fixture.render, kDoc, 0, 500, 0, &sentence));

  // A sentence whose mark lies on the next page ends there.
  std::string body;
  // 120 words of five characters each, space included, put the last full stop at object 603, on
  // the second page. The query starts on page 0 but reports page 1, where the sentence ends, and
  // the exclusive end 604 counts from the start of the document, not of the page.
  for (int i = 0; i < 120; ++i) body += "word ";
  RenderFixture split;
  ASSERT_TRUE(split.load(kDoc, xhtml("<p>" + body + "end.</p>")));
  ASSERT_GT(EpubRender_getPageLength(split.render, kDoc), 1);
  ASSERT_TRUE(EpubRender_getSentence(split.render, kDoc, 0, 0, 0, &sentence));
  EXPECT_EQ(sentence.page, 1);
  EXPECT_EQ(sentence.continues, 1);
  EXPECT_EQ(sentence.end, 120 * 5 + 4);
}

TEST(RenderApi, SearchReportsTheDocumentThenEachHit) {
  RenderFixture fixture;
  ASSERT_TRUE(fixture.load(kDoc, paragraphs(20)));
  struct Report {
    std::u16string name;
    int32_t pageCount, page, objectIndex;
    std::u16string excerpt;
  };
  std::vector<Report> reports;
  auto collect = [](void* data, const char16_t* name, int32_t pageCount, int32_t page, int32_t objectIndex,
                    const char16_t* excerpt) {
    // The report on the document itself comes with a null excerpt, and a string must not be built
    // from a null pointer, so a marker text takes its place.
    static_cast<std::vector<Report>*>(data)->push_back(
        Report{name, pageCount, page, objectIndex, excerpt ? excerpt : u"(none)"});
    return true;
  };
  EpubSearchContext options{3, 3, 1, 0x00FF00, 0};
  EpubRender_setSearchContext(fixture.render, &options);
  // The query matches in spite of its capitals, and as a run of characters rather than whole
  // words, so it also hits the start of Paragraph 20. With the report on the document itself, two
  // hits give three reports.
  EXPECT_EQ(EpubRender_search(fixture.render, kDoc, nullptr, 0, u"PARAGRAPH 2", collect, &reports), 2);  // 2 and 20
  ASSERT_EQ(reports.size(), 3u);
  const int32_t pages = EpubRender_getPageLength(fixture.render, kDoc);
  // Page -1 marks the report on the document as a whole; its object index carries the document's
  // total, not a position.
  EXPECT_EQ(reports[0].page, -1);
  EXPECT_EQ(reports[0].objectIndex, EpubRender_getObjectIndex(fixture.render, kDoc, pages));
  EXPECT_EQ(reports[0].excerpt, u"(none)");
  EXPECT_EQ(reports[1].name, kDoc);
  EXPECT_EQ(reports[1].pageCount, pages);
  EXPECT_EQ(reports[1].excerpt, u"Paragraph 2 ha");
  for (size_t i = 1; i < reports.size(); ++i) {
    const Report& hit = reports[i];
    EXPECT_LE(EpubRender_getObjectIndex(fixture.render, kDoc, hit.page), hit.objectIndex);
    EXPECT_LT(hit.objectIndex, EpubRender_getObjectCount(fixture.render, kDoc, hit.page));
  }
  // A document that is not loaded is loaded from the bytes given.
  std::string other = paragraphs(2);
  EXPECT_EQ(EpubRender_search(fixture.render, u"b.xhtml", reinterpret_cast<const uint8_t*>(other.data()),
                              uint32_t(other.size()), u"words", nullptr, nullptr),
            2);
  EXPECT_EQ(EpubRender_getPageLength(fixture.render, u"b.xhtml"), 1);
  // A false answer stops the search.
  auto stop = [](void*, const char16_t*, int32_t, int32_t page, int32_t, const char16_t*) { return page < 0; };
  EXPECT_EQ(EpubRender_search(fixture.render, kDoc, nullptr, 0, u"paragraph", stop, nullptr), 0);
}

TEST(RenderApi, SearchStoppedWhileLayingOutDropsTheCutLayout) {
  RenderFixture fixture;
  const std::string text = paragraphs(400);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  // The host stops at its third report; all three come while the document
  // is still being laid out, as announcements with nothing counted yet.
  struct Reports {
    int count = 0, stopAt = 3;
    std::vector<int32_t> pageCounts;
  } stopper;
  auto stop = [](void* data, const char16_t*, int32_t pageCount, int32_t page, int32_t objectIndex,
                 const char16_t* excerpt) {
    auto* self = static_cast<Reports*>(data);
    EXPECT_EQ(page, -1);
    EXPECT_EQ(objectIndex, 0);
    EXPECT_EQ(excerpt, nullptr);
    self->pageCounts.push_back(pageCount);
    return ++self->count < self->stopAt;
  };
  EXPECT_EQ(EpubRender_search(fixture.render, kDoc, bytes, uint32_t(text.size()), u"Paragraph", stop, &stopper), 0);
  EXPECT_EQ(stopper.count, 3);
  EXPECT_EQ(stopper.pageCounts, (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(EpubRender_getPageLength(fixture.render, kDoc), 0) << "no half-laid-out document is left";

  // The next search lays the whole document out and finds every paragraph.
  int announcements = 0;
  auto count = [](void* data, const char16_t*, int32_t pageCount, int32_t page, int32_t, const char16_t*) {
    // Layout progress is also announced with page -1, but with a page count of 0. Only the report
    // made once the pages are known is counted here, and it must come exactly once.
    if (page < 0 && pageCount > 0) ++*static_cast<int*>(data);
    return true;
  };
  EXPECT_EQ(EpubRender_search(fixture.render, kDoc, bytes, uint32_t(text.size()), u"Paragraph", count, &announcements),
            400);
  EXPECT_EQ(announcements, 1);
  EXPECT_GT(EpubRender_getPageLength(fixture.render, kDoc), 100);
}

TEST(RenderApi, ScrapsAreAddedModifiedRemovedAndCleared) {
  RenderFixture fixture;
  ASSERT_TRUE(fixture.load(kDoc, paragraphs(2)));
  ASSERT_TRUE(fixture.load(u"b.xhtml", paragraphs(2)));
  struct Part {
    int32_t part, first, end;
  };
  std::vector<Part> parts;
  auto collect = [](void* data, int32_t part, const RECT*, int32_t first, int32_t end) {
    static_cast<std::vector<Part>*>(data)->push_back(Part{part, first, end});
  };
  RECT area{0, 0, 300, 240};
  // Draws without a device context, just to have the scraps reported. The list is shared by all
  // calls, so it is emptied first. Reports carry a kind of part, and keeping the ends alone gives
  // one entry for each scrap, in the order they were added.
  auto drawnRanges = [&](const char16_t* name) {
    parts.clear();
    EpubRender_draw(fixture.render, name, 0, nullptr, &area, collect, &parts);
    std::vector<std::pair<int32_t, int32_t>> ranges;
    for (const Part& part : parts)
      if (part.part == EPUB_SCRAP_PART_ENDS) ranges.emplace_back(part.first, part.end);
    return ranges;
  };
  using Ranges = std::vector<std::pair<int32_t, int32_t>>;

  // The range 5 to 10 is dropped only against a scrap of its own kind around it, here the fill
  // from 2 to 20, so the underline on the same range stays. Coverage is judged within one
  // document: the same fill is kept in b.xhtml, where nothing covers it.
  EpubRender_addScrap(fixture.render, kDoc, EPUB_SCRAP_FILL, 2, 20, 0xFF, 0);
  EpubRender_addScrap(fixture.render, kDoc, EPUB_SCRAP_FILL, 5, 10, 0xFF, 0);       // inside: nothing
  EpubRender_addScrap(fixture.render, kDoc, EPUB_SCRAP_UNDERLINE, 5, 10, 0xFF, 0);  // another kind: kept
  EpubRender_addScrap(fixture.render, kDoc, 7, 30, 40, 0xFF, 0);                    // unknown kind: nothing
  EpubRender_addScrap(fixture.render, u"b.xhtml", EPUB_SCRAP_FILL, 5, 10, 0xFF, 0);
  EXPECT_EQ(drawnRanges(kDoc), (Ranges{{2, 20}, {5, 10}}));
  EXPECT_EQ(drawnRanges(u"b.xhtml"), (Ranges{{5, 10}}));

  // Removing finds the first scrap covering the range, whatever its kind.
  EpubRender_removeScrap(fixture.render, kDoc, 6, 9);
  EXPECT_EQ(drawnRanges(kDoc), (Ranges{{5, 10}}));
  // Kind 7 keeps the underline; colour and alpha change.
  EpubRender_modifyScrap(fixture.render, kDoc, 5, 10, 7, 0x123456, 50);
  auto dc = lumeno::DeviceContext::createRecording();
  EpubRender_draw(fixture.render, kDoc, 0, dc.get(), &area, nullptr, nullptr);
  // The colour is given with blue in the high byte and red in the low one, while the recording
  // writes red first, so 0x123456 is recorded as 563412.
  EXPECT_NE(std::find_if(dc->recorded().begin(), dc->recorded().end(),
                         [](const std::string& line) { return line.find("w3 #563412") != std::string::npos; }),
            dc->recorded().end());
  EpubRender_modifyScrap(fixture.render, kDoc, 5, 10, EPUB_SCRAP_FILL, 0x123456, 0);
  dc->clearRecorded();
  EpubRender_draw(fixture.render, kDoc, 0, dc.get(), &area, nullptr, nullptr);
  EXPECT_NE(std::find_if(dc->recorded().begin(), dc->recorded().end(),
                         [](const std::string& line) { return line.rfind("fillRect", 0) == 0; }),
            dc->recorded().end());
  // A scrap must cover the whole range to be removed; 5 to 10 lying inside 0 to 100 is not enough.
  EpubRender_removeScrap(fixture.render, kDoc, 0, 100);  // covered by none
  EXPECT_EQ(drawnRanges(kDoc), (Ranges{{5, 10}}));
  // Clearing under one name empties the other document too: the scrap of kDoc, still drawn just
  // before, is gone as well.
  EpubRender_clearScrap(fixture.render, u"b.xhtml");
  EXPECT_EQ(drawnRanges(kDoc), Ranges{});
  EXPECT_EQ(drawnRanges(u"b.xhtml"), Ranges{});
}

// Scraps are looked up near their range; one added later that starts far
// before a range still covers it, and the earliest added of the covering
// scraps is the one a removal takes.
TEST(RenderApi, ALongScrapCoversFarFromItsStartAndRemovalTakesTheEarliestAdded) {
  RenderFixture fixture;
  ASSERT_TRUE(fixture.load(kDoc, paragraphs(2)));
  std::vector<std::pair<int32_t, int32_t>> drawn;
  auto collect = [](void* data, int32_t part, const RECT*, int32_t first, int32_t end) {
    if (part == EPUB_SCRAP_PART_ENDS)
      static_cast<std::vector<std::pair<int32_t, int32_t>>*>(data)->emplace_back(first, end);
  };
  RECT area{0, 0, 300, 240};
  auto drawnRanges = [&] {
    drawn.clear();
    EpubRender_draw(fixture.render, kDoc, 0, nullptr, &area, collect, &drawn);
    return drawn;
  };
  using Ranges = std::vector<std::pair<int32_t, int32_t>>;
  EpubRender_addScrap(fixture.render, kDoc, EPUB_SCRAP_FILL, 10, 15, 0xFF, 0);
  EpubRender_addScrap(fixture.render, kDoc, EPUB_SCRAP_FILL, 0, 60, 0xFF, 0);
  // The nearest start before 40 is 10, but that scrap ends at 15; the one that covers this range
  // starts at 0. A look-up that stopped at the nearest start would not find it and would add this
  // fill.
  EpubRender_addScrap(fixture.render, kDoc, EPUB_SCRAP_FILL, 40, 45, 0xFF, 0);       // inside the long one
  EpubRender_addScrap(fixture.render, kDoc, EPUB_SCRAP_UNDERLINE, 40, 45, 0xFF, 0);  // another kind: kept
  EXPECT_EQ(drawnRanges(), (Ranges{{10, 15}, {0, 60}, {40, 45}}));
  // Both 10 to 15 and 0 to 60 cover 11 to 14, and the first goes because it was added earlier,
  // though it starts later. The next removal finds 41 to 44 in the long fill and in the underline,
  // and takes the fill for the same reason.
  EpubRender_removeScrap(fixture.render, kDoc, 11, 14);
  EXPECT_EQ(drawnRanges(), (Ranges{{0, 60}, {40, 45}}));
  EpubRender_removeScrap(fixture.render, kDoc, 41, 44);
  EXPECT_EQ(drawnRanges(), (Ranges{{40, 45}}));
}

TEST(RenderApi, ScrapTextJoinsParagraphsAndNamesImages) {
  RenderFixture fixture;
  fixture.imageSizes[u"OEBPS/images/a.png"] = SIZE{40, 20};
  ASSERT_TRUE(fixture.load(kDoc, xhtml("<p>First para.</p><p>Second <img src=\"../images/a.png\"/> end.</p>")));
  EXPECT_EQ(std::u16string(EpubRender_getScrapText(fixture.render, kDoc, 0, 11)), u"First para.\n");
  // Objects 6 to 10 are the last word of the first paragraph with its full stop, and 11 to 17 are
  // the next word and its space. The line break between them is added to the text and has no
  // index; the image, object 18, stays outside the range.
  EXPECT_EQ(std::u16string(EpubRender_getScrapText(fixture.render, kDoc, 6, 18)), u"para.\nSecond ");
  // The space after the image starts a line piece and is not kept.
  EXPECT_EQ(std::u16string(EpubRender_getScrapText(fixture.render, kDoc, 11, 23)), u"Second ../images/a.pngend.\n");
  // An empty range and a reversed one give an empty string rather than null, which is the answer
  // for an unknown document.
  EXPECT_EQ(std::u16string(EpubRender_getScrapText(fixture.render, kDoc, 5, 5)), u"");
  EXPECT_EQ(std::u16string(EpubRender_getScrapText(fixture.render, kDoc, 9, 3)), u"");
}

}  // namespace
}  // namespace Qorin
