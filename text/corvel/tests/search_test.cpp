// Search in a laid-out document: hits, their object indexes (counted as the
// layout counts them) and pages, excerpts, stopping and kept hits.
#include <gtest/gtest.h>

#include "corvel/document_search.h"
#include "layout_test_support.h"

namespace Qorin {
namespace {

// One call to the search callback. A null excerpt is stored as "(none)", so it cannot be mistaken
// for an empty one.
struct Call {
  int32_t page;
  int32_t objectIndex;
  std::u16string excerpt;
};

// Lays out a body, searches it and records each callback. Tests set options before run(), and the
// layout stays in laidOut so that hits can be checked against its pages.
struct Search {
  explicit Search(int32_t pageWidth = 400, int32_t pageHeight = 800) : fixture(pageWidth, pageHeight) {}
  // Each run replaces the layout and clears both lists, so one Search can run twice. stopAt counts
  // callbacks, not hits.
  int32_t run(const std::string& body, const std::u16string& text, int stopAt = -1) {
    laidOut = fixture.layOutBody(body);
    calls.clear();
    kept.clear();
    return searchDocument(
        *laidOut.document, *laidOut.layout, fixture.package.dictionary(), text, options,
        [&](const std::u16string&, int32_t, int32_t page, int32_t index, const std::u16string* excerpt) {
          calls.push_back({page, index, excerpt ? *excerpt : u"(none)"});
          // Zero stops the search. The default stopAt of -1 never equals a size, so the search
          // then runs to its end.
          return int(calls.size()) != stopAt;
        },
        &kept);
  }
  std::vector<int32_t> hitIndexes() const {
    std::vector<int32_t> indexes;
    // Starts at 1 because the first callback is no hit: it carries page -1 and the document's
    // object count.
    for (size_t i = 1; i < calls.size(); ++i) indexes.push_back(calls[i].objectIndex);
    return indexes;
  }
  LayoutFixture fixture;
  LaidOutDocument laidOut;
  SearchOptions options;
  std::vector<Call> calls;
  std::vector<SearchHit> kept;
};

TEST(Search, FindsEveryCaseInsideWordsWithExcerptsAsWritten) {
  Search search;
  search.options.charactersBefore = 2;
  search.options.charactersAfter = 1;
  EXPECT_EQ(search.run("<p>The cat CATalogue, Scat.</p>", u"Cat"), 3);
  // Spaces and punctuation count as objects: "The " fills 0 to 3, so "cat" starts at 4, "CAT" at 8
  // and the "cat" in "Scat" at 20, out of 24 objects.
  EXPECT_EQ(search.hitIndexes(), (std::vector<int32_t>{4, 8, 20}));
  EXPECT_EQ(search.calls[2].excerpt, u"t CATa");
  ASSERT_GE(search.calls.size(), 1u);
  EXPECT_EQ(search.calls[0].page, -1);
  EXPECT_EQ(search.calls[0].objectIndex, 24);
}

TEST(Search, ExcerptCountsCharactersAroundTheHit) {
  Search search;
  search.options.charactersBefore = 10;
  search.options.charactersAfter = 10;
  EXPECT_EQ(search.run("<p>abcXYZdefghijklmnopqrstuvwxyz0123456789</p>", u"xyz"), 2);
  // Only three characters precede the hit, so the excerpt starts at the text's beginning; ten
  // follow it, "d" to "m". The second hit is the "xyz" of the alphabet.
  EXPECT_EQ(search.calls[1].excerpt, u"abcXYZdefghijklm");
}

TEST(Search, NegativeExcerptCountsTakeNothingAroundTheHit) {
  Search search;
  search.options.charactersBefore = -3;
  search.options.charactersAfter = -2;
  EXPECT_EQ(search.run("<p>abcXYZdef xyz</p>", u"xyz"), 2);
  ASSERT_EQ(search.calls.size(), 3u);
  EXPECT_EQ(search.calls[1].excerpt, u"XYZ");
  EXPECT_EQ(search.calls[2].excerpt, u"xyz");
}

TEST(Search, CountsObjectsTheWayTheLayoutDoes) {
  struct Case {
    const char* body;
    const char16_t* text;
    std::vector<int32_t> indexes;
  };
  // Hidden text and the unknown picture count nothing, while the known picture counts one. Line
  // breaks in pre count nothing either, so "ab", "cd" and a space put "needle" at 5, yet "bc" does
  // not match across a break.
  for (const Case& c : {
           Case{"<p><span style=\"display:none\">needle</span>a needle</p>", u"needle", {2}},
           Case{"<p><img src=\"images/icon.png\"/>needle</p>", u"needle", {1}},
           Case{"<p><img src=\"images/unknown.png\"/>needle</p>", u"needle", {0}},
           Case{"<pre>ab\r\n\ncd needle</pre>", u"needle", {5}},
           Case{"<pre>ab\ncd</pre>", u"bc", {}},
           Case{"<p>한글 검색과 한글</p>", u"한글", {0, 7}},
           Case{"<p>ÉCOLE école</p>", u"école", {0, 6}},
       }) {
    Search search;
    search.run(c.body, c.text);
    EXPECT_EQ(search.hitIndexes(), c.indexes) << c.body;
  }
}

TEST(Search, PageIsTheLastPageStartingAtOrBeforeTheHit) {
  Search search(200, 60);
  std::string body;
  for (int i = 0; i < 12; ++i) body += "<p>word" + std::to_string(i) + " needle</p>";
  int32_t hits = search.run(body, u"needle");
  EXPECT_EQ(hits, 12);
  PageLayout& layout = *search.laidOut.layout;
  ASSERT_GT(layout.pageCount(), 3);
  for (size_t i = 1; i < search.calls.size(); ++i) {
    int32_t page = search.calls[i].page, index = search.calls[i].objectIndex;
    EXPECT_LE(layout.objectIndexOfPage(page), index);
    // For a hit on the last page, page + 1 equals the page count, and the index given there must
    // still lie past the hit.
    EXPECT_GT(layout.objectIndexOfPage(page + 1), index);
  }
}

TEST(Search, CallbackStopsTheSearch) {
  Search search;
  EXPECT_EQ(search.run("<p>x x x x</p>", u"x", 1), 0);
  EXPECT_EQ(search.calls.size(), 1u);
  // The opening callback and three hits make four calls; the hit whose callback stops the search
  // is not counted, hence 2.
  EXPECT_EQ(search.run("<p>x x x x</p>", u"x", 4), 2);
}

TEST(Search, KeepsHitsWithTheirRangeAndColour) {
  Search search;
  search.options.keepHits = true;
  search.options.highlightColor = 0x00FF00;
  search.options.highlightAlpha = 80;
  EXPECT_EQ(search.run("<p>find me, find me</p>", u"me"), 2);
  ASSERT_EQ(search.kept.size(), 2u);
  // The second "me" covers objects 14 and 15, so end is exclusive.
  EXPECT_EQ(search.kept[1].first, 14);
  EXPECT_EQ(search.kept[1].end, 16);
  EXPECT_EQ(search.kept[1].highlightColor, 0x00FF00u);
  EXPECT_EQ(search.kept[1].documentName, u"doc.xhtml");
}

}  // namespace
}  // namespace Qorin
