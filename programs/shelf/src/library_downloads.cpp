// The library side of book-file downloads; see library_downloads.h.
#include "library_downloads.h"

#include "book_file_down_dlg.h"
#include "shelf/shelf_time.h"

namespace lumeno::shelfapp {

// Carries book records from the order list to the download strip and writes each result back to
// the library. `downloadBooks` makes the strip on first need and queues records; the strip then
// calls the `onDownload...` methods for single books and `onQueueFinished` at the end. Error texts
// gather in `errorText_` between those calls. `notice` is called without a test and must hold a
// function, while `libraryChanged` may be empty.
LibraryDownloads::LibraryDownloads(QWidget* mainWindow, FW::RefPtr<shelf::VantiroShelf> shelf,
                                   std::function<void(const QString&, int)> notice,
                                   std::function<void()> libraryChanged)
    : mainWindow_(mainWindow),
      shelf_(std::move(shelf)),
      notice_(std::move(notice)),
      libraryChanged_(std::move(libraryChanged)) {}

// The strip is a child of the main window: deleting it here cancels its
// transfer and joins its worker before this owner goes.
LibraryDownloads::~LibraryDownloads() { delete dialog_; }

int LibraryDownloads::downloadBooks(const DTOList<BookDTO>& records) {
  int queued = 0;
  for (const auto& record : records) {
    // A download time or state 2 marks a record as already here. Null records are passed over too.
    if (!record || record->getDownloadTime() != 0 || record->getDownloadState() == 2) continue;
    if (!dialog_) dialog_ = new CBookFileDownDlg(mainWindow_);
    dialog_->setOwner(this, shelf_);
    // State 1 is set only once the strip has taken the job, so a refused record does not show as
    // queued.
    if (!dialog_->addJob(record)) continue;
    record->setDownloadState(1);
    ++queued;
  }
  return queued;
}

void LibraryDownloads::onDownloadError(BookDTO& record, int32_t code, std::u16string_view message,
                                       std::u16string_view) {
  // Clearing both the time and the state lets `downloadBooks` accept the record again, since it
  // skips records that have either.
  record.setDownloadTime(0);
  record.setDownloadState(0);
  record.setFileName({});
  shelf_->getLibrary()->updateDownloadFile(&record);
  if (!errorText_.isEmpty()) errorText_ += QLatin1Char('\n');
  errorText_ += QStringLiteral("%1 오류가 발생 하였습니다.\n오류코드:%2 %3")
                    .arg(QString::fromStdU16String(record.getTitle()))
                    .arg(code)
                    .arg(QString::fromUtf16(message.data(), static_cast<qsizetype>(message.size())));
}

void LibraryDownloads::onDownloadDone(BookDTO& record) {
  Shelvane* library = shelf_->getLibrary();
  record.setDownloadTime(shelf::currentTime64());
  record.setDownloadState(2);
  library->updateDownloadFile(&record);
  // The group's own row counts as downloaded too.
  FW::RefPtr<BookDTO> group;
  switch (record.getItemClass()) {
    case DownloadDTO::kSerialGroup:
      group = library->selectBookBySerialNum(record.getSerialNum());
      break;
    case DownloadDTO::kSeriesGroup:
      group = library->selectBookBySeriesNum(record.getSeriesNum());
      break;
    case DownloadDTO::kVolumeGroup:
      group = library->selectBookByBookNum(record.getBookNum());
      break;
    default:
      break;
  }
  if (group) {
    // The group takes the very time of its book, so a later `downloadBooks` passes the group over
    // as well. Its state is left as it was read.
    group->setDownloadTime(record.getDownloadTime());
    library->updateDownloadFile(group.get());
  }
}

void LibraryDownloads::onDownloadStopped() {}

void LibraryDownloads::onQueueFinished() {
  if (!errorText_.isEmpty()) {
    notice_(errorText_, 5000);
    // Cleared once shown, so the next queue starts without old messages.
    errorText_.clear();
  }
  if (libraryChanged_) libraryChanged_();
}

}  // namespace lumeno::shelfapp
