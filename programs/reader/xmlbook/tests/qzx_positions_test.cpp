// The model's small queries (object texts, link texts, anchors, folders,
// content paths), the conversions between objects, text pages and paper
// pages, and the full-text search with its marks.
#include <gtest/gtest.h>

#include "xmlbook_testing/book_builder.h"

namespace Qorin {
namespace {

using testing::BookOfShape;
using testing::u16;
using testing::u8;

TEST(QzxModel, TextOfObjectRanges) {
  auto book = BookOfShape("A/>B");
  struct Case {
    int32_t first, count;
    const char* text;
  };
  const Case cases[] = {{0, 3, "A B"}, {0, 1, "A"}, {0, 100, "A B"}, {3, 0, "B"}, {4, 1, ""}, {-1, 2, ""}};
  for (const Case& c : cases) EXPECT_EQ(u8(book->GetText(c.first, c.count)), c.text) << c.first << "+" << c.count;
}

TEST(QzxModel, LinkTextsStopAtTheNextLink) {
  auto book = testing::ParseBook(R"(<b><xref idref="a">one</xref><xref idref="b">two words</xref>x<uri ulink="u">tail</uri></b>)");
  ASSERT_EQ(book->links.size(), 3u);
  EXPECT_EQ(u8(book->GetLinkText(book->links[0].firstObject)), "one");
  EXPECT_EQ(u8(book->GetLinkText(book->links[1].firstObject)), "two words");
  // The text ends before the last object of the list.
  EXPECT_EQ(u8(book->GetLinkText(book->links[2].firstObject)), "tai");
  EXPECT_EQ(u8(book->GetLinkText(int32_t(book->objects.size()) - 1)), "");
  EXPECT_EQ(u8(book->GetLinkText(-3)), "");
}

TEST(QzxModel, FoldersAndContentPaths) {
  QzxBook book;
  struct FolderCase {
    const char16_t* path;
    const char* folder;
  };
  const FolderCase folders[] = {{u"book.qzx", ""}, {u"/books/a.qzx", "/books/"}, {u"C:\\b\\a.qzx", "C:\\b\\"}, {u"\\a.qzx", ""}};
  for (const FolderCase& c : folders) {
    book.bookPath = c.path;
    EXPECT_EQ(u8(book.GetFolder()), c.folder) << u8(c.path);
  }
  book.bookPath = u"/books/a.qzx";
  struct PathCase {
    const char16_t* path;
    const char* resolved;  // "" for refused
  };
  const PathCase paths[] = {
      {u"img/a.png", "/books/img/a.png"}, {u"img\\a.png", "/books/img/a.png"}, {u"./x//y.png", "/books/x/y.png"},
      {u"../secret.png", ""}, {u"img/../../x", ""}, {u"/etc/passwd", ""}, {u"\\\\host\\x", ""},
      {u"C:\\x.png", ""}, {u"", ""}, {u".", ""}, {u"a\nb", ""},
  };
  for (const PathCase& c : paths) {
    const std::optional<std::u16string> resolved = book.ResolveContentPath(c.path);
    EXPECT_EQ(resolved ? u8(*resolved) : "", c.resolved) << u8(c.path);
  }
}

// 300 objects with paper-page anchors on objects 0, 100 and 200 and text
// pages starting at 0, 80, 160 and 240.
std::unique_ptr<QzxBook> pagedBook(bool withAnchors) {
  auto book = BookOfShape(std::string(300, 'a'));
  book->pageStarts = {0, 80, 160, 240};
  if (withAnchors) {
    for (int32_t object : {0, 100, 200}) {
      book->anchors.push_back({u"_qz.page." + u16(std::to_string(object / 100 + 1)), object});
      book->pageAnchors.push_back(int32_t(book->anchors.size()) - 1);
    }
  }
  return book;
}

TEST(QzxPositions, PaperPageRangesOfTextPages) {
  auto book = pagedBook(true);
  const std::pair<int32_t, int32_t> ranges[] = {{1, 1}, {1, 2}, {2, 3}, {3, 3}};
  for (int32_t page = 1; page <= 4; ++page) {
    EXPECT_EQ(book->PaperPageOfPage(page), ranges[page - 1].first) << page;
    EXPECT_EQ(book->LastPaperPageOfPage(page), ranges[page - 1].second) << page;
  }
  book->currentTextPage = 3;
  EXPECT_EQ(book->PaperPageOfPage(-1), 2);
  EXPECT_EQ(book->LastPaperPageOfPage(-1), 3);
  EXPECT_EQ(book->PageOfPaperPage(-1), 2);  // paper page 2 starts on page 2
  EXPECT_EQ(book->PaperPageOfPage(0), 0);
  EXPECT_EQ(book->LastPaperPageOfPage(0), -1);

  struct Case {
    int32_t paper, page;
  };
  const Case toPages[] = {{1, 1}, {2, 2}, {3, 3}, {7, 3}, {0, -1}, {-5, -1}};
  for (const Case& c : toPages) EXPECT_EQ(book->PageOfPaperPage(c.paper), c.page) << c.paper;
  const Case objects[] = {{0, 1}, {99, 1}, {100, 2}, {250, 3}, {299, 3}, {300, -1}};
  for (const Case& c : objects) EXPECT_EQ(book->PaperPageOfObject(c.paper), c.page) << c.paper;
  const Case pages[] = {{0, 1}, {79, 1}, {80, 2}, {299, 4}, {-1, -1}};
  for (const Case& c : pages) EXPECT_EQ(book->PageOfObject(c.paper), c.page) << c.paper;
}

TEST(QzxPositions, BookWithoutPageAnchors) {
  auto book = pagedBook(false);
  for (int32_t page = 1; page <= 4; ++page) {
    EXPECT_EQ(book->PaperPageOfPage(page), 0);
    EXPECT_EQ(book->LastPaperPageOfPage(page), 0);
  }
  EXPECT_EQ(book->PaperPageOfObject(10), 1);
  EXPECT_EQ(book->PaperPageOfObject(300), -1);
  EXPECT_EQ(book->PageOfPaperPage(1), -1);
  book->pageStarts.clear();
  EXPECT_EQ(book->PageOfObject(5), -1);
}

TEST(QzxSearch, FindsEveryOccurrence) {
  struct Case {
    const char* text;
    const char* word;
    int32_t hits;
    std::vector<uint32_t> starts;
  };
  const Case cases[] = {
      {"the the end", "the", 2, {0, 4}},
      {"a b", "ab", 1, {0}},           // the Space is passed over
      {"a b", "a b", 0, {}},           // a word with a space never matches Space objects
      {"xx end", "end", 1, {3}},       // the last objects are searched too
      {"aaab more", "aab", 1, {1}},    // a failed start is tried again
      {"aaaa", "aa", 2, {0, 2}},       // hits do not share objects
      {"Hello HELLO", "hello", 2, {0, 6}},
      {"short", "longer than the book", 0, {}},
      {"a/>@b", "ab", 1, {0}},         // line breaks and pictures pass too
  };
  for (const Case& c : cases) {
    auto book = BookOfShape(c.text);
    EXPECT_EQ(FindTextInQzxBook(*book, u16(c.word)), c.hits) << c.text << " / " << c.word;
    EXPECT_EQ(book->searchHits, c.starts) << c.text << " / " << c.word;
  }
}

TEST(QzxSearch, MarksAndRepeatedWords) {
  auto book = BookOfShape("ab abx ab");
  const auto marked = [&] {
    std::string marks;
    for (const QzxObject& object : book->objects) marks += (object.flags & kQzxSearchHit) ? 'x' : '.';
    return marks;
  };
  EXPECT_EQ(FindTextInQzxBook(*book, u" ab "), 3);
  EXPECT_EQ(marked(), "xx.xx..xx");
  book->objects[2].flags |= kQzxSearchHit;  // a repeated word marks nothing again
  EXPECT_EQ(FindTextInQzxBook(*book, u"ab"), 3);
  EXPECT_EQ(marked(), "xxxxx..xx");
  EXPECT_EQ(FindTextInQzxBook(*book, u"x"), 1);  // a new word clears every old mark
  EXPECT_EQ(marked(), ".....x...");
  EXPECT_EQ(FindTextInQzxBook(*book, u"X"), 1);  // differs in case: searched again
  EXPECT_EQ(u8(book->lastSearchWord), "X");
  EXPECT_EQ(FindTextInQzxBook(*book, u""), -1);
  EXPECT_EQ(FindTextInQzxBook(*book, u" \t "), -1);
  EXPECT_EQ(FindTextInQzxBook(*book, u"zz"), 0);
  EXPECT_EQ(marked(), ".........");
}

}  // namespace
}  // namespace Qorin
