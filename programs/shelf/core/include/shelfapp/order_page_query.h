// The order list's store queries, run on its query worker: a page of the
// member's purchases (the count first, then the page's rows, each marked
// locked when all its files are in the library already), the files of one
// opened item, and every item of a category for "전체다운로드".  A row the
// library could not be read for (another program holds it) is locked too:
// nothing is offered as missing from the library that may be in it.  The
// request carries everything it needs (category, search text, page, the
// opened item's numbers), so the worker never reads a window; a stop
// cancels the store request under way.
#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

#include "db/dto_list.h"
#include "db/order_record.h"
#include "db/shelvane.h"
#include "db/sqlite.h"

namespace lumeno::shelfapp {

struct OrderPageRequest {
  enum class Kind { Page, SubList, All };
  Kind kind = Kind::Page;
  // Tells the replies of successive queries apart.
  uint64_t serial = 0;
  std::u16string memberNum;
  std::u16string item;
  std::u16string search;
  int page = 1;
  // The opened item (sub list).
  std::u16string bookNum;
  std::u16string serialNum;
  std::u16string seriesNum;
};

struct OrderPageReply {
  OrderPageRequest::Kind kind = OrderPageRequest::Kind::Page;
  uint64_t serial = 0;
  int page = 0;
  // The category's number of items (page and whole-category queries).
  int32_t count = 0;
  // No value when the store gave no list.
  std::optional<DTOList<OrderDTO>> rows;
  // The store could not be reached for the count or the list, so an empty
  // reply says nothing of the member's purchases.
  bool storeUnreached = false;
  // Why the library could not be read to mark the rows, if it could not.
  SQLiteFailure libraryUnread = SQLiteFailure::None;
};

// Runs one query against the store and the library.
OrderPageReply runOrderPageRequest(const OrderPageRequest& request, Shelvane& library, std::stop_token stop);

// True when the library has a download row for the file: a serial
// episode's by serial number, a book's or a series volume's by book number.
bool isFileInLibrary(Shelvane& library, const OrderDTO& file);

}  // namespace lumeno::shelfapp
