// `CSub1Dlg`: the library tab of the shelf.  On the left the bookshelves of
// the local library, headed by the recently read books; on the right the
// chosen shelf's books as a cover grid or a detailed list, with a filter, a
// sort order, a search over every shelf, a group view that opens a serial,
// a series or a package into its volumes, and the adult switch.
//
// The view's state and how it loads and lays out its lists live in
// library_view.cpp; the commands that change books and shelves in
// library_view_commands.cpp; double-clicks, downloads and opening in
// library_view_open.cpp.  Everything runs on the window thread: download
// results and the pages of a long list reach it as posted events.
//
// A shelf's books and a search's results are read in pages: the first
// screen at once, the rest on a worker, started once that screen is drawn,
// while the list already shows and scrolls (entries still to come draw
// empty).  A change of list meanwhile
// drops the old list's pages; moving or deleting books waits until the
// whole list is there.
//
// A list read while another program holds the library past the window's
// moment of waiting is never shown as empty: the lists and counts shown
// stay, the person is told once while reads keep failing, and the lists are
// read again once the loader's worker finds the library readable.  A
// command that must read before it changes anything is refused then.
//
// Deleting a shelf that holds books, or several books at once, asks first:
// the books' files go with them.  The commands that change the library
// run on a worker (LibraryWrites), which waits out another program's hold;
// the view is busy meanwhile, shows that the change is under way when it
// takes long, and tells a change that was not made.
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "book_list_ctrl.h"
#include "db/bookshelf.h"
#include "shelf/vantiro_shelf.h"
#include "shelfapp/book_file_down_queue.h"
#include "shelfapp/library_repair.h"
#include "shelfapp/library_list_loader.h"
#include "shelfapp/library_writes.h"

class QLabel;
class QLineEdit;

namespace lumeno::ui {
class StripButton;
}

namespace lumeno::shelfapp {

class AfterPaint;
class CBookFileDownDlg;
class CGoListBtn;
class CMainDlg;
class CShelfListCtrl;
class CThumnailListCtrl;
class CToast;
class FramedDialog;

// Shown while a change of the library waits for another program.
inline constexpr char16_t kChangeUnderWay[] = u"변경 사항을 저장하는 중입니다.\n잠시만 기다려 주세요.";

class CSub1Dlg : public QWidget, public BookFileDownOwner {
  Q_OBJECT
 public:
  // Runs a dialog of the view modally; its result.  exec() unless a test
  // replaces it.
  using DialogRunner = std::function<int(FramedDialog&)>;

  CSub1Dlg(QWidget* parent, CMainDlg* owner, FW::RefPtr<shelf::VantiroShelf> shelf);
  ~CSub1Dlg() override;

  // Shows the library from the start: `shelfRow` selected (-1 keeps the
  // row), filter "전체", download order, no edit mode, no group.
  void resetView(int shelfRow = -1);
  void setDialogRunner(DialogRunner runner) { runDialog_ = std::move(runner); }
  // Takes what the reader wrote of the books read last (their progress and
  // last read time) into the listed entries and the shelf counts, so a
  // book closed in the reader shows as read.
  void refreshReadingState();

  // Commands (the buttons and menus call these).
  void onFilterCommand(int command);
  void onSortCommand(int command);
  // The sort menu's commands in the current view.
  std::vector<int> sortMenuCommands() const;
  void onSearch(const QString& text);
  void onShelfRowClicked(int row, QPoint inRow = {});
  void onViewSwitch();
  void onAdultSwitch();
  void setBookEditMode(bool on);
  void onCheckAll(bool checked);
  void onEntryClicked(int index, QPoint inRow = {});
  void onMoveCommand(int command);
  void onDeleteBooks();
  void onAddShelf();
  void setShelfEditMode(bool on);
  void onRenameShelf(int row);
  void onDeleteShelf(int row);
  void onDetailPage();
  // Adds an EPUB file of the user's own ("파일 열어보기") to the library.
  void importLocalEpub(std::u16string_view path);
  void leaveGroup();
  // The move menu's entries: the stored shelves' names, command 40000 + i.
  std::vector<std::pair<int, QString>> moveMenuEntries() const;

  // Double-click on the entry at `index` of the shown list.
  void onEntryDoubleClicked(int index);
  // Queues the entries' files (store links and order lists hand them here).
  void downloadBooks(const DTOList<BookDTO>& entries);
  // Cancels the download queue and joins its worker (the main window, before
  // the data object goes).
  void closeDownloads();

