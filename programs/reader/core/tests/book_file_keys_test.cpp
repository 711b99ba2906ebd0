// The keys taken from store book file names.
#include "reader/book_file_keys.h"

#include <gtest/gtest.h>

namespace Qorin {
namespace {

// Checks how a store book's file name is cut into key and volume by its length, and how the type
// letter follows from the extension alone.
TEST(ParseBookFileName, TakesKeysByLengthAndTheLetterByExtension) {
  struct Case {
    std::u16string_view path;
    std::u16string_view key, volume, letter;
  };
  // Nine characters split as 6 and 3, eleven as 9 and 2; seven or eight give no key but keep the
  // letter. Without an extension even nine digits give nothing.
  const Case cases[] = {
      {u"/home/u/Books/123456001.bpub", u"123456", u"001", u"A"},
      {u"/books/SE1234003.kpub", u"SE1234", u"003", u"9"},
      {u"C:\\Books\\12345678901.KPUB", u"123456789", u"01", u"9"},
      {u"C:\\books\\123456789.BPDF", u"123456", u"789", u"B"},
      {u"123456789.baud", u"123456", u"789", u"D"},
      {u"/b/1234567.bpdf", u"", u"", u"B"},
      {u"01234501.bpub", u"", u"", u"A"},
      {u"/b/123456001.epub", u"123456", u"001", u""},
      {u"/b/123456001", u"", u"", u""},
      {u"/b.d/123456001", u"", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
    const BookFileKeys keys = ParseBookFileName(c.path);
    EXPECT_EQ(keys.keyNumber, c.key);
    EXPECT_EQ(keys.volumeNumber, c.volume);
    EXPECT_EQ(keys.typeLetter, c.letter);
  }
}

}  // namespace
}  // namespace Qorin
