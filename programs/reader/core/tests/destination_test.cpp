// The position codes read as destinations: the one place where a code's
// position becomes a page, a printed page, a reading position or a
// bookmark's index, depending on how the book's format counts places.
#include "reader/destination.h"

#include <gtest/gtest.h>

#include "reader/costra.h"
#include "reader_testing/fake_player.h"

namespace Qorin {
namespace {

using D = Destination;

TEST(DestinationOf, ReadsEachCodeAsTheFormatCountsPlaces) {
  struct Case {
    int32_t code, position;
    std::u16string anchor;
    D ownFormat, other;
  } cases[] = {
      {kGoFirstPage, 0, u"", D::First(), D::First()},
      {kGoNextPage, 0, u"", D::Forward(), D::Forward()},
      {kGoPreviousPage, 0, u"", D::Back(), D::Back()},
      {kGoLastPage, 0, u"", D::Last(), D::Last()},
      {kGoLastRead, 0, u"", D::LastReadPlace(), D::LastReadPlace()},
      {kGoAnchor, 0, u"ch2", D::AtAnchor(u"ch2"), D::AtAnchor(u"ch2")},
      {kGoPageIndex, 7, u"", D::AtPaperPage(7), D::AtPage(PageIndex{7})},
      {kGoPosition, 3, u"", D::AtBookmark(3), D::At(MarkablePosition{3})},
      // The own format carries a code in the position of this one.
      {kGoPageIndexToo, 4, u"", D::AtPage(PageIndex{3}), D::AtPage(PageIndex{4})},
      {kGoPageIndexToo, kGoLastPage, u"", D::Last(), D::AtPage(PageIndex{kGoLastPage})},
      {kGoPageIndexToo, kGoPageIndexToo, u"", D::AtPage(PageIndex{kGoPageIndexToo - 1}),
       D::AtPage(PageIndex{kGoPageIndexToo})},
      {kGoRelayoutFont, kStayPosition, u"", D::AfterChange(D::Change::Font), D::AfterChange(D::Change::Font)},
      {kGoRelayoutFont, 0, u"", D::AfterChange(D::Change::Font, MarkablePosition{0}),
       D::AfterChange(D::Change::Font, MarkablePosition{0})},
      {kGoRelayoutMargins, kStayPosition, u"", D::AfterChange(D::Change::Margins),
       D::AfterChange(D::Change::Margins)},
      {kGoRelayoutFontAndMargins, 12, u"", D::AfterChange(D::Change::FontAndMargins, MarkablePosition{12}),
       D::AfterChange(D::Change::FontAndMargins, MarkablePosition{12})},
      {kGoAfterPaginate, kStayPosition, u"", D::AfterChange(D::Change::Paginated),
       D::AfterChange(D::Change::Paginated)},
      {kGoNothing, 0, u"", D::Here(), D::Here()},
      // A positive code is an own-format page counted from 1; elsewhere,
      // like an unknown code, it moves nothing.
      {5, 0, u"", D::AtPage(PageIndex{4}), D::Here()},
      {0, 0, u"", D::AtPage(PageIndex{-1}), D::Here()},
      {-99, 0, u"", D::AtPage(PageIndex{-100}), D::Here()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DestinationOf(c.code, c.position, c.anchor, CodeReading::kOwnFormat), c.ownFormat)
        << c.code << " " << c.position;
    EXPECT_EQ(DestinationOf(c.code, c.position, c.anchor, CodeReading::kOther), c.other) << c.code << " " << c.position;
  }
}

TEST(DestinationOf, GoToReadsTheCodeByTheBooksFormat) {
  struct Case {
    std::u16string path;
    std::string shown;
  } cases[] = {
      {u"/b/a.qzx", "Show bookmark 2"},
      {u"/b/a.epub", "Show position 2"},
      {u"/b/a.pdf", "Show position 2"},
  };
  for (const Case& c : cases) {
    testing::FakePlayer player(c.path);
    player.GoTo(kGoPosition, 2, u"");
    ASSERT_FALSE(player.Calls().empty());
    EXPECT_EQ(player.Calls().back(), c.shown) << c.shown;
  }
}

}  // namespace
}  // namespace Qorin