  // The download queue's results, on the window thread.
  void onDownloadError(BookDTO& entry, int32_t code, std::u16string_view message, std::u16string_view userId) override;
  void onDownloadDone(BookDTO& entry) override;
  void onDownloadStopped() override;
  void onQueueFinished() override;

  // What tests and screenshots look at.
  const EntryList& items() const { return items_; }
  // The shown list's length, entries still to come included.
  size_t listCount() const { return listCount_; }
  // Whether pages of the shown list are still to come.
  bool listLoading() const { return listLoader_->loading(); }
  // Whether a change of the library is under way.
  bool libraryWriting() const { return writes_->running(); }
  bool thumbnailMode() const { return thumbnailMode_; }
  bool adultView() const { return adultView_; }
  bool groupView() const { return groupView_; }
  bool bookEditMode() const { return bookEditMode_; }
  int filter() const { return filter_; }
  int sortRowIndex() const { return sortRow_; }
  const std::u16string& searchText() const { return searchText_; }
  int selectedShelfRow() const { return selectedShelfRow_; }
  CShelfListCtrl* shelfList() const { return shelfList_; }
  CBookListCtrl* bookList() const { return bookList_; }
  CThumnailListCtrl* grid() const { return grid_; }
  QLabel* noBooksPicture() const { return noBooks_; }
  QLineEdit* searchEdit() const { return searchEdit_; }
  CToast* toast() const { return toast_; }
  // The download strip, once a download made it.
  CBookFileDownDlg* downloadDialog() const { return downloadDialog_; }
  // The top-bar controls shown now, by their captions.
  QStringList shownTopBarControls() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Loading.  Each leaves what it shows as it was when the library could
  // not be read (see readFailed).
  // Ends the search and reads the shelves.
  void reloadShelves();
  // Reads the shelves and their counts.
  void readShelves();
  void refreshShelfCounts();
  void reloadBooks();
  // Whether this thread's reads of the library since forgetSQLiteFailure()
  // failed; when they did, as leftUnread.
  bool readFailed(bool& unread);
  // Marks `unread`, tells the person (unless a list is unread already) and
  // has the loader watch for the library to be readable again.
  void leftUnread(bool& unread, SQLiteFailure cause);
  // Once the library is readable, or books were put on the default shelf
  // or a shelf's cut delete finished:
  // reads everything the view shows again (the shelves, their counts and
  // the highlighted shelf's list), or once the view is no longer busy.
  void readAgain();
  // A mend of the books on no shelf moved `moved` books, or failed.
  void onBooksOnNoShelfMended(int32_t moved, SQLiteFailure cause);
  // Shelves' deletes a kill cut were finished, or their finishing failed.
  void onBookshelfDeletesFinished(int32_t finished, SQLiteFailure cause);
  // After a list read that failed: the shelf highlighted and the controls
  // shown are those of the list still shown, and the row asked for is
  // kept for readAgain.
  void keepListedShelf();
  // Whether the shelves were ever read (a start under another program's
  // hold has none to show until they are).
  bool shelvesKnown() const;
  // Books read at once for a long list: what the shown control holds in
  // sight, and a row more.
  size_t firstScreenSize() const;
  // The shown long list's next page (see LibraryListLoader::PageSink).
  void takePage(size_t from, DTOList<BookDTO> page, size_t count);
  void refresh();
  void enterGroup();
  void fillBookControls();
  void updateControls();
  void layoutControls();
  void showToast(const QString& text, int milliseconds);
  void showBusy();
  // A command or a list read is under way, or a change of the library.
  bool busy() const { return busy_ || libraryWriting(); }
  // Makes `change` on the worker, showing that it is under way when it
  // takes long; then `settle` on the worker, whether or not this view
  // still lives, and `done` on this thread.
  void startChange(LibraryWrites::Change change, LibraryWrites::Done done, LibraryWrites::Settle settle = {});
  // Tells a change that was not made: `failed`, its cause, `notDone`.
  void tellNotMade(const QString& failed, SQLiteFailure cause, const QString& notDone = {});
  // Makes `change` on the worker; then, on this thread, reads the lists
  // again (`after`) and, when it was not made, tells `failed` with its
  // cause and `notDone` (the items it names).
  void changeLibrary(LibraryWrites::Change change, const QString& failed, const QString& notDone,
                     std::function<void()> after);
  int32_t selectedShelfId() const;
  void showMenu(int kind, QPoint at);

