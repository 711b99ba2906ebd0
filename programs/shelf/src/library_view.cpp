// The library view's state, lists and layout; see library_view.h.
#include "library_view.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

#include "after_paint.h"
#include "book_file_down_dlg.h"
#include "framed_dialog.h"
#include "list_buttons.h"
#include "main_dlg.h"
#include "shelf_list_ctrl.h"
#include "shelf_skin.h"
#include "shelfapp/library_rules.h"
#include "thumbnail_list_ctrl.h"
#include "toast.h"
#include "ui/qt_text.h"
#include "ui/strip_button.h"
#include "ui/window_tasks.h"

namespace lumeno::shelfapp {

namespace {

// Keeps the library window's state (shelf, filter, search, sort, open group, edit modes) and turns
// it into lists and visible buttons. A command changes the state, `updateControls` shows the
// fitting buttons, and `reloadBooks` reads the entries into `items_`, which both book controls
// share. Long lists arrive first as one screen, then through `takePage`. A failed read leaves the
// old list standing and sets an unread flag, and `readAgain` repeats it once the library can be
// read.
constexpr int kLeftPaneWidth = 220;
constexpr int kTopBarHeight = 50;
const QString kRecentReadsName = QStringLiteral("최근 읽은 도서");
// How many books the recent reads' shelf holds.
constexpr int32_t kRecentReadCount = 10;

// This thread's reads of the library since forgetSQLiteFailure() got through.
bool readThrough() { return lastSQLiteFailure() == SQLiteFailure::None; }

// Buttons start hidden, because `updateControls` decides which of them show.
ui::StripButton* makeButton(QWidget* parent, int strip, int images, const QString& caption) {
  auto* button = new ui::StripButton(parent, kSkinProgram, strip, images);
  button->setText(caption);
  button->hide();
  return button;
}

}  // namespace

// The members that post back to this window are made first and the widgets next. `resetView` comes
// last because it touches all of them. It selects row 1, the first stored shelf; row 0 is the
// recent reads.
CSub1Dlg::CSub1Dlg(QWidget* parent, CMainDlg* owner, FW::RefPtr<shelf::VantiroShelf> shelf)
    : QWidget(parent),
      owner_(owner),
      shelf_(std::move(shelf)),
      listLoader_(std::make_unique<LibraryListLoader>(shelf_->getLibraryRef(), ui::WindowPoster(this))),
      writes_(std::make_unique<LibraryWrites>(ui::WindowPoster(this))),
      shelfMend_(std::make_unique<LibraryRepair>(
          ui::WindowPoster(this), [this](int32_t moved, SQLiteFailure cause) { onBooksOnNoShelfMended(moved, cause); })),
      deleteFinish_(std::make_unique<LibraryRepair>(
          ui::WindowPoster(this),
          [this](int32_t finished, SQLiteFailure cause) { onBookshelfDeletesFinished(finished, cause); })) {
  runDialog_ = [](FramedDialog& dialog) { return dialog.exec(); };
  thumbnailMode_ = shelf_->getRegistry()->isThumbnailView();
  adultView_ = shelf_->getRegistry()->isAdultView();
  shelfList_ = new CShelfListCtrl(this);
  bookList_ = new CBookListCtrl(this);
  grid_ = new CThumnailListCtrl(this);
  // Armed by `onSortCommand`, so that the new order is painted before the registry is written.
  storeChoices_ = new AfterPaint(this, [this] { shelf_->getRegistry()->storeSortChoices(); });
  readRest_ = new AfterPaint(this, [this] { listLoader_->startRest(); });
  // Names the test driver finds them by.
  setObjectName(QStringLiteral("libraryView"));
  shelfList_->setObjectName(QStringLiteral("shelfList"));
  bookList_->setObjectName(QStringLiteral("bookList"));
  grid_->setObjectName(QStringLiteral("bookGrid"));
  // The controls keep a pointer to `items_` itself. The vector must stay the same object, and its
  // changes are reported through `setItems` or `entriesArrived`.
  bookList_->setItems(&items_, 0, ListPlace::Library);
  grid_->setItems(&items_, 0, ListPlace::Library);
  bookList_->hide();
  grid_->hide();
  noBooks_ = new QLabel(this);
  noBooks_->setObjectName(QStringLiteral("noBooks"));
  noBooks_->setPixmap(ShelfBitmap(358));
  noBooks_->setAlignment(Qt::AlignCenter);
  noBooks_->hide();
  // A list paints on its viewport, not on itself, and an empty list shows only the label. All
  // three are watched so that a paint is seen whichever of them is visible.
  for (QWidget* list :
       {static_cast<QWidget*>(bookList_->viewport()), grid_->viewport(), static_cast<QWidget*>(noBooks_)}) {
    storeChoices_->watch(list);
    readRest_->watch(list);
  }
  hint_ = new QLabel(QStringLiteral("최근에 읽은 도서가 최대 10권까지 자동 보관됩니다."), this);
  hint_->setFont(ShelfFont(12, false));
  hint_->setStyleSheet(QStringLiteral("QLabel { background: white; color: #666666; }"));
  hint_->hide();
  searchEdit_ = new QLineEdit(this);
  searchEdit_->setObjectName(QStringLiteral("searchEdit"));
  searchEdit_->setFont(ShelfFont(13, false));
  searchEdit_->installEventFilter(this);
  searchEdit_->hide();

  searchButton_ = makeButton(this, 270, 3, QStringLiteral("검색"));
  searchButton_->setObjectName(QStringLiteral("searchButton"));
  // The filter's code is the index of its button and its offset in the bitmaps: code 3 uses strip
  // 353.
  for (const FilterRow& row : filterTable())
    filterButtons_[row.code] = makeButton(this, 350 + row.code, 3, ui::ToQString(row.text));
  sortButton_ = makeButton(this, 271, 3, QStringLiteral("정렬"));
  editButton_ = makeButton(this, 272, 3, QStringLiteral("편집"));
  editCancelButton_ = makeButton(this, 273, 3, QStringLiteral("편집취소"));
  thumbButton_ = makeButton(this, 274, 3, QStringLiteral("THUM"));
  listButton_ = makeButton(this, 275, 3, QStringLiteral("리스트"));
  backButton_ = new CGoListBtn(this);
  backButton_->hide();
  buyButton_ = makeButton(this, 276, 3, QStringLiteral("구매하러가기"));
  checkAll_ = makeButton(this, 258, 4, QStringLiteral("전체선택"));
  checkAll_->setCheckable(true);
  moveButton_ = makeButton(this, 277, 3, QStringLiteral("이동"));
  deleteButton_ = makeButton(this, 278, 3, QStringLiteral("삭제"));
  addShelfButton_ = makeButton(this, 279, 3, QStringLiteral("추가"));
  shelfEditButton_ = makeButton(this, 280, 3, QStringLiteral("책장편집"));
  shelfEditCancelButton_ = makeButton(this, 281, 3, QStringLiteral("편집취소"));
  adultSwitch_ = makeButton(this, 282, 2, QStringLiteral("성인"));
  addShelfButton_->show();
  shelfEditButton_->show();
  adultSwitch_->show();

  connect(searchButton_, &QAbstractButton::clicked, this, [this] { onSearch(searchEdit_->text()); });
  // Each filter button opens the same menu; only the one of the chosen filter is visible.
  for (ui::StripButton* button : filterButtons_)
    connect(button, &QAbstractButton::clicked, this, [this] { showMenu(0, QPoint(width() - 227, 50)); });
  connect(sortButton_, &QAbstractButton::clicked, this, [this] {
    if (busy()) return showBusy();
    showMenu(1, QPoint(width() - 170, 50));
  });
  connect(editButton_, &QAbstractButton::clicked, this, [this] { setBookEditMode(true); });
  connect(editCancelButton_, &QAbstractButton::clicked, this, [this] { setBookEditMode(false); });
  connect(thumbButton_, &QAbstractButton::clicked, this, [this] { onViewSwitch(); });
  connect(listButton_, &QAbstractButton::clicked, this, [this] { onViewSwitch(); });
  connect(backButton_, &QAbstractButton::clicked, this, [this] {
    if (busy()) return showBusy();
    leaveGroup();
  });
  connect(buyButton_, &QAbstractButton::clicked, this, [this] { onDetailPage(); });
  connect(checkAll_, &QAbstractButton::clicked, this, [this](bool checked) { onCheckAll(checked); });
  // Unlike sorting, moving also waits until the whole list has been read.
  connect(moveButton_, &QAbstractButton::clicked, this, [this] {
    if (busy() || listLoading()) return showBusy();
    showMenu(2, QPoint(288, 50));
  });
  connect(deleteButton_, &QAbstractButton::clicked, this, [this] { onDeleteBooks(); });
  connect(addShelfButton_, &QAbstractButton::clicked, this, [this] { onAddShelf(); });
  connect(shelfEditButton_, &QAbstractButton::clicked, this, [this] { setShelfEditMode(true); });
  connect(shelfEditCancelButton_, &QAbstractButton::clicked, this, [this] { setShelfEditMode(false); });
  connect(adultSwitch_, &QAbstractButton::clicked, this, [this] { onAdultSwitch(); });
  connect(shelfList_, &RowListArea::rowPressed, this, [this](int row, QPoint inRow) { onShelfRowClicked(row, inRow); });
  connect(bookList_, &RowListArea::rowPressed, this, [this](int row, QPoint inRow) { onEntryClicked(row, inRow); });
  connect(bookList_, &RowListArea::rowDoubleClicked, this, [this](int row, QPoint) { onEntryDoubleClicked(row); });
  // A grid row holds several cards, so the point is first turned into an entry index; a negative
  // index means no card was hit. A check box is passed on as (-1, -1) and the rest of a card as
  // (0, 0).
  connect(grid_, &RowListArea::rowPressed, this, [this](int row, QPoint inRow) {
    const CThumnailListCtrl::Hit hit = grid_->hitTest(row, inRow);
    if (hit.index >= 0)
      onEntryClicked(hit.index, hit.part == CThumnailListCtrl::CardHit::CheckBox ? QPoint(-1, -1) : QPoint());
  });
  connect(grid_, &RowListArea::rowDoubleClicked, this, [this](int row, QPoint inRow) {
    if (busy()) return showBusy();
    const CThumnailListCtrl::Hit hit = grid_->hitTest(row, inRow);
    if (hit.index >= 0) onEntryDoubleClicked(hit.index);
  });
  resetView(1);
}

CSub1Dlg::~CSub1Dlg() {
  // A sort choice still waiting for a paint is written now, or it would be lost with the window.
  storeChoices_->runNow();
  closeDownloads();
}

// Brings back the default filter and sort and leaves the edit modes and the group. A `shelfRow` of
// -1 keeps the selected shelf, as the adult switch needs. The shelves are read before `refresh`,
// because `reloadBooks` has to know which shelf is selected.
void CSub1Dlg::resetView(int shelfRow) {
  if (shelfRow != -1) {
    selectedShelfRow_ = shelfRow;
    askedShelfRow_.reset();
  }
  filter_ = 0;
  sortRow_ = kDefaultSortIndex;
  bookEditMode_ = false;
  shelfEditMode_ = false;
  groupView_ = false;
  groupEntry_ = {};
  reloadShelves();
  refresh();
}

// A successful read gives at least the recent reads' row, so no rows means that the shelves were
// never read.
bool CSub1Dlg::shelvesKnown() const { return !shelfList_->rows().empty(); }

// Returns 0 both for the recent reads and for a row out of range. Ask `shelvesKnown` first where
// the difference matters.
int32_t CSub1Dlg::selectedShelfId() const {
  const auto& rows = shelfList_->rows();
  return selectedShelfRow_ >= 0 && selectedShelfRow_ < static_cast<int>(rows.size()) ? rows[selectedShelfRow_]->getId()
                                                                                     : 0;
}

// Also drops the search. `readShelves` alone keeps it, which is what `readAgain` needs.
void CSub1Dlg::reloadShelves() {
  searchText_.clear();
  readShelves();
}

// Reads the shelves and their counts into a local list and hands it to the control only when every
// read got through. After a failure the old rows therefore stay whole.
void CSub1Dlg::readShelves() {
  busy_ = true;
  Shelvane& library = *shelf_->getLibrary();
  std::vector<FW::RefPtr<BookshelfDTO>> rows;
  auto recent = BookshelfDTO::create();
  recent->setName(kRecentReadsName.toStdU16String());
  // Not found by a start that could not read the shelves.  Whether the
  // shelves show is the reads' below to say: a default shelf that cannot be
  // made (a read-only folder) keeps none from showing.
  shelf_->ensureDefaultBookshelf();
  // Forgets what `ensureDefaultBookshelf` may have left behind, so that only the reads below
  // decide whether this failed.
  forgetSQLiteFailure();
  recent->setBookCount(library.getRecentReadCount(kRecentReadCount, adultView_));
  rows.push_back(recent);
  const int32_t count = library.getBookshelfCount();
  const DTOListPtr<BookshelfDTO> stored = readThrough() ? library.selectBookshelfList(0, std::max(count, 0)) : nullptr;
  if (stored) {
    for (const auto& row : *stored) {
      // A count that failed ends the loop; `readFailed` below then throws the partial list away.
      if (!readThrough()) break;
      row->setBookCount(library.getBookCount(row->getId(), adultView_));
      rows.push_back(row);
    }
  }
  busy_ = false;
  if (readFailed(shelvesUnread_)) return;
  shelvesUnread_ = false;
  // Books a merge, an import or a move left on no shelf (shelf 0, or one
  // that is gone) go to the default shelf now that the shelves are known.
  if (const int32_t defaultShelf = shelf::VantiroShelf::defaultBookshelfId; defaultShelf != 0)
    shelfMend_->start([library = shelf_->getLibraryRef(), defaultShelf] {
      return library->putBooksOnNoShelfOn(defaultShelf);
    });
  // A shelf's delete a kill cut is finished, as the person asked.
  deleteFinish_->start([library = shelf_->getLibraryRef()] { return library->finishInterruptedBookshelfDeletes(); });
  // With three rows left, a selection of row 3 no longer exists and falls back to row 1, the first
  // stored shelf.
  if (selectedShelfRow_ >= static_cast<int>(rows.size())) selectedShelfRow_ = 1;
  shelfList_->setEditMode(shelfEditMode_);
  shelfList_->setRows(std::move(rows));
  // In shelf edit mode no row is highlighted, though `selectedShelfRow_` still holds the shelf
  // whose books are listed.
  shelfList_->setSelectedRow(shelfEditMode_ ? -1 : selectedShelfRow_);
}

// Updates only the numbers beside the shelves, without rebuilding the rows.
void CSub1Dlg::refreshShelfCounts() {
  Shelvane& library = *shelf_->getLibrary();
  const auto& rows = shelfList_->rows();
  std::vector<int32_t> counts;
  forgetSQLiteFailure();
  // Counts are gathered first and set only when all are there. A failure stops the loop with fewer
  // counts than rows, and the return below keeps that short list from being used.
  for (size_t i = 0; i < rows.size() && readThrough(); ++i)
    counts.push_back(rows[i]->getId() == 0 ? library.getRecentReadCount(kRecentReadCount, adultView_)
                                           : library.getBookCount(rows[i]->getId(), adultView_));
  if (readFailed(shelvesUnread_)) return;
  for (size_t i = 0; i < rows.size(); ++i) rows[i]->setBookCount(counts[i]);
  shelfList_->viewport()->update();
}

// Takes over reading progress without reloading the list: it compares the most recently read
// records with the listed entries and repaints those that differ. Counts are refreshed only when
// something changed, and the list is reloaded only if it shows the recent reads, whose order and
// members may be different now.
void CSub1Dlg::refreshReadingState() {
  if (busy()) return;
  Shelvane& library = *shelf_->getLibrary();
  forgetSQLiteFailure();
  const DTOListPtr<DownloadDTO> recent = library.selectRecentReadList(kRecentReadCount, true);
  if (readFailed(shelvesUnread_)) {
    // The counts and the entries' reading state are read again in full.
    booksUnread_ = true;
    return;
  }
  if (!recent) return;
  const bool showsRecent = !groupView_ && selectedShelfId() == 0 && searchText_.empty();
  bool changed = false;
  // Copies `read`'s state into the listed entries of its download row;
  // whether one is listed.
  const auto takeInto = [&](const DownloadDTO& read) {
    bool listed = false;
    // Goes through the whole list even after a match, so that every entry with this download id is
    // updated.
    for (size_t i = 0; i < items_.size(); ++i) {
      BookDTO& item = *items_[i];
      if (item.getDownloadId() != read.getDownloadId()) continue;
      listed = true;
      if (item.getLastReadTime() == read.getLastReadTime() && item.getReadProgress() == read.getReadProgress())
        continue;
      item.setLastReadTime(read.getLastReadTime());
      item.setReadProgress(read.getReadProgress());
      repaintEntry(static_cast<int>(i));
      changed = true;
    }
    return listed;
  };
  for (const auto& read : *recent) {
    if (takeInto(*read)) continue;
    // A volume or an episode is listed through its group's entry.
    if (read->getItemClass() != DownloadDTO::kSingleItem && !groupView_)
      if (const auto head = library.selectGroupHead(*read)) takeInto(*head);
    // The recent reads' shelf gains the book just read.
    if (showsRecent && read->getKind() != DownloadDTO::kDownload) changed = true;
  }
  // A book read without a row of its own here (an episode inside its
  // serial's row, a book of another shelf) still changes the recent count.
  for (const auto& row : shelfList_->rows())
    if (row->getId() == 0 && row->getBookCount() != library.getRecentReadCount(kRecentReadCount, adultView_))
      changed = true;
  // Checked a second time because the group heads and the recent count were read after the first
  // check.
  if (readFailed(shelvesUnread_)) {
    booksUnread_ = true;
    return;
  }
  if (!changed) return;
  refreshShelfCounts();
  if (showsRecent) reloadBooks();
}

// Reads the list the current state asks for: a group's members, the recent reads, or a shelf or
// search in pages. The result is built in `entries` and replaces `items_` only when all reads
// succeeded, so a failure leaves the shown list intact.
void CSub1Dlg::reloadBooks() {
  // No shelf is highlighted while none could be read: which list to show
  // is known once they are.
  if (!shelvesKnown()) {
    booksUnread_ = true;
    return;
  }
  busy_ = true;
  bookList_->setEditMode(bookEditMode_);
  grid_->setEditMode(bookEditMode_);
  Shelvane& library = *shelf_->getLibrary();
  const SortOption& sort = sortRow(sortRow_);
  const SortDirection& direction = sortDirectionFor(sortRow_, groupView_);
  EntryList entries;
  // A null list adds nothing; whether it was empty or failed is told by `readFailed` later.
  const auto take = [&entries](const auto& list) {
    if (!list) return;
    for (const auto& entry : *list) entries.push_back(FW::RefPtr<BookDTO>(entry.get()));
  };
  forgetSQLiteFailure();
  // A long list read in pages; the loader drops the list before it only
  // once this one's first screen is read.
  bool paged = false;
  if (groupView_ && groupEntry_) {
    const int32_t itemClass = groupEntry_->getItemClass();
    if (itemClass == DownloadDTO::kSerialGroup)
      take(library.selectSerialList(groupEntry_->getSerialNum(), sort, direction));
    else if (itemClass == DownloadDTO::kSeriesGroup)
      take(library.selectSeriesList(groupEntry_->getSeriesNum(), sort, direction));
    else
      take(library.selectSeriesListByBookNum(groupEntry_->getBookNum(), sort, direction));
  } else if (selectedShelfId() == 0 && searchText_.empty()) {
    // Recent reads are shelf records of every kind; the list shows the book-like ones.
    const int32_t count = library.getRecentReadCount(kRecentReadCount, adultView_);
    // The count is a read of its own, so the list is asked for only if that one got through.
    if (const auto recent = readThrough() ? library.selectRecentReadList(count, adultView_) : nullptr) {
      for (const auto& record : *recent)
        if (record->getKind() != DownloadDTO::kDownload)
          entries.push_back(FW::RefPtr<BookDTO>(static_cast<BookDTO*>(record.get())));
    }
  } else {
    // A shelf or a search can hold tens of thousands of books: the first
    // screen now, the rest as its pages arrive.
    LibraryListQuery query;
    query.shelfId = selectedShelfId();
    query.filter = filter_;
    query.adultAllowed = adultView_;
    query.searchText = searchText_;
    query.sort = sort;
    query.direction = direction;
    // `start` gives back the first screen at once. Later pages come through `takePage`, and a
    // failure on the way goes to `leftUnread`, just as a failed first read does.
    const std::optional<DTOList<BookDTO>> first = listLoader_->start(
        query, firstScreenSize(),
        [this](size_t from, DTOList<BookDTO> page, size_t count, bool) { takePage(from, std::move(page), count); },
        [this](SQLiteFailure cause) { leftUnread(booksUnread_, cause); });
    if (first) take(&*first);
    paged = true;
  }
  busy_ = false;
  // A shelf just clicked may be highlighted over the old list; `keepListedShelf` puts the
  // highlight back on the shelf whose books still show.
  if (readFailed(booksUnread_)) return keepListedShelf();
  booksUnread_ = false;
  // Set only after a good read, so it names the shelf that `items_` really comes from.
  listedShelfId_ = selectedShelfId();
  // A group or the recent reads replace a list whose pages may still be arriving, and those pages
  // must not be added to the new one. It waits until here so that a failed read does not cut the
  // old list short.
  if (!paged) listLoader_->cancel();
  lastSelectedItem_ = -1;
  items_.clear();
  for (auto& entry : entries) appendItem(std::move(entry));
  listCount_ = items_.size();
  // The remaining pages are started after the first screen has been painted, not before.
  if (listLoader_->loading()) readRest_->arm();
  fillBookControls();
}

// Reports on all reads since the last `forgetSQLiteFailure`, so call that before the first of
// them. On failure it marks `unread` and arranges the retry; the caller only has to return.
bool CSub1Dlg::readFailed(bool& unread) {
  const SQLiteFailure cause = lastSQLiteFailure();
  if (cause == SQLiteFailure::None) return false;
  leftUnread(unread, cause);
  return true;
}

void CSub1Dlg::leftUnread(bool& unread, SQLiteFailure cause) {
  // Tested before the flag is set: the first failure shows a message, and further ones stay silent
  // until both flags are clear again.
  if (!shelvesUnread_ && !booksUnread_)
    showToast(QString::fromStdU16String(LibraryReadFailureText(cause)), CToast::kRefusalDuration);
  unread = true;
  listLoader_->whenReadable([this] { readAgain(); });
}

// With shelf 7 listed at row 2 and row 4 clicked, a failed read sets `askedShelfRow_` to 4 and the
// selection back to 2. `readAgain` later returns to 4. If the listed shelf has no row any more,
// the selection stays as it is.
void CSub1Dlg::keepListedShelf() {
  if (!listedShelfId_ || *listedShelfId_ == selectedShelfId()) return;
  const auto& rows = shelfList_->rows();
  for (size_t row = 0; row < rows.size(); ++row) {
    if (rows[row]->getId() != *listedShelfId_) continue;
    askedShelfRow_ = selectedShelfRow_;
    selectedShelfRow_ = static_cast<int>(row);
    if (!shelfEditMode_) shelfList_->setSelectedRow(selectedShelfRow_);
    updateControls();
    return;
  }
}

// Runs when the library can be read again or a repair has changed it. With nothing unread or
// changed it does nothing, so a surplus call is harmless.
void CSub1Dlg::readAgain() {
  readAgainWanted_ = false;
  if (!shelvesUnread_ && !booksUnread_ && !listsChanged_) return;
  // A change's answer, or the end of a command's dialog, reads again then.
  if (busy()) {
    readAgainWanted_ = true;
    return;
  }
  // The shelf the person asked for before the failure is tried again.
  if (askedShelfRow_) selectedShelfRow_ = *askedShelfRow_;
  askedShelfRow_.reset();
  // Everything the view shows, whichever read failed: the shelves read
  // again may highlight another shelf than the list shown was read for
  // (none could be highlighted while they were unread).
  readShelves();
  // The failed read has already asked for another retry, and the books need a known shelf.
  if (shelvesUnread_) return;
  updateControls();
  reloadBooks();
  // Stays set when the books could not be read, so the change is not forgotten.
  if (!booksUnread_) listsChanged_ = false;
}

// Books that were moved change lists and counts, so both are read again. Any other answer is shown
// as a failure, once in the view's life, since each `readShelves` starts this repair again.
void CSub1Dlg::onBooksOnNoShelfMended(int32_t moved, SQLiteFailure cause) {
  if (moved > 0) {
    listsChanged_ = true;
    return readAgain();
  }
  if (mendFailureTold_) return;
  mendFailureTold_ = true;
  showToast(QString::fromStdU16String(
                LibraryWriteFailureText(u"책장에 놓이지 않은 책을 기본책장으로 옮기지 못하였습니다.", cause)),
            CToast::kRefusalDuration);
}

// Works like the answer above, with its own flag, so each of the two repairs can report one
// failure.
void CSub1Dlg::onBookshelfDeletesFinished(int32_t finished, SQLiteFailure cause) {
  if (finished > 0) {
    listsChanged_ = true;
    return readAgain();
  }
  if (deleteFinishFailureTold_) return;
  deleteFinishFailureTold_ = true;
  showToast(QString::fromStdU16String(LibraryWriteFailureText(u"삭제하던 책장을 마저 삭제하지 못하였습니다.", cause)),
            CToast::kRefusalDuration);
}

// Entries are read anew from the library; a book still on the download
// strip keeps its queued badge.
void CSub1Dlg::appendItem(FW::RefPtr<BookDTO> entry) {
  if (downloadDialog_ && downloadDialog_->isWaiting(entry->getDownloadId())) entry->setDownloadState(1);
  items_.push_back(std::move(entry));
}

// The 2 extra rows cover the ones cut off at the top and bottom. A view 969 high leaves 918 for
// the list, which is 4 whole rows of 209, so 6 entries are read. Before layout 1200 is assumed,
// which gives 7. The grid multiplies its rows by its columns.
size_t CSub1Dlg::firstScreenSize() const {
  // Before the view is laid out, a tall screen's worth.
  const int areaHeight = height() > kTopBarHeight + 1 ? height() - kTopBarHeight - 1 : 1200;
  if (!thumbnailMode_) return size_t(areaHeight / CBookListCtrl::kRowHeight + 2);
  const int columns = std::max(grid_->getColumnCount(), gridColumnCount(width() - kLeftPaneWidth - 1));
  return size_t((areaHeight / CThumnailListCtrl::kRowHeight + 2) * columns);
}

// Adds a page to `items_` and takes `count` as the list's new length. Pages must come in order,
// with `from` no greater than the number of entries held, because entries are appended and their
// index is their place.
void CSub1Dlg::takePage(size_t from, DTOList<BookDTO> page, size_t count) {
  // Entries from `from` on are given again when the library changed under
  // the first screen.
  if (from < items_.size()) items_.resize(from);
  // "Check all" in edit mode covers the books still arriving.
  const bool checked = bookEditMode_ && checkAll_->isChecked();
  for (const auto& entry : page) {
    if (checked) entry->setSelected(true);
    appendItem(entry);
  }
  const bool wasEmpty = listCount_ == 0;
  listCount_ = count;
  // Only a change between empty and not empty swaps the list and the "no books" picture. Otherwise
  // the controls are just told what arrived.
  if (wasEmpty != (count == 0)) return fillBookControls();
  bookList_->entriesArrived(from, count);
  grid_->entriesArrived(from, count);
}

// Both controls get the same list, but only the one of the current mode is shown, and neither when
// the list is empty.
void CSub1Dlg::fillBookControls() {
  RowListArea* shown = thumbnailMode_ ? static_cast<RowListArea*>(grid_) : bookList_;
  RowListArea* hidden = thumbnailMode_ ? static_cast<RowListArea*>(bookList_) : grid_;
  hidden->hide();
  const ListPlace place = groupView_ ? ListPlace::OneGroup : ListPlace::Library;
  // The length given is `listCount_`, which can exceed `items_` while pages are on their way; the
  // rows without an entry are drawn empty.
  bookList_->setItems(&items_, listCount_, place);
  grid_->setItems(&items_, listCount_, place);
  shown->setVisible(listCount_ > 0);
  noBooks_->setVisible(listCount_ == 0);
}

// For changes that affect the buttons as well as the books. A change of sort order needs only
// `reloadBooks`.
void CSub1Dlg::refresh() {
  updateControls();
  reloadBooks();
}

// `groupEntry_` must be set before the call: it decides the sort row here and which members
// `reloadBooks` reads. Groups have their own stored sort, apart from that of the shelves.
void CSub1Dlg::enterGroup() {
  groupView_ = true;
  const bool serial = groupEntry_ && groupEntry_->getItemClass() == DownloadDTO::kSerialGroup;
  sortRow_ = groupSortRow(shelf_->getRegistry()->getSerialSort().getIndex(), serial);
  refresh();
}

// Goes back to the stored shelf sort, since `sortRow_` held the group's. A click on a shelf also
// ends here, so the list is read again even when no group was open.
void CSub1Dlg::leaveGroup() {
  groupView_ = false;
  groupEntry_ = {};
  sortRow_ = shelf_->getRegistry()->getListSort().getIndex();
  refresh();
}

void CSub1Dlg::onFilterCommand(int command) {
  if (busy()) return showBusy();
  for (const FilterRow& row : filterTable()) {
    if (row.command != command) continue;
    filter_ = row.code;
    // The buttons change too, because each filter has its own.
    refresh();
  }
}

std::vector<int> CSub1Dlg::sortMenuCommands() const {
  std::vector<int> commands;
  for (const SortCommandRow& row : sortCommandTable())
    if (groupView_ ? row.inGroupView : row.inNormalView) commands.push_back(row.command);
  return commands;
}

void CSub1Dlg::onSortCommand(int command) {
  if (busy()) return showBusy();
  const bool serial = groupEntry_ && groupEntry_->getItemClass() == DownloadDTO::kSerialGroup;
  const std::optional<int32_t> row = sortRowForCommand(command, groupView_, serial);
  // A command that has no sort row in this view changes nothing.
  if (!row) return;
  sortRow_ = *row;
  if (groupView_)
    shelf_->getRegistry()->setSerialSort(sortRow(sortRow_), VantiroRegistry::Store::Later);
  else
    shelf_->getRegistry()->setListSort(sortRow(sortRow_), VantiroRegistry::Store::Later);
  storeChoices_->arm();
  reloadBooks();
}

// An empty text shows a message and leaves an earlier search in force. A search lasts until a
// shelf is clicked or the shelves are reloaded.
void CSub1Dlg::onSearch(const QString& text) {
  if (busy()) return showBusy();
  if (text.isEmpty()) return showToast(QStringLiteral("검색어를 입력해 주세요."), 1000);
  searchText_ = text.toStdU16String();
  reloadBooks();
}

void CSub1Dlg::onShelfRowClicked(int row, QPoint inRow) {
  if (row < 0) return;
  if (busy()) {
    // The control is told the selected row again, so the highlight does not stay on a shelf that
    // was not opened.
    shelfList_->setSelectedRow(selectedShelfRow_);
    return showBusy();
  }
  if (shelfEditMode_) {
    // The recent reads (row 0) and the first stored shelf (row 1) can be neither renamed nor
    // deleted.
    if (row <= 1 || shelfList_->isSpecialRow(row)) return;
    switch (shelfList_->editHit(inRow)) {
      case CShelfListCtrl::EditHit::Rename:
        return onRenameShelf(row);
      case CShelfListCtrl::EditHit::Delete:
        return onDeleteShelf(row);
      case CShelfListCtrl::EditHit::None:
        return shelfList_->setSelectedRow(-1);
    }
    return;
  }
  // The recent reads have no book editing, so they cannot be entered while it is on. Other shelves
  // can, and the edit mode stays on.
  if (bookEditMode_ && row == 0) {
    shelfList_->setSelectedRow(selectedShelfRow_);
    return showToast(QStringLiteral("최근 읽은 도서탭은 수정할수 없습니다."), 1000);
  }
  selectedShelfRow_ = row;
  // A new choice overrides a shelf still waiting for a retry.
  askedShelfRow_.reset();
  shelfList_->setSelectedRow(row);
  searchText_.clear();
  refreshShelfCounts();
  // Besides closing a group this reloads the buttons and books. The filter is kept from shelf to
  // shelf.
  leaveGroup();
}

void CSub1Dlg::onViewSwitch() {
  if (busy()) return showBusy();
  thumbnailMode_ = !thumbnailMode_;
  shelf_->getRegistry()->setThumbnailView(thumbnailMode_);
  updateControls();
  // Read again because the size of the first screen depends on the mode; the reload also swaps the
  // visible control.
  reloadBooks();
}

void CSub1Dlg::onAdultSwitch() {
  if (busy()) return showBusy();
  adultView_ = !adultView_;
  shelf_->getRegistry()->setAdultView(adultView_);
  // The switch changes the shelf counts as well as the books, so everything is read again while
  // the selected shelf is kept.
  resetView(-1);
}

void CSub1Dlg::showToast(const QString& text, int milliseconds) {
  CToast::showNotice(toast_, this, text, milliseconds);
}

void CSub1Dlg::showBusy() {
  // Repeated clicks do not restart a message that is still showing.
  if (toast_ && toast_->isVisible()) return;
  showToast(libraryWriting() ? QString::fromUtf16(kChangeUnderWay)
                             : QStringLiteral("목록 조회중입니다.\n잠시만 기다려 주세요."),
            1000);
}

// Kind 0 is the filter menu, 1 the sort menu and any other the move menu. `at` is in view
// coordinates.
void CSub1Dlg::showMenu(int kind, QPoint at) {
  QMenu menu(this);
  menu.setFont(ShelfFont(13, false));
  if (kind == 0) {
    for (const FilterRow& row : filterTable()) {
      QAction* action = menu.addAction(ui::ToQString(row.text));
      action->setCheckable(true);
      action->setChecked(row.code == filter_);
      action->setData(row.command);
    }
  } else if (kind == 1) {
    for (const int command : sortMenuCommands()) {
      const auto& rows = sortCommandTable();
      // The commands come from this same table, so the search always finds a row and the result
      // can be used without a test.
      const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.command == command; });
      QAction* action = menu.addAction(ui::ToQString(row->text));
      action->setCheckable(true);
      action->setChecked(sortCommandIsChosen(command, sortRow_));
      action->setData(command);
    }
  } else {
    for (const auto& [command, name] : moveMenuEntries()) menu.addAction(name)->setData(command);
  }
  // The menu runs its own event loop, so the view's state may change while it is open. The filter
  // and sort handlers therefore check `busy` again. Closing it without a choice gives null.
  QAction* chosen = menu.exec(mapToGlobal(at));
  if (!chosen) return;
  const int command = chosen->data().toInt();
  if (kind == 0)
    onFilterCommand(command);
  else if (kind == 1)
    onSortCommand(command);
  else
    onMoveCommand(command);
}

