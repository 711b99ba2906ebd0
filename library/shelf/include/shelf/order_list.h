// The store's list services for one member: the library list (counted and
// by pages, optionally by search), the file lists of a book, series or
// serial, a whole list address from a link, the book list of a series, the
// series of a book and the books given free automatically.  Replies are
// `root` elements of `row`s; a row with an error number refuses the whole
// reply, and so does a reply that is not the store's XML (an HTML page, a
// cut body): the caller gets 0, null or nothing, never a partial list.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "db/dto_list.h"
#include "db/library_records.h"
#include "db/order_record.h"
#include "db/ref_count.h"
#include "shelf/store_client.h"
#include "xmldom/xml_node.h"

namespace shelf {

class OrderList {
 public:
  OrderList() = default;
  // Stopping `stop` ends the request running at once (it then fails).
  explicit OrderList(std::u16string memberNum, std::stop_token stop = {})
      : memberNum_(std::move(memberNum)), stop_(std::move(stop)) {}
  void setMemberNum(std::u16string memberNum) { memberNum_ = std::move(memberNum); }

  // The number of library rows matching; 0 on any failure.
  int32_t getCount(std::u16string_view item, std::u16string_view item2, std::u16string_view search);
  // Rows firstRow..lastRow (from 1; 0 leaves a bound out); null on failure.
  DTOListPtr<OrderDTO> getPage(std::u16string_view item, std::u16string_view item2, std::u16string_view search,
                               int32_t firstRow, int32_t lastRow);
  // The rows of a whole list address (a purchase list named by a link).
  DTOListPtr<OrderDTO> getListAt(std::u16string_view url);
  DTOListPtr<OrderDTO> getBookFiles(std::u16string_view item, std::u16string_view bookNum);
  DTOListPtr<OrderDTO> getSeriesFiles(std::u16string_view item, std::u16string_view seriesNum);
  DTOListPtr<OrderDTO> getSerialFiles(std::u16string_view item, std::u16string_view serialNum);

  // The client's error number of the last request the store did not answer
  // (no connection, a refused certificate, a time-out); 0 when it answered,
  // whatever it said.  A failed call above with 0 here was the store's own
  // refusal or an empty answer.
  uint32_t lastRequestError() const { return lastRequestError_; }

  // Reply readers, public for the tests of canned replies.
  static int32_t parseCount(std::u16string_view text);
  static DTOListPtr<OrderDTO> parseRows(std::u16string_view text);

 private:
  DTOListPtr<OrderDTO> fileList(std::u16string_view item, const char16_t* key, std::u16string_view number);
  TextReply request(std::u16string_view url, const RequestParameters& parameters);

  std::u16string memberNum_;
  std::stop_token stop_;
  uint32_t lastRequestError_ = 0;
};

// The store's book list of a series: a record for the series (its title is
// the series name, from the first non-empty `name`) and its volumes appended
// to `books`; null when the store gave no list.
FW::RefPtr<BookDTO> fetchSeriesBookList(std::u16string_view seriesNum, DTOList<SeriesDTO>& books);

// The series a book belongs to: the empty text for none, nothing when the
// store could not be asked (so an import can tell "no series" from "offline").
std::optional<std::u16string> requestSeriesNum(std::u16string_view bookNum);

// The books the store gives every member free; null on failure (also when
// `stop` is stopped, which ends the request at once).
DTOListPtr<BookDTO> fetchAutoFreeList(std::stop_token stop = {});

// A query of the order-list window, run on the order-list queue's worker.
class OrderQuery : public FW::RefCounted<OrderQuery> {
 public:
  using Completion = std::function<void(OrderQuery&)>;
  static FW::RefPtr<OrderQuery> create() { return FW::RefPtr<OrderQuery>::adopt(new OrderQuery); }

  std::u16string memberNum;
  std::u16string item;
  std::u16string item2;
  std::u16string bookNum;
  std::u16string seriesNum;
  std::u16string serialNum;
  std::u16string search;
  int32_t firstRow = 0;
  int32_t lastRow = 0;
  // Filled by the run; null when the store gave no list.
  DTOListPtr<OrderDTO> result;
  // Called on the worker after the run; may be empty.
  Completion completion;

 private:
  OrderQuery() = default;
};

// Runs the query (a serial's, series' or book's file list, else a library
// page) and calls its completion; stopping `stop` ends its request at once
// (the query then has no result).
void runOrderQuery(OrderQuery& query, std::stop_token stop = {});

}  // namespace shelf