  // Downloads and opening.
  bool requestDownload(const FW::RefPtr<BookDTO>& entry);
  void refreshEntry(const BookDTO& entry);
  void appendItem(FW::RefPtr<BookDTO> entry);
  void repaintEntry(int index);
  bool addDownloadJob(const FW::RefPtr<BookDTO>& entry);
  // Hands the entry's file to the reader or the audio-book player by its
  // kind, or says the shelf cannot open it.
  void openEntry(const BookDTO& entry);
  void markAudioBookRead(const BookDTO& entry);
  // Adds a download's result that was not written to the row to the
  // queue's messages.
  void addUnrecordedDownload(const BookDTO& entry, SQLiteFailure cause);
  // Adds a finished download whose file could not take its name to the
  // queue's messages.
  void addUnnamedDownload(const BookDTO& entry, std::error_code naming);
  // Once the queue ran empty and its results are written: opens the last
  // book asked to open and shows the queue's messages.
  void finishDownloads();
  bool confirm(const QString& message);
  // Runs a dialog of a command, the view busy meanwhile.
  int runCommandDialog(FramedDialog& dialog);

  CMainDlg* owner_;
  FW::RefPtr<shelf::VantiroShelf> shelf_;
  DialogRunner runDialog_;

  int selectedShelfRow_ = 1;
  bool thumbnailMode_ = false;
  int filter_ = 0;
  int sortRow_ = 1;
  std::u16string searchText_;
  bool bookEditMode_ = false;
  bool shelfEditMode_ = false;
  bool groupView_ = false;
  int lastSelectedItem_ = -1;
  bool adultView_ = false;
  bool busy_ = false;
  // Shown as last read: a read of them failed since.
  bool shelvesUnread_ = false;
  bool booksUnread_ = false;
  // The library became readable while the view was busy.
  bool readAgainWanted_ = false;
  // Books were put on the default shelf, or a shelf's cut delete was
  // finished, since the lists shown were read.
  bool listsChanged_ = false;
  // The shelf whose books the list shows, once one was read.
  std::optional<int32_t> listedShelfId_;
  // The shelf row asked for whose list could not be read: shown once it is.
  std::optional<int> askedShelfRow_;
  // A failed mend of books on no shelf was told (once a run).
  bool mendFailureTold_ = false;
  // A failed finish of a cut shelf's delete was told (once a run).
  bool deleteFinishFailureTold_ = false;
  EntryList items_;
  size_t listCount_ = 0;
  std::unique_ptr<LibraryListLoader> listLoader_;
  std::unique_ptr<LibraryWrites> writes_;
  std::unique_ptr<LibraryRepair> shelfMend_;
  std::unique_ptr<LibraryRepair> deleteFinish_;
  // The toast shows that a change is under way.
  bool changeShown_ = false;
  // Stores a sort choice in the settings once the list it asked for is on
  // screen (or when the view closes first).
  AfterPaint* storeChoices_ = nullptr;
  // Starts reading the rest of a long list once its first screen is drawn,
  // so the worker's query does not hold up that drawing.
  AfterPaint* readRest_ = nullptr;
  FW::RefPtr<BookDTO> groupEntry_;
  FW::RefPtr<BookDTO> pendingOpen_;
  QString errorText_;
  // The download queue ran empty while changes of the library were still
  // under way (its results among them).
  bool downloadsEnded_ = false;

  CShelfListCtrl* shelfList_;
  CBookListCtrl* bookList_;
  CThumnailListCtrl* grid_;
  QLabel* noBooks_;
  QLabel* hint_;
  QLineEdit* searchEdit_;
  ui::StripButton* searchButton_;
  std::array<ui::StripButton*, 7> filterButtons_{};
  ui::StripButton* sortButton_;
  ui::StripButton* editButton_;
  ui::StripButton* editCancelButton_;
  ui::StripButton* thumbButton_;
  ui::StripButton* listButton_;
  CGoListBtn* backButton_;
  ui::StripButton* buyButton_;
  ui::StripButton* checkAll_;
  ui::StripButton* moveButton_;
  ui::StripButton* deleteButton_;
  ui::StripButton* addShelfButton_;
  ui::StripButton* shelfEditButton_;
  ui::StripButton* shelfEditCancelButton_;
  ui::StripButton* adultSwitch_;
  CToast* toast_ = nullptr;
  // A child of the main window, made on first use.
  CBookFileDownDlg* downloadDialog_ = nullptr;
};

}  // namespace lumeno::shelfapp
