// The common player part: the path split, the extension helper and the
// base answers of a player that was never opened.
#include "reader/costra.h"

#include <gtest/gtest.h>

#include "reader_testing/fake_player.h"

namespace Qorin {
namespace {

// Checks what a player knows before any open: how its path is split into folder, name and
// extension, and the empty or zero answers it gives. The fake player serves as the concrete class
// over the common part.
TEST(COstraPath, SplitsIntoFolderNameAndExtension) {
  struct Case {
    std::u16string path, folder, name, extension;
  } cases[] = {
      {u"/home/u/Book/기본책꽂이/소설.epub", u"/home/u/Book/기본책꽂이/", u"소설", u".epub"},
      // Nothing of the whole name exists: read with either separator.
      {u"C:\\Books\\a.b.qzx", u"C:/Books/", u"a.b", u".qzx"},
      {u"book.epub", u"", u"book", u".epub"},
      {u"/dir.v2/book", u"/dir.v2/", u"book", u""},
      {u"/b/" + std::u16string(255, u'n') + u".epub", u"/b/", std::u16string(255, u'n'), u".epub"},
      {u"/b/" + std::u16string(256, u'n') + u".epub", u"", u"", u""},
      {u"/" + std::u16string(259, u'd') + u"/a.epub", u"", u"", u""},
  };
  // The last two rows pass the length limits: a name of 256 characters or a folder of 261 empties
  // all three parts, while 255 in the name still fits. BookPath returns the path as given in
  // either case.
  for (const Case& c : cases) {
    testing::FakePlayer player(c.path);
    EXPECT_EQ(player.BookFolder(), c.folder);
    EXPECT_EQ(player.BookName(), c.name);
    EXPECT_EQ(player.BookExtension(), c.extension);
    EXPECT_EQ(player.BookPath(), c.path);
  }
}

// A dot in a folder name does not count, so "/a.b/c" has no extension. The letter case is kept,
// and a backslash separates parts too.
TEST(COstraPath, ExtensionComesFromTheLastPart) {
  EXPECT_EQ(GetPathExtension(u"/a.b/c"), u"");
  EXPECT_EQ(GetPathExtension(u"/a/c.TXT"), u".TXT");
  EXPECT_EQ(GetPathExtension(u"c:\\x.y\\z.epub"), u".epub");
}

TEST(COstraDefaults, UnopenedPlayerAnswersNothing) {
  testing::FakePlayer player(u"/b/a.epub");
  EXPECT_FALSE(player.IsOpened());
  EXPECT_EQ(player.GetViewKind(), kViewNone);
  EXPECT_EQ(player.GetPageCount(), 0);
  // GoTo ends in the fake's Show, which answers whether the book is opened.
  EXPECT_FALSE(player.GoTo(kGoFirstPage, 0, u""));
  EXPECT_EQ(player.ClientWidth(), 0);
  EXPECT_EQ(player.GetZoom(), 1.0);  // the fake's own; the base answers 0
  COstra& base = player;
  EXPECT_EQ(base.GetInfoNumber(), 0);
  EXPECT_FALSE(base.HasEngine());
  EXPECT_FALSE(base.QueryAdjacentOrder(1));
  EXPECT_FALSE(base.PayOrder(1000, u"c", u"Y", u"p", u"card", u"buy"));
  EXPECT_EQ(base.GetStoreBookInfo().price, 0);
  EXPECT_EQ(base.GetBookRecord().book_num[0], 0);
}

TEST(COstraDefaults, EmptyTextsAreFreshCopies) {
  testing::FakePlayer player(u"/b/a.epub");
  std::u16string text = player.GetSelectedText(0, 5);
  text += u"changed";
  EXPECT_EQ(player.GetSelectedText(0, 5), u"");
  std::u16string path = player.GetDownloadedFilePath();
  path += u"x";
  EXPECT_EQ(player.GetDownloadedFilePath(), u"");
}

}  // namespace
}  // namespace Qorin
