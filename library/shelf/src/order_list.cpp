// The store's list requests and their row readers.
#include "shelf/order_list.h"

#include "platform/text.h"
#include "shelf/shelf_time.h"
#include "shelf/store_client.h"

namespace shelf {
namespace {

// Asks the store for order, file, series and free-book lists and turns the XML rows of the replies
// into data objects. A reply passes through storeRoot, which gives an empty node when the text is
// missing, cut or not the store's, and the readers below then walk the `row` elements under it. A
// null result stands for a failed request, while an empty list is an answer with nothing in it.
// OrderList keeps the member number, the stop token and the latest error code across its calls;
// runOrderQuery chooses one of those calls from the fields of a query.
constexpr char16_t kListPath[] = u"/xml/shelvane_list.asp";
constexpr char16_t kFileListPath[] = u"/xml/shelvane_file_list.asp";
constexpr char16_t kSeriesBookListPath[] = u"/xml/shelvane_series_book_list.asp";
constexpr char16_t kSeriesValPath[] = u"/xml/shelvane_series_val.asp";
constexpr char16_t kAutoFreeListPath[] = u"/xml/xml_auto_free_list.asp";

// A reply cut short still parses (the XML model forgives an element left
// open), so a text that does not end with a tag is refused as cut.
bool looksComplete(std::u16string_view text) {
  // Trimming first lets blanks after the last tag pass. The empty test also keeps back() off an
  // empty view, where it is undefined.
  const std::u16string_view trimmed = lumeno::trim(text);
  return !trimmed.empty() && trimmed.back() == u'>';
}

// The reply's `root`, or the empty node when the reply is missing, cut or
// not the store's XML.
lumeno::XmlNode storeRoot(const TextReply& reply) {
  // A reply without text is what a failed or cancelled request leaves behind, so the text is
  // tested before it is read.
  if (!reply.text || !looksComplete(*reply.text)) return {};
  return replyRoot(*reply.text);
}

// Numbers and file types are trimmed because they are tested for emptiness and compared later: a
// number made only of blanks has to count as absent.
std::u16string trimmedAttribute(const lumeno::XmlNode& row, const char16_t* name) {
  return std::u16string(lumeno::trim(attributeText(row, name)));
}

// A missing attribute reads as empty text and so as no. Case does not matter, but the text is not
// trimmed here: "y" is yes, "Y " is not.
bool isYes(const lumeno::XmlNode& row, const char16_t* name) {
  return lumeno::equalsIgnoreCase(attributeText(row, name), u"Y");
}

// Refuses nothing: a missing attribute leaves an empty text, a zero time or a false flag. Whether
// the row is an order at all is decided in rowsOf.
FW::RefPtr<OrderDTO> readOrderRow(const lumeno::XmlNode& row) {
  auto order = OrderDTO::create();
  order->setUserNum(trimmedAttribute(row, u"user_num"));
  order->setBookNum(trimmedAttribute(row, u"book_num"));
  order->setSeriesNum(trimmedAttribute(row, u"series_num"));
  order->setBeforeSeriesNum(attributeText(row, u"before_series_num"));
  order->setSerialNum(trimmedAttribute(row, u"serial_num"));
  order->setSplitNum(trimmedAttribute(row, u"split_num"));
  order->setFileType(trimmedAttribute(row, u"file_type"));
  order->setTitle(attributeText(row, u"title"));
  order->setAuthor(attributeText(row, u"author"));
  order->setPublisher(attributeText(row, u"publisher"));
  order->setSplitName(attributeText(row, u"split_name"));
  order->setFileListUrl(attributeText(row, u"file_list_url"));
  // An empty time arrives as 0 and an unreadable one as -1, see parseTime64.
  order->setOrderTime(parseTime64(attributeText(row, u"order_time")));
  order->setExpireTime(parseTime64(attributeText(row, u"expire_time")));
  order->setFileCount(attributeText(row, u"file_count"));
  order->setSerialCount(attributeText(row, u"serialcount"));
  order->setGiftYn(attributeText(row, u"gift_yn"));
  order->setServiceType(attributeText(row, u"service_type"));
  order->setDownloadUrl(attributeText(row, u"download_url"));
  order->setPreviewUrl(attributeText(row, u"preview_url"));
  order->setUrl(attributeText(row, u"url"));
  order->setReaderType(attributeText(row, u"reader_type"));
  order->setAdult(isYes(row, u"adult_yn"));
  order->setViewFlag(isYes(row, u"view_yn"));
  // The serial number is tested before the series number, so a row that carries both is a serial
  // entry. mergeMemberLibrary asks for an entry's files by this kind, so changing the order
  // changes which files it requests.
  if (!order->getSerialNum().empty()) {
    order->setKind(OrderDTO::kSerialEntry);
  } else if (!order->getSeriesNum().empty()) {
    order->setKind(OrderDTO::kSeriesEntry);
  } else {
    order->setKind(OrderDTO::kBook);
  }
  return order;
}

// Gives null for an empty root or an error row, and otherwise a list that may be empty.
// mergeMemberLibrary relies on the difference: null stops the merge before anything is written.
DTOListPtr<OrderDTO> rowsOf(const lumeno::XmlNode& root) {
  if (root.isEmpty()) return nullptr;
  auto list = std::make_unique<DTOList<OrderDTO>>();
  int32_t position = 0;
  // findChild moves `position` on, so each call continues behind the row found before. The same
  // variable has to go into both calls, or the loop would find the first row again.
  for (auto row = root.findChild(u"row", &position); !row.isEmpty(); row = root.findChild(u"row", &position)) {
    // One error row discards the rows already read, so a caller gets null and not a list that is
    // silently too short.
    if (isErrorRow(row)) return nullptr;
    auto order = readOrderRow(row);
    // A reply with no match still carries its count on a row of its own;
    // a row that names no item is no order.
    if (order->getBookNum().empty() && order->getSerialNum().empty() && order->getSeriesNum().empty()) continue;
    list->push_back(order);
  }
  return list;
}

std::u16string decimalText(int32_t value) { return lumeno::utf8ToUtf16(std::to_string(value)); }

}  // namespace

// Wraps the text in a reply so that it meets the same completeness test as one from the network.
// Only the first row is read, and a cut reply, an error row and a missing count all give 0.
int32_t OrderList::parseCount(std::u16string_view text) {
  TextReply reply;
  reply.text = std::u16string(text);
  const auto row = storeRoot(reply).findChild(u"row");
  if (row.isEmpty() || isErrorRow(row)) return 0;
  return decimalValue(attributeText(row, u"list_count"));
}

DTOListPtr<OrderDTO> OrderList::parseRows(std::u16string_view text) {
  TextReply reply;
  reply.text = std::u16string(text);
  return rowsOf(storeRoot(reply));
}

// The requests of this class all go through here, so lastRequestError_ speaks of the latest one
// only and has to be read before the next call. The token is passed as a copy and stays usable for
// later requests.
TextReply OrderList::request(std::u16string_view url, const RequestParameters& parameters) {
  TextReply reply = requestText(url, u"utf-8", parameters, false, stop_);
  lastRequestError_ = reply.errorCode;
  return reply;
}

int32_t OrderList::getCount(std::u16string_view item, std::u16string_view item2, std::u16string_view search) {
  RequestParameters parameters{{u"member_num", memberNum_}, {u"item", std::u16string(item)}};
  if (!item2.empty()) parameters.emplace_back(u"item2", item2);
  if (!search.empty()) parameters.emplace_back(u"search", search);
  const TextReply reply = request(storeAddress(kListPath), parameters);
  return reply.text ? parseCount(*reply.text) : 0;
}

// A row limit of zero or less is left out of the request: 21 and 40 send start_num "21" and
// end_num "40", while the 0 and 0 of mergeMemberLibrary send no range at all.
DTOListPtr<OrderDTO> OrderList::getPage(std::u16string_view item, std::u16string_view item2, std::u16string_view search,
                                        int32_t firstRow, int32_t lastRow) {
  RequestParameters parameters{{u"member_num", memberNum_}, {u"item", std::u16string(item)}};
  if (!item2.empty()) parameters.emplace_back(u"item2", item2);
  if (!search.empty()) parameters.emplace_back(u"search", search);
  if (firstRow > 0) parameters.emplace_back(u"start_num", decimalText(firstRow));
  if (lastRow > 0) parameters.emplace_back(u"end_num", decimalText(lastRow));
  return rowsOf(storeRoot(request(storeAddress(kListPath), parameters)));
}

// Sends no parameters, not even the member number, so the address has to carry whatever the store
// needs to choose the list.
DTOListPtr<OrderDTO> OrderList::getListAt(std::u16string_view url) { return rowsOf(storeRoot(request(url, {}))); }

// `key` names the parameter that carries the number, which is the only difference between the
// three public file requests. The number is sent even when empty; the item is not.
DTOListPtr<OrderDTO> OrderList::fileList(std::u16string_view item, const char16_t* key, std::u16string_view number) {
  RequestParameters parameters{{u"member_num", memberNum_}};
  if (!item.empty()) parameters.emplace_back(u"item", item);
  parameters.emplace_back(key, number);
  return rowsOf(storeRoot(request(storeAddress(kFileListPath), parameters)));
}

DTOListPtr<OrderDTO> OrderList::getBookFiles(std::u16string_view item, std::u16string_view bookNum) {
  return fileList(item, u"book_num", bookNum);
}

DTOListPtr<OrderDTO> OrderList::getSeriesFiles(std::u16string_view item, std::u16string_view seriesNum) {
  return fileList(item, u"series_num", seriesNum);
}

DTOListPtr<OrderDTO> OrderList::getSerialFiles(std::u16string_view item, std::u16string_view serialNum) {
  return fileList(item, u"serial_num", serialNum);
}

// Appends to `books` without clearing it first. Volumes read ahead of an error row stay there, so
// after a null result its contents must not be taken for the whole series.
FW::RefPtr<BookDTO> fetchSeriesBookList(std::u16string_view seriesNum, DTOList<SeriesDTO>& books) {
  const auto root =
      storeRoot(requestText(storeAddress(kSeriesBookListPath), u"UTF-8", {{u"series_num", std::u16string(seriesNum)}}));
  if (root.isEmpty()) return {};
  auto series = BookDTO::create();
  series->setSeriesNum(std::u16string(seriesNum));
  int32_t position = 0;
  for (auto row = root.findChild(u"row", &position); !row.isEmpty(); row = root.findChild(u"row", &position)) {
    if (isErrorRow(row)) return {};
    const std::u16string name = attributeText(row, u"name");
    // The title comes from the first row with a name. It is taken before the test below, so a row
    // that is no volume can still supply it.
    if (series->getTitle().empty() && !name.empty()) series->setTitle(name);
    const std::u16string bookNum = trimmedAttribute(row, u"book_num"), splitNum = trimmedAttribute(row, u"split_num"),
                         count = attributeText(row, u"series_count");
    if (bookNum.empty() || splitNum.empty() || count.empty()) continue;
    auto volume = SeriesDTO::create();
    volume->setSeriesNum(std::u16string(seriesNum));
    volume->setBookNum(bookNum);
    volume->setSplitNum(splitNum);
    volume->setSplitName(attributeText(row, u"split_name"));
    // A count that is present but does not start with a number is stored as 0.
    volume->setSeriesCount(decimalValue(count));
    books.push_back(volume);
  }
  return series;
}

// Nothing means the request failed or the store reported an error; an empty text means the store
// answered and named no series for the book.
std::optional<std::u16string> requestSeriesNum(std::u16string_view bookNum) {
  const auto root =
      storeRoot(requestText(storeAddress(kSeriesValPath), u"UTF-8", {{u"book_num", std::u16string(bookNum)}}));
  const auto row = root.findChild(u"row");
  if (row.isEmpty() || isErrorRow(row)) return std::nullopt;
  return trimmedAttribute(row, u"series_num");
}

// Unlike the other lists, this one is sent as a post. Rows are taken as they come, without a test
// for missing numbers.
DTOListPtr<BookDTO> fetchAutoFreeList(std::stop_token stop) {
  const auto root = storeRoot(requestText(storeAddress(kAutoFreeListPath), u"UTF-8", {}, true, std::move(stop)));
  if (root.isEmpty()) return nullptr;
  auto books = std::make_unique<DTOList<BookDTO>>();
  int32_t position = 0;
  for (auto row = root.findChild(u"row", &position); !row.isEmpty(); row = root.findChild(u"row", &position)) {
    if (isErrorRow(row)) return nullptr;
    auto book = BookDTO::create();
    book->setBookNum(trimmedAttribute(row, u"book_num"));
    book->setSplitNum(trimmedAttribute(row, u"split_num"));
    book->setFileType(trimmedAttribute(row, u"file_type"));
    book->setTitle(attributeText(row, u"title"));
    book->setAuthor(attributeText(row, u"author"));
    book->setPublisher(attributeText(row, u"publisher"));
    books->push_back(book);
  }
  return books;
}

// The first number that is set decides the request, in the order serial, series, book; with none
// set, a page is asked for. A query with both a serial and a book number therefore lists the files
// of the serial.
void runOrderQuery(OrderQuery& query, std::stop_token stop) {
  OrderList list(query.memberNum, std::move(stop));
  if (!query.serialNum.empty()) {
    query.result = list.getSerialFiles(query.item, query.serialNum);
  } else if (!query.seriesNum.empty()) {
    query.result = list.getSeriesFiles(query.item, query.seriesNum);
  } else if (!query.bookNum.empty()) {
    query.result = list.getBookFiles(query.item, query.bookNum);
  } else {
    query.result = list.getPage(query.item, query.item2, query.search, query.firstRow, query.lastRow);
  }
  // Runs after failures and cancelled requests too, with a null result, so whoever waits on the
  // query hears of its end.
  if (query.completion) query.completion(query);
}

}  // namespace shelf
