// What the library view does with a double-clicked entry: a group opens
// into its volumes, a book not yet downloaded or whose file is missing or
// damaged is queued (its download replaces the file), an expired rental
// is removed, and a downloaded book opens in the reader or the audio-book
// player.  Download outcomes come back here on the window thread: a
// completed file is recorded, a failure resets the entry and its message is
// collected; both rows are written on the view's worker, which waits out
// another program's hold, and a row that could not be written is told
// among the messages.  When the queue has run empty and its rows are
// written, the last entry that asked to be opened is opened and the
// collected messages are shown together.
#include <filesystem>

#include "book_file_down_dlg.h"
#include "library_view.h"
#include "main_dlg.h"
#include "platform/paths.h"
#include "shelf/book_file_download.h"
#include "shelf/shelf_time.h"
#include "shelfapp/book_file_state.h"
#include "shelfapp/download_failure_words.h"
#include "shelfapp/library_rules.h"
#include "storebook/book_kinds.h"
#include "thumbnail_list_ctrl.h"
#include "toast.h"
#include "ui/qt_text.h"
#include "ui/window_tasks.h"

namespace lumeno::shelfapp {

void CSub1Dlg::onEntryDoubleClicked(int index) {
  if (busy()) return showBusy();
  if (index < 0 || index >= static_cast<int>(items_.size())) return;
  lastSelectedItem_ = index;
  if (!thumbnailMode_) bookList_->setSelectedRow(index);
  if (bookEditMode_) return;
  const FW::RefPtr<BookDTO> entry = items_[index];
  if (!groupView_ && opensAsGroup(*entry)) {
    groupEntry_ = entry;
    enterGroup();
    return;
  }
  // A book queued here (never downloaded, or its file gone or damaged)
  // opens once it is whole again, not now.
  if (requestDownload(entry)) {
    repaintEntry(index);
    return;
  }
  if (!isDownloaded(*entry)) return;
  if (hasExpired(*entry, shelf::currentTime64())) {
    showToast(QStringLiteral("기간 만료되었습니다."), 1000);
    changeLibrary([library = shelf_->getLibraryRef(), entry] { return library->deleteBook(entry.get()); },
                  QStringLiteral("기간이 만료된 책을 삭제하지 못하였습니다."),
                  QStringLiteral("삭제하지 못한 책: ") + QString::fromStdU16String(entry->getTitle()),
                  [this] {
                    reloadShelves();
                    reloadBooks();
                  });
    return;
  }
  // Queued by an earlier click or the store's hand-over: the damaged file
  // is still the one on disk until the new one replaces it.
  if (!hasReadableBookFile(*entry)) return;
  openEntry(*entry);
}

// A program file that is missing or damaged cannot be started: the person
// is told so, or the double click would end in nothing at all.
void CSub1Dlg::openEntry(const BookDTO& entry) {
  switch (ShelfOpenerOf(entry.getFileType())) {
    case BookOpener::Reader:
      if (!owner_->openBookFile(entry.getFileName()))
        showToast(QStringLiteral("뷰어(Lumeno)를 실행하지 못하였습니다.\n프로그램을 다시 설치해 주세요."),
                  CToast::kRefusalDuration);
      break;
    case BookOpener::AudioBookPlayer:
      if (!owner_->openAudioBookFile(entry.getFileName())) {
        showToast(QStringLiteral("오디오북 플레이어(Sonaro)를 실행하지 못하였습니다.\n프로그램을 다시 설치해 주세요."),
                  CToast::kRefusalDuration);
        break;
      }
      markAudioBookRead(entry);
      break;
    case BookOpener::None:
      // Only the reader's and the player's own types are handed on; a file
      // that was to open once downloaded (a picture pack) is told too, or
      // its download would end in nothing.
      showToast(QStringLiteral("이 파일 형식은 열 수 없습니다."), CToast::kRefusalDuration);
      break;
  }
}

// The player keeps no reading place in the library, so opening an audio
// book is what reading it is: it loses its new mark and joins the recent
// reads, with whatever progress it had.  The reading is the opened file's:
// a series of one volume is listed through its series' entry, whose own
// row holds no file, so the row is found by the file.
void CSub1Dlg::markAudioBookRead(const BookDTO& entry) {
  changeLibrary(
      [library = shelf_->getLibraryRef(), file = entry.getFileName(), id = entry.getDownloadId(),
       time = shelf::currentTime64()] {
        FW::RefPtr<DownloadDTO> row = library->selectDownloadByFileName(file);
        if (!row && lastSQLiteFailure() == SQLiteFailure::None) row = library->selectDownload(id);
        // A list that could not be read is not a book without a row.
        if (!row) return lastSQLiteFailure() == SQLiteFailure::None;
        return library->markRead(*row, time, row->getReadProgress());
      },
      QStringLiteral("읽은 책으로 표시하지 못하였습니다."),
      QStringLiteral("표시하지 못한 책: ") + QString::fromStdU16String(entry.getTitle()),
      [this] { refreshReadingState(); });
}

bool CSub1Dlg::addDownloadJob(const FW::RefPtr<BookDTO>& entry) {
  if (!downloadDialog_) {
    QWidget* strip = owner_ ? static_cast<QWidget*>(owner_) : window();
    downloadDialog_ = new CBookFileDownDlg(strip);
  }
  // A fresh installation has no book folder yet: files could not be saved.
  std::error_code error;
  std::filesystem::create_directories(toNativePath(shelf_->getRegistry()->getBookFolder()), error);
  downloadDialog_->setOwner(this, shelf_);
  return downloadDialog_->addJob(entry);
}

bool CSub1Dlg::requestDownload(const FW::RefPtr<BookDTO>& entry) {
  if (!needsDownload(*entry)) return false;
  // A downloaded rental whose time is over is removed, never fetched again.
  if (isDownloaded(*entry) && hasExpired(*entry, shelf::currentTime64())) return false;
  if (!addDownloadJob(entry)) return false;
  entry->setDownloadState(1);
  return true;
}

void CSub1Dlg::downloadBooks(const DTOList<BookDTO>& entries) {
  for (const auto& entry : entries) {
    if (!entry || !needsDownload(*entry)) continue;
    if (!addDownloadJob(entry)) continue;
    entry->setDownloadState(1);
    refreshEntry(*entry);
  }
}

void CSub1Dlg::closeDownloads() {
  delete downloadDialog_;
  downloadDialog_ = nullptr;
}

void CSub1Dlg::repaintEntry(int index) {
  if (thumbnailMode_)
    grid_->repaintEntry(index);
  else
    bookList_->repaintRow(index);
}

void CSub1Dlg::refreshEntry(const BookDTO& entry) {
  for (size_t i = 0; i < items_.size(); ++i) {
    BookDTO& item = *items_[i];
    const bool same = (entry.getDownloadId() != 0 && item.getDownloadId() == entry.getDownloadId()) ||
                      (item.getBookNum() == entry.getBookNum() && item.getSplitNum() == entry.getSplitNum() &&
                       item.getFileType() == entry.getFileType());
    if (!same) continue;
    if (&item != &entry) {
      item.setFileName(entry.getFileName());
      item.setDownloadTime(entry.getDownloadTime());
      item.setDownloadState(entry.getDownloadState());
    }
    repaintEntry(static_cast<int>(i));
    return;
  }
}

void CSub1Dlg::onDownloadError(BookDTO& entry, int32_t code, std::u16string_view message, std::u16string_view) {
  entry.setDownloadTime(0);
  entry.setDownloadState(0);
  entry.setFileName({});
  refreshEntry(entry);
  if (!errorText_.isEmpty()) errorText_ += QLatin1Char('\n');
  // The store's own message where it gave one, else the cause in words.
  errorText_ += QStringLiteral("%1 오류가 발생 하였습니다.\n오류코드:%2 %3")
                    .arg(QString::fromStdU16String(entry.getTitle()))
                    .arg(code)
                    .arg(ui::ToQString(message.empty() ? shelfapp::downloadFailureCause(code) : message));
  startChange(
      [library = shelf_->getLibraryRef(), id = entry.getDownloadId()] {
        const FW::RefPtr<DownloadDTO> reset = DownloadDTO::create();
        reset->setId(id);
        return library->updateDownloadFile(reset.get());
      },
      [this, failed = FW::RefPtr<BookDTO>(&entry)](bool made, SQLiteFailure cause) {
        if (!made) addUnrecordedDownload(*failed, cause);
      });
}

// The book counts as downloaded once its row says so: until then it stays
// queued, and when the row could not be written it is listed as the row
// still has it.  The file takes the book's name inside the row's
// transaction, after the rows are written and before they are kept, so the
// book folder holds no book the library does not know (also when the view
// closed while the row's write waited or the shelf was killed then), and
// no row lists a file that did not take its name: a naming refused (a
// network folder, a full disk) is the download's failure, told with its
// cause, and the row stays as it was.  A file no row would list is
// removed, and a book fetched again keeps the file its row names.
void CSub1Dlg::onDownloadDone(BookDTO& entry) {
  const FW::RefPtr<BookDTO> done(&entry);
  const bool listedBefore = entry.getDownloadTime() != 0;
  const int64_t time = shelf::currentTime64();
  // Asked now, so a cancel of the queue still drops it.
  if (entry.isViewFlag()) pendingOpen_ = done;
  // Written on the worker before the answer is posted, read with it.
  const auto naming = std::make_shared<std::error_code>();
  startChange(
      [library = shelf_->getLibraryRef(), id = entry.getDownloadId(), file = entry.getFileName(), time, listedBefore,
       naming] {
        bool named = false;
        const bool recorded = library->recordDownloadedFile(id, file, time, [&] {
          *naming = shelf::settleUnlistedFile(file, true);
          named = !*naming;
          return named;
        });
        // Named, and then the rows not kept (a disk failing as they were):
        // no row lists the new file.
        if (named && !recorded && !listedBefore) {
          std::error_code error;
          std::filesystem::remove(toNativePath(file), error);
        }
        return recorded;
      },
      [this, done, time, listedBefore, naming](bool made, SQLiteFailure cause) {
        if (made) {
          done->setDownloadState(2);
          done->setDownloadTime(time);
        } else {
          done->setDownloadState(0);
          if (!listedBefore) done->setFileName({});
          if (pendingOpen_.get() == done.get()) pendingOpen_ = {};
          if (*naming)
            addUnnamedDownload(*done, *naming);
          else
            addUnrecordedDownload(*done, cause);
        }
        refreshEntry(*done);
      },
      [file = entry.getFileName(), listedBefore](bool made) {
        if (!made) shelf::settleUnlistedFile(file, listedBefore);
      });
}

// Told as the download's other failures are, with what the person can do.
void CSub1Dlg::addUnnamedDownload(const BookDTO& entry, std::error_code naming) {
  if (!errorText_.isEmpty()) errorText_ += QLatin1Char('\n');
  errorText_ += QStringLiteral("%1 다운로드에 실패하였습니다.\n받은 파일을 책 폴더에 저장하지 못하였습니다.\n%2")
                    .arg(QString::fromStdU16String(entry.getTitle()),
                         ui::ToQString(shelfapp::namingFailureCause(naming)));
}

void CSub1Dlg::addUnrecordedDownload(const BookDTO& entry, SQLiteFailure cause) {
  if (!errorText_.isEmpty()) errorText_ += QLatin1Char('\n');
  errorText_ += QString::fromStdU16String(LibraryWriteFailureText(u"다운로드 결과를 서재에 기록하지 못하였습니다.",
                                                                  cause, u"기록하지 못한 책: " + entry.getTitle()));
}

void CSub1Dlg::onDownloadStopped() {
  pendingOpen_ = {};
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i]->getDownloadState() != 1) continue;
    items_[i]->setDownloadState(0);
    repaintEntry(static_cast<int>(i));
  }
}

void CSub1Dlg::onQueueFinished() {
  downloadsEnded_ = true;
  if (!libraryWriting()) finishDownloads();
}

void CSub1Dlg::finishDownloads() {
  downloadsEnded_ = false;
  if (pendingOpen_) {
    const FW::RefPtr<BookDTO> entry = std::move(pendingOpen_);
    openEntry(*entry);
  }
  if (errorText_.isEmpty()) return;
  ui::RunOnWindowThread(this, [this] {
    if (errorText_.isEmpty()) return;
    showToast(errorText_, 5000);
    errorText_.clear();
  });
}

}  // namespace lumeno::shelfapp