bool CSub1Dlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == searchEdit_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Enter in an empty box is left to the normal handling, so it shows no message as the search
    // button would.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !searchEdit_->text().isEmpty()) {
      onSearch(searchEdit_->text());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Lists the captions of the visible controls from the fixed order below. `isVisibleTo` asks about
// the control within this view, so the answer also holds while the view itself is hidden.
QStringList CSub1Dlg::shownTopBarControls() const {
  QStringList shown;
  for (QWidget* control : std::initializer_list<QWidget*>{
           hint_, searchEdit_, searchButton_, filterButtons_[filter_], sortButton_, editButton_, thumbButton_,
           listButton_, backButton_, buyButton_, checkAll_, deleteButton_, editCancelButton_, moveButton_}) {
    if (control->isVisibleTo(this))
      shown << (control == hint_         ? QStringLiteral("hint")
                : control == searchEdit_ ? QStringLiteral("search box")
                : control == backButton_ ? QStringLiteral("이전")
                                         : static_cast<QAbstractButton*>(control)->text());
  }
  return shown;
}

// The one place that decides which buttons show, from the shelf, group, search and edit state. The
// recent reads show only the hint and the view switch; a group shows back, store, sort and edit; a
// shelf or search adds the search box and filter. Call it after changing any of these.
void CSub1Dlg::updateControls() {
  // A search turns this off, as its results are no longer the recent reads.
  const bool recent = shelvesKnown() && selectedShelfId() == 0 && !groupView_ && searchText_.empty();
  const bool edit = bookEditMode_;
  const bool shelfRow = shelvesKnown() && !recent && !groupView_;
  hint_->setVisible(recent && !edit);
  searchEdit_->setVisible(shelfRow && !edit);
  searchButton_->setVisible(shelfRow && !edit);
  // Only the button of the current filter shows, although all seven stand in the same place.
  for (int code = 0; code < 7; ++code) filterButtons_[code]->setVisible(code == filter_ && shelfRow && !edit);
  sortButton_->setVisible(shelvesKnown() && !recent && !edit);
  editButton_->setVisible(shelvesKnown() && !recent && !edit);
  thumbButton_->setVisible(!edit && !thumbnailMode_);
  listButton_->setVisible(!edit && thumbnailMode_);
  backButton_->setVisible(groupView_ && !edit);
  buyButton_->setVisible(groupView_ && !edit);
  checkAll_->setVisible(edit);
  deleteButton_->setVisible(edit);
  editCancelButton_->setVisible(edit);
  moveButton_->setVisible(edit && !groupView_);
  // The title is set before `layoutControls`, which measures it for the button's width.
  if (groupView_ && groupEntry_) backButton_->setText(QString::fromStdU16String(groupEntry_->getTitle()));
  adultSwitch_->pinImage(adultView_ ? 1 : 0);
  shelfEditButton_->setVisible(!shelfEditMode_);
  shelfEditCancelButton_->setVisible(shelfEditMode_);
  layoutControls();
}

