/*
 * Fills a shelf with numbered books, each a download row and a book row that points to it, in one
 * batch that gives up at the first refused insert.
 */
#include "db_testing/shelf_rows.h"

#include <string>

#include "platform/text.h"

namespace dbtest {

bool fillShelf(Shelvane& library, int count, int32_t shelfId) {
  return library.runDownloadBatch([&] {
    for (int i = 0; i < count; ++i) {
      auto row = DownloadDTO::create();
      row->setServiceType(1);
      row->setBookNum(lumeno::utf8ToUtf16(std::to_string(200000000 + i)));
      row->setSplitNum(u"01");
      row->setFileType(u"A");
      // The download goes in first because the insert gives it the id the book needs.
      if (!library.insertDownload(row.get())) return false;
      auto book = BookDTO::create();
      book->setDownloadId(row->getId());
      book->setBookshelfId(shelfId);
      book->setBookType(1);
      book->setTitle(u"책 " + lumeno::utf8ToUtf16(std::to_string(i)));
      if (!library.insertBook(book.get())) return false;
    }
    return true;
  });
}

}  // namespace dbtest
