// The list query dialog's merge; see list_query.h.
#include "shelfapp/list_query.h"

#include "shelf/book_shelf.h"
#include "shelf/order_list.h"
#include "shelfapp/book_file_state.h"
#include "shelfapp/book_title.h"

namespace lumeno::shelfapp {

namespace {
const std::u16string kQueryingText = u"목록 조회 중입니다.";
}

ListQuery::ListQuery(FW::RefPtr<shelf::VantiroShelf> shelf, DTOList<OrderDTO> rows, bool expand, std::u16string item)
    : shelf_(std::move(shelf)),
      rows_(std::move(rows)),
      expand_(expand),
      item_(std::move(item)),
      memberNum_(shelf_->getUser() ? shelf_->getUser()->getMemberNum() : std::u16string()),
      merger_(shelf_->getLibraryRef()) {}

bool ListQuery::run(std::stop_token stop, const Report& report) {
  total_ = static_cast<int>(rows_.size());
  report({done_, total_, kQueryingText});
  for (const auto& row : rows_) {
    if (stop.stop_requested()) return false;
    mergeRow(*row, stop, report);
  }
  return !stop.stop_requested();
}

void ListQuery::mergeRow(const OrderDTO& row, std::stop_token stop, const Report& report) {
  if (expand_ && !row.getFileListUrl().empty()) {
    expandRow(row, stop, report);
    return;
  }
  switch (row.getKind()) {
    case OrderDTO::kBook:
      addBookRow(row, report);
      break;
    case OrderDTO::kSerialEntry:
      addSerialRow(row, report);
      break;
    case OrderDTO::kSeriesEntry:
      addSeriesRow(row, report);
      break;
    default:
      break;
  }
}

bool ListQuery::expandRow(const OrderDTO& row, std::stop_token stop, const Report& report) {
  shelf::OrderList orders(memberNum_, stop);
  DTOListPtr<OrderDTO> files;
  void (ListQuery::*add)(const OrderDTO&, const Report&) = nullptr;
  if (!row.getBookNum().empty()) {
    files = orders.getBookFiles(item_, row.getBookNum());
    add = &ListQuery::addBookRow;
  } else if (!row.getSeriesNum().empty()) {
    files = orders.getSeriesFiles(item_, row.getSeriesNum());
    add = &ListQuery::addSeriesRow;
  } else if (!row.getSerialNum().empty()) {
    files = orders.getSerialFiles(item_, row.getSerialNum());
    add = &ListQuery::addSerialRow;
  }
  // A list the store did not give adds nothing, not even the row itself.
  if (!files) return false;
  total_ += static_cast<int>(files->size());
  report({done_, total_, {}});
  for (const auto& file : *files) {
    if (stop.stop_requested()) return false;
    (this->*add)(*file, report);
  }
  return true;
}

void ListQuery::step(std::u16string text, const Report& report) {
  ++done_;
  report({done_, total_, std::move(text)});
}

void ListQuery::addBookRow(const OrderDTO& row, const Report& report) {
  step(row.getTitle(), report);
  for (auto& record : merger_.addBook(memberNum_, row, shelf::VantiroShelf::defaultBookshelfId)) {
    if (needsDownload(*record)) collected_.push_back(record);
  }
  shelf_->addCoverImageJob(row.getBookNum());
}

void ListQuery::addSeriesRow(const OrderDTO& row, const Report& report) {
  step(row.getTitle(), report);
  FW::RefPtr<SeriesDTO> record = merger_.addSeries(memberNum_, row, shelf::VantiroShelf::defaultBookshelfId);
  shelf_->addCoverImageJob(row.getBookNum());
  if (record && needsDownload(*record)) collected_.push_back(record);
}

void ListQuery::addSerialRow(const OrderDTO& row, const Report& report) {
  step(titleWithVolume(row.getTitle(), row.getSplitName()), report);
  FW::RefPtr<SerialDTO> record = merger_.addSerial(memberNum_, row, shelf::VantiroShelf::defaultBookshelfId);
  shelf_->addCoverImageJob(row.getSerialNum());
  if (record && needsDownload(*record)) collected_.push_back(record);
}

}  // namespace lumeno::shelfapp