void CSub1Dlg::layoutControls() {
  const int w = width();
  const int h = height();
  if (w <= 0 || h <= 0) return;
  // The lowest 50 pixels of the left pane belong to the shelf buttons.
  shelfList_->setGeometry(0, 0, kLeftPaneWidth, h - 50);
  addShelfButton_->setGeometry(19, h - 39, 50, 30);
  shelfEditButton_->setGeometry(79, h - 39, 50, 30);
  shelfEditCancelButton_->setGeometry(79, h - 39, 50, 30);
  adultSwitch_->setGeometry(134, h - 43, 68, 38);
  // Starts one pixel past the separators that `paintEvent` draws at x 220 and y 50. The size is
  // kept at 1 or more for very small windows.
  const QRect bookArea(kLeftPaneWidth + 1, kTopBarHeight + 1, std::max(1, w - kLeftPaneWidth - 1),
                       std::max(1, h - kTopBarHeight - 1));
  bookList_->setGeometry(bookArea);
  grid_->setGeometry(bookArea);
  noBooks_->setGeometry(bookArea);
  searchEdit_->setGeometry(251, 10, 184, 30);
  searchButton_->setGeometry(435, 10, 42, 30);
  // Its white ground as wide as its words: a wider one shows as an empty box.
  hint_->setGeometry(QRect(QPoint(236, 18), hint_->sizeHint()));
  buyButton_->setGeometry(w - 276, 10, 105, 30);
  // The right-hand buttons stand from the right edge leftwards.
  int right = w - 15;
  const auto place = [&](QWidget* button, int buttonWidth) {
    button->setGeometry(right - buttonWidth, 10, buttonWidth, 30);
    right -= buttonWidth + 7;
  };
  if (bookEditMode_)
    place(editCancelButton_, 65);
  else
    place(editButton_, 50);
  place(sortButton_, 50);
  for (ui::StripButton* button : filterButtons_) button->setGeometry(right - 85, 10, 85, 30);
  // The filter's place is kept only where the filter shows (not in a group,
  // whose store button stands there).
  if (!groupView_) right -= 85 + 7;
  // Both switches share one place, as only one is visible at a time.
  thumbButton_->setGeometry(right - 35, 10, 35, 30);
  listButton_->setGeometry(right - 35, 10, 35, 30);
  if (bookEditMode_) editCancelButton_->setGeometry(w - 15 - 65, 10, 65, 30);
  checkAll_->setGeometry(263, 16, 18, 18);
  moveButton_->setGeometry(288, 10, 50, 30);
  // The move button is hidden in a group, so delete takes its place at 288.
  deleteButton_->setGeometry(groupView_ ? 288 : 345, 10, 50, 30);
  const int titleWidth = QFontMetrics(ShelfFont(13, true)).horizontalAdvance(backButton_->text()) + 15;
  // The title is cut so that it ends 4 pixels before the store button: at a width of 1000 it gets
  // at most 469. In narrow windows the limit turns negative and is raised to 0.
  backButton_->setGeometry(251, 18, std::max(0, std::min(titleWidth, w - 276 - 4 - 251)), 13);
}

void CSub1Dlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutControls();
}

// Draws only the ground and the three separators. `layoutControls` leaves these lines free, so
// positions must be changed in both places.
void CSub1Dlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int w = width();
  const int h = height();
  painter.fillRect(rect(), QColor(250, 250, 250));
  painter.fillRect(QRect(kLeftPaneWidth, 0, 1, h), QColor(181, 181, 180));
  painter.fillRect(QRect(0, h - 50, kLeftPaneWidth, 1), QColor(185, 185, 185));
  painter.fillRect(QRect(kLeftPaneWidth + 1, kTopBarHeight, w - kLeftPaneWidth - 1, 1), QColor(180, 180, 180));
}

}  // namespace lumeno::shelfapp
