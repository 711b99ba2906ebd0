// `LibraryDownloads`: the library side of book-file downloads, until the
// library view takes them over.  It owns the download strip, queues the
// records the order list hands over (those not downloaded yet), and hears
// every result: a finished book gets its download time in the library (its
// group's own row too), a failed one is reset and its message collected,
// and when the queue ends the messages are shown together for 5 s and the
// library view reads the library again.
#pragma once

#include <QString>
#include <functional>

#include "db/dto_list.h"
#include "db/library_records.h"
#include "shelf/vantiro_shelf.h"
#include "shelfapp/book_file_down_queue.h"

class QWidget;

namespace lumeno::shelfapp {

class CBookFileDownDlg;

class LibraryDownloads : public BookFileDownOwner {
 public:
  // `notice` shows a message for some milliseconds; `libraryChanged`
  // reloads the library view.
  LibraryDownloads(QWidget* mainWindow, FW::RefPtr<shelf::VantiroShelf> shelf,
                   std::function<void(const QString&, int)> notice, std::function<void()> libraryChanged);
  ~LibraryDownloads() override;

  // Queues every record not downloaded yet; the number queued.
  int downloadBooks(const DTOList<BookDTO>& records);
  // The strip, once a download made it.
  CBookFileDownDlg* dialog() const { return dialog_; }

  void onDownloadError(BookDTO& record, int32_t code, std::u16string_view message,
                       std::u16string_view userId) override;
  void onDownloadDone(BookDTO& record) override;
  void onDownloadStopped() override;
  void onQueueFinished() override;

 private:
  QWidget* mainWindow_;
  FW::RefPtr<shelf::VantiroShelf> shelf_;
  std::function<void(const QString&, int)> notice_;
  std::function<void()> libraryChanged_;
  CBookFileDownDlg* dialog_ = nullptr;
  QString errorText_;
};

}  // namespace lumeno::shelfapp
