// The list query dialog's merge; see list_query.h.
#include "shelfapp/list_query.h"

#include "db/write_waiting_out_holds.h"
#include "shelf/book_shelf.h"
#include "shelf/order_list.h"
#include "shelfapp/book_file_state.h"
#include "shelfapp/book_title.h"
#include "shelfapp/library_writes.h"

namespace lumeno::shelfapp {

namespace {
const std::u16string kQueryingText = u"목록 조회 중입니다.";

bool isMergedKind(int32_t kind) {
  return kind == OrderDTO::kBook || kind == OrderDTO::kSerialEntry || kind == OrderDTO::kSeriesEntry;
}

// A row as the person knows it, in the progress line and in the notice of
// rows not written alike: a serial's entry with its volume.
std::u16string shownTitle(const OrderDTO& row) {
  return row.getKind() == OrderDTO::kSerialEntry ? titleWithVolume(row.getTitle(), row.getSplitName()) : row.getTitle();
}

const std::u16string& coverKey(const OrderDTO& row) {
  return row.getKind() == OrderDTO::kSerialEntry ? row.getSerialNum() : row.getBookNum();
}
}  // namespace

ListQuery::ListQuery(FW::RefPtr<shelf::VantiroShelf> shelf, DTOList<OrderDTO> rows, bool expand, std::u16string item)
    : shelf_(std::move(shelf)),
      rows_(std::move(rows)),
      expand_(expand),
      item_(std::move(item)),
      memberNum_(shelf_->getUser() ? shelf_->getUser()->getMemberNum() : std::u16string()),
      merger_(shelf_->getLibraryRef()) {}

ListQuery::Outcome ListQuery::run(std::stop_token stop, const Report& report) {
  total_ = static_cast<int>(rows_.size());
  report({done_, total_, kQueryingText});
  // Found once for every row: while another program holds the shelves past
  // the wait, the rows go onto shelf 0 and from there onto the default
  // shelf at the next read of the shelves.
  shelfId_ = shelf_->defaultBookshelfIdWaitingOutHolds([&] { return stop.stop_requested(); });
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (stop.stop_requested()) return Outcome::Stopped;
    if (mergeRow(rows_[i], stop, report)) continue;
    if (stop.stop_requested()) return Outcome::Stopped;
    const SQLiteFailure cause = lastSQLiteFailure();
    std::vector<std::u16string> titles;
    for (size_t j = i; j < rows_.size(); ++j) titles.push_back(shownTitle(*rows_[j]));
    notWritten_ = LibraryWriteFailureText(u"구매 목록의 책을 서재에 추가하지 못하였습니다.", cause,
                                          u"추가하지 못한 책: " + NamedTitles(titles));
    return Outcome::NotWritten;
  }
  return stop.stop_requested() ? Outcome::Stopped : Outcome::Merged;
}

bool ListQuery::mergeRow(const FW::RefPtr<OrderDTO>& row, std::stop_token stop, const Report& report) {
  DTOList<OrderDTO> batch;
  if (expand_ && !row->getFileListUrl().empty()) {
    // A list the store did not give adds nothing, not even the row itself.
    DTOListPtr<OrderDTO> files = expandRow(*row, stop, report);
    if (!files) return true;
    batch = std::move(*files);
  } else if (isMergedKind(row->getKind())) {
    batch.push_back(row);
  }
  if (batch.empty()) return true;
  for (const auto& file : batch) step(shownTitle(*file), report);
  DTOListPtr<BookDTO> merged;
  const bool written = writeWaitingOutHolds(
      [&] {
        merged = merger_.addRows(memberNum_, batch, shelfId_);
        return merged != nullptr;
      },
      [&] { return stop.stop_requested(); });
  if (!written) return false;
  for (const auto& file : batch) shelf_->addCoverImageJob(coverKey(*file));
  for (auto& record : *merged) {
    if (needsDownload(*record)) collected_.push_back(std::move(record));
  }
  return true;
}

DTOListPtr<OrderDTO> ListQuery::expandRow(const OrderDTO& row, std::stop_token stop, const Report& report) {
  shelf::OrderList orders(memberNum_, stop);
  DTOListPtr<OrderDTO> files;
  int32_t kind = OrderDTO::kBook;
  if (!row.getBookNum().empty()) {
    files = orders.getBookFiles(item_, row.getBookNum());
  } else if (!row.getSeriesNum().empty()) {
    files = orders.getSeriesFiles(item_, row.getSeriesNum());
    kind = OrderDTO::kSeriesEntry;
  } else if (!row.getSerialNum().empty()) {
    files = orders.getSerialFiles(item_, row.getSerialNum());
    kind = OrderDTO::kSerialEntry;
  }
  if (!files) return nullptr;
  // Each file is merged as what the row asked the store for.
  for (const auto& file : *files) file->setKind(kind);
  total_ += static_cast<int>(files->size());
  report({done_, total_, {}});
  return files;
}

void ListQuery::step(std::u16string text, const Report& report) {
  ++done_;
  report({done_, total_, std::move(text)});
}

}  // namespace lumeno::shelfapp
