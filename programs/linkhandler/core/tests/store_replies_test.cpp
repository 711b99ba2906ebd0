// Reading the store item row and the book file address from store replies.
#include <gtest/gtest.h>

#include "linkhandler/store_replies.h"
#include "platform/text.h"

namespace lumeno {
namespace {

TEST(StoreRepliesTest, ReadsTheFirstRowOfTheStoreItem) {
  const StoreItemRow row = readStoreItemReply(
      u"<?xml version=\"1.0\" encoding=\"utf-8\"?><root><row url=\"https://h/info.asp\" book_num=\"100000001\" "
      u"serial_num=\"\" split_num=\"01\" file_type=\"0\" preview_url=\"https://h/p.qzb\"/><row book_num=\"2\"/></root>");
  EXPECT_EQ(row.url, u"https://h/info.asp");
  EXPECT_EQ(row.book_num, u"100000001");
  EXPECT_EQ(row.serial_num, u"");
  EXPECT_EQ(row.split_num, u"01");
  EXPECT_EQ(row.file_type, u"0");
  EXPECT_EQ(row.preview_url, u"https://h/p.qzb");

  for (const char16_t* reply : {u"", u"<root/>", u"<root><row/></root>", u"<other><row book_num=\"1\"/></other>",
                                u"not xml <<<", u"<root><row book_num=\"1\""}) {
    SCOPED_TRACE(utf16ToUtf8(reply));
    const StoreItemRow empty = readStoreItemReply(reply);
    EXPECT_EQ(empty.url + empty.serial_num + empty.split_num + empty.file_type + empty.preview_url, u"");
  }
}

TEST(StoreRepliesTest, ReadsTheBookFileAddressOnlyFromAnXmlReply) {
  struct Case {
    const char16_t* reply;
    const char16_t* address;
  };
  const Case cases[] = {
      {u"<?xml version=\"1.0\"?><lumeno><download url=\"https://h/f.qzb\"/><error num=\"0\"/></lumeno>",
       u"https://h/f.qzb"},
      {u"<?xml version=\"1.0\"?><lumeno><download url=\"https://h/a&amp;b.qzb\"/></lumeno>", u"https://h/a&b.qzb"},
      {u"<?xml version=\"1.0\"?><lumeno><error num=\"-2\"/></lumeno>", u""},
      {u"<?xml version=\"1.0\"?><lumeno><download/></lumeno>", u""},
      {u"\uFEFF<?xml version=\"1.0\"?><lumeno><download url=\"https://h/f.qzb\"/></lumeno>", u""},
      {u" <?xml version=\"1.0\"?><lumeno><download url=\"https://h/f.qzb\"/></lumeno>", u""},
      {u"<lumeno><download url=\"https://h/f.qzb\"/></lumeno>", u""},
      {u"<?xml", u""},
      {u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf16ToUtf8(c.reply));
    EXPECT_EQ(readBookFileReply(c.reply), c.address);
  }
}

}  // namespace
}  // namespace lumeno
