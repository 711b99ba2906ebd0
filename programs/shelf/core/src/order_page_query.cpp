// The order list's store queries; see order_page_query.h.
#include "shelfapp/order_page_query.h"

#include "shelf/order_list.h"
#include "shelfapp/order_cards.h"

namespace lumeno::shelfapp {

namespace {

DTOListPtr<OrderDTO> filesOf(shelf::OrderList& orders, std::u16string_view item, const OrderDTO& row) {
  switch (row.getKind()) {
    case OrderDTO::kBook:
      return orders.getBookFiles(item, row.getBookNum());
    case OrderDTO::kSerialEntry:
      return orders.getSerialFiles(item, row.getSerialNum());
    case OrderDTO::kSeriesEntry:
      return orders.getSeriesFiles(item, row.getSeriesNum());
    default:
      return {};
  }
}

// A row that lists files is locked when every file is in the library; a
// list that could not be fetched, or is empty, leaves it locked too.
void markLocked(Shelvane& library, shelf::OrderList& orders, std::u16string_view item, OrderDTO& row,
                std::stop_token stop) {
  if (row.getFileListUrl().empty()) {
    row.setLocked(
        static_cast<bool>(library.selectDownloadByBookNum(row.getBookNum(), row.getSplitNum(), row.getFileType())));
    return;
  }
  if (stop.stop_requested()) return;
  const DTOListPtr<OrderDTO> files = filesOf(orders, item, row);
  bool all = true;
  if (files) {
    for (const auto& file : *files) {
      if (!isFileInLibrary(library, *file)) {
        all = false;
        break;
      }
    }
  }
  row.setLocked(all);
}

}  // namespace

bool isFileInLibrary(Shelvane& library, const OrderDTO& file) {
  switch (file.getKind()) {
    case OrderDTO::kSerialEntry:
      return static_cast<bool>(
          library.selectDownloadBySerialNum(file.getSerialNum(), file.getSplitNum(), file.getFileType()));
    case OrderDTO::kBook:
    case OrderDTO::kSeriesEntry:
      return static_cast<bool>(
          library.selectDownloadByBookNum(file.getBookNum(), file.getSplitNum(), file.getFileType()));
    default:
      return false;
  }
}

// Marks each row by `mark` while the library reads through; from the first
// read that fails on, rows are locked.
template <class Mark>
void markRows(DTOList<OrderDTO>& rows, Mark mark) {
  for (const auto& row : rows) {
    if (lastSQLiteFailure() == SQLiteFailure::None) mark(*row);
    if (lastSQLiteFailure() != SQLiteFailure::None) row->setLocked(true);
  }
}

OrderPageReply runOrderPageRequest(const OrderPageRequest& request, Shelvane& library, std::stop_token stop) {
  forgetSQLiteFailure();
  OrderPageReply reply;
  reply.kind = request.kind;
  reply.serial = request.serial;
  reply.page = request.page;
  shelf::OrderList orders(request.memberNum, stop);
  DTOListPtr<OrderDTO> rows;
  switch (request.kind) {
    case OrderPageRequest::Kind::Page: {
      reply.count = orders.getCount(request.item, u"", request.search);
      if (reply.count <= 0) break;
      rows = orders.getPage(request.item, u"", request.search, request.page * kOrderPageSize - (kOrderPageSize - 1),
                            request.page * kOrderPageSize);
      if (rows) markRows(*rows, [&](OrderDTO& row) { markLocked(library, orders, request.item, row, stop); });
      break;
    }
    case OrderPageRequest::Kind::SubList: {
      if (!request.bookNum.empty()) {
        rows = orders.getBookFiles(request.item, request.bookNum);
      } else if (!request.serialNum.empty()) {
        rows = orders.getSerialFiles(request.item, request.serialNum);
      } else if (!request.seriesNum.empty()) {
        rows = orders.getSeriesFiles(request.item, request.seriesNum);
      }
      if (rows) markRows(*rows, [&](OrderDTO& row) { row.setLocked(isFileInLibrary(library, row)); });
      break;
    }
    case OrderPageRequest::Kind::All: {
      reply.count = orders.getCount(request.item, u"", request.search);
      // Every item of the category in one request.
      if (reply.count > 0) rows = orders.getPage(request.item, u"", request.search, 1, reply.count);
      break;
    }
  }
  reply.libraryUnread = lastSQLiteFailure();
  // No list with the last request failing: the store was not reached.
  reply.storeUnreached = !rows && orders.lastRequestError() != 0;
  // A stopped query's list may be partial: it has none.
  if (rows && !stop.stop_requested()) reply.rows = std::move(*rows);
  return reply;
}

}  // namespace lumeno::shelfapp
