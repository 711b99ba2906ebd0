// The book keys taken from file names and the percent texts of notes.
#include "reader_notes/book_note_keys.h"

#include <gtest/gtest.h>

namespace Qorin {
namespace {

TEST(BookNoteKeys, FileNamesGiveNumbersAndTypeLetter) {
  struct Case {
    std::u16string_view path;
    std::u16string_view book, volume, type;
  };
  // The last three digits of a nine-digit name, or the last two of an eleven-digit one, are the
  // volume: 12345678901 gives 123456789 and 01. Seven digits give no numbers but keep the type
  // letter; a name without an extension gives nothing, even when a folder has a dot.
  const Case cases[] = {
      {u"/home/u/Books/123456001.bpub", u"123456", u"001", u"A"},
      {u"C:\\Books\\12345678901.KPUB", u"123456789", u"01", u"9"},
      {u"/b/1234567.bpdf", u"", u"", u"B"},
      {u"/b/123456001.baud", u"123456", u"001", u"D"},
      {u"/b/123456001", u"", u"", u""},
      {u"/b.d/123456001", u"", u"", u""},
      {u"/b/123456001.epub", u"123456", u"001", u""},
  };
  for (const Case& c : cases) {
    const BookNoteKeys keys = BookNoteKeysFromPath(c.path);
    EXPECT_EQ(keys.bookNumber, c.book);
    EXPECT_EQ(keys.volumeNumber, c.volume);
    EXPECT_EQ(keys.fileType, c.type);
  }
}

TEST(BookNoteKeys, PercentTextHasOneDecimalAndNoBlanks) {
  EXPECT_EQ(PercentText(150, 300), u"50.0");
  EXPECT_EQ(PercentText(0, 300), u"0.0");
  EXPECT_EQ(PercentText(3, 200), u"1.5");
  EXPECT_EQ(PercentText(300, 300), u"100.0");
  // A total of zero gives 0.0 instead of a division.
  EXPECT_EQ(PercentText(5, 0), u"0.0");
}

}  // namespace
}  // namespace Qorin
