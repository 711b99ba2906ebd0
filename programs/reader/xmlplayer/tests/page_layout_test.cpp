// Footnote pages on synthetic object arrays: pictures fitted to the area,
// page breaks at a page's start and in pairs, justification of full lines
// and not of lines ended by a line break, and a one-object range.
#include "reader_xml/qzx_page_layout.h"

#include <gtest/gtest.h>

#include <map>

#include "xmlbook_testing/book_builder.h"
#include "platform/bitmap.h"
#include "platform/device_context.h"

namespace Qorin {
namespace {

using testing::BookOfShape;

std::vector<uint32_t> starts(const QzxPageLayout& layout) { return layout.PageStarts(); }

TEST(QzxPageLayout, BreaksRangesIntoPages) {
  struct Case {
    const char* what;
    std::string shape;
    RECT area;
    std::vector<uint32_t> pages;
  };
  const Case cases[] = {
      {"one object", "a", {0, 0, 100, 100}, {0}},
      {"leading page break leaves no empty page", "#abc", {0, 0, 100, 100}, {1}},
      {"a break between pages", "ab#cd", {0, 0, 100, 100}, {0, 3}},
      {"two page breaks: the page between goes", "ab##cd", {0, 0, 100, 100}, {0, 4}},
      {"lines overflow the page", "aaaaaaaaaaaaaaaaaaaa", {0, 0, 50, 60}, {0, 10, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<QzxBook> book = BookOfShape(c.shape);
    for (QzxObject& object : book->objects)
      if (object.kind == kQzxCharacter) object.size = {10, 16};
    QzxPageLayout layout;
    EXPECT_EQ(layout.Layout(c.area), 0);  // nothing set yet
    layout.SetObjects(0, -1, book.get());
    ASSERT_EQ(layout.Layout(c.area), 1);
    EXPECT_EQ(starts(layout), c.pages);
  }
}

TEST(QzxPageLayout, FitsPicturesToTheAreaKeepingTheirShape) {
  std::unique_ptr<QzxBook> book = BookOfShape("a@");
  book->objects[1].media->width = 400;
  book->objects[1].media->height = 200;
  QzxPageLayout layout;
  layout.SetObjects(1, 1, book.get());
  ASSERT_EQ(layout.Layout(RECT{0, 0, 200, 60}), 1);
  EXPECT_EQ(book->objects[1].size.cx, 120);
  EXPECT_EQ(book->objects[1].size.cy, 60);
  layout.SetObjects(1, 0, book.get());  // a last below first is first
  ASSERT_EQ(layout.Layout(RECT{0, 0, 300, 300}), 1);
  EXPECT_EQ(book->objects[1].size.cx, 300);
  EXPECT_EQ(starts(layout), std::vector<uint32_t>{1});
}

TEST(QzxPageLayout, SpreadsFullLinesButNotLinesEndedByALineBreak) {
  // "aaaa aaaa aaa" overflows 97 pixels: its first line is spread to the
  // full width; "aaa/" and "aa a/" end with a line break and stay as laid
  // out.
  std::unique_ptr<QzxBook> book = BookOfShape("aaaa aaaa aaa/aa a/");
  for (QzxObject& object : book->objects) {
    if (object.kind == kQzxCharacter) object.size = {10, 16};
    if (object.kind == kQzxSpace) object.size = {5, 16};
  }
  QzxPageLayout layout;
  layout.SetObjects(0, -1, book.get());
  ASSERT_EQ(layout.Layout(RECT{0, 0, 97, 200}), 1);
  std::unique_ptr<lumeno::Bitmap> bitmap = lumeno::Bitmap::create(200, 200);
  lumeno::DeviceContext dc;
  dc.selectBitmap(bitmap.get());
  layout.DrawPage(&dc, 1, 20, 20);
  // Where each line's last object ends, by the line's base.
  std::map<int32_t, int32_t> lineEnds;
  for (const QzxHitRegion& region : layout.Regions())
    lineEnds[region.rect.bottom] = region.rect.left + book->objects[size_t(region.object)].size.cx;
  ASSERT_EQ(lineEnds.size(), 3u);
  auto line = lineEnds.begin();
  EXPECT_EQ(line->second, 20 + 97);
  EXPECT_EQ((++line)->second, 20 + 30);
  EXPECT_EQ((++line)->second, 20 + 35);
  layout.DrawPage(&dc, 2, 20, 20);
  EXPECT_TRUE(layout.Regions().empty());
}

}  // namespace
}  // namespace Qorin

namespace Qorin {
namespace {

TEST(QzxLineAlignment, TakesTheFirstObjectThatIsNoBlank) {
  struct Case {
    std::string shape;
    uint8_t flags;  // of the last object
    int32_t alignment;
  };
  const Case cases[] = {
      {">  ~^a", kQzxCentred, 2}, {"a", kQzxRightAligned, 3}, {"ab", 0, 1}, {" >~", kQzxCentred, 1},
  };
  for (const Case& c : cases) {
    std::unique_ptr<QzxBook> book = testing::BookOfShape(c.shape);
    book->objects.back().flags = c.flags;
    EXPECT_EQ(QzxLineAlignment(*book, 0, int32_t(book->objects.size()) - 1), c.alignment) << c.shape;
  }
  std::unique_ptr<QzxBook> book = testing::BookOfShape(" a");
  EXPECT_EQ(QzxLineAlignment(*book, 0, 5), 1);  // past the last object
}

}  // namespace
}  // namespace Qorin
