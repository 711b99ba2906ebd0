// The library view's commands that change books and shelves: book edit
// mode with check marks, moving and deleting checked books, adding,
// renaming and deleting shelves, adding an EPUB file of the user's, and
// the group's detail page in the store.
#include <QTimer>

#include "library_view.h"
#include "main_dlg.h"
#include "platform/paths.h"
#include "popup_dlg.h"
#include "shelf_list_ctrl.h"
#include "shelf_name_dlg.h"
#include "shelfapp/epub_import.h"
#include "shelfapp/library_rules.h"
#include "thumbnail_list_ctrl.h"
#include "toast.h"
#include "ui/qt_text.h"
#include "ui/strip_button.h"

namespace lumeno::shelfapp {

namespace {

// Command ids of the move menu count up from here: shelf row 1 gets 40000, row 3 gets 40002.
// moveMenuEntries() builds them and onMoveCommand() turns them back into rows, so the two formulas
// must change together.
constexpr int kMoveCommandBase = 40000;
const QString kEmptyShelfName = QStringLiteral("책장 이름을 입력해 주시기 바랍니다.");
const QString kDuplicateShelfName = QStringLiteral("이미 등록된 책장 입니다.");
// A change answered within this time shows nothing of its wait.
constexpr int kChangeShownAfterMs = 300;
// Longer than any change waits (the library's busy time-out): the toast
// goes when the change is answered.
constexpr int kChangeShownForMs = 60000;

// "TITLE, TITLE, TITLE 외 N권" of the checked books.
QString titlesOf(const EntryList& entries) {
  std::vector<std::u16string> titles;
  for (const auto& entry : entries)
    if (entry->isSelected()) titles.push_back(entry->getTitle());
  return QString::fromStdU16String(NamedTitles(titles));
}

}  // namespace

// Hands the change to writes_ and runs done with its answer, followed by whatever had to wait for
// the write: a wanted reading of the lists and the end of the downloads.
void CSub1Dlg::startChange(LibraryWrites::Change change, LibraryWrites::Done done, LibraryWrites::Settle settle) {
  writes_->start(
      std::move(change),
      [this, done = std::move(done)](bool made, SQLiteFailure cause) {
        // Hidden before done() runs, because done() may put a failure text on the same toast and a
        // later hide would take that away. changeShown_ keeps a toast that is not the waiting one
        // from being hidden here.
        if (changeShown_ && toast_) toast_->hide();
        changeShown_ = false;
        done(made, cause);
        if (readAgainWanted_) readAgain();
        // With another change still under way the end of the downloads waits for that one's
        // answer.
        if (downloadsEnded_ && !libraryWriting()) finishDownloads();
      },
      std::move(settle));
  // The timer is not cancelled by an early answer; it asks at 300 ms whether a write is still
  // open. A change answered after 100 ms therefore shows nothing, unless another one is under way
  // by then.
  QTimer::singleShot(kChangeShownAfterMs, this, [this] {
    if (!libraryWriting()) return;
    showToast(QString::fromUtf16(kChangeUnderWay), kChangeShownForMs);
    changeShown_ = true;
  });
}

// The usual form of startChange(): after() runs whether or not the change was made, and the
// failure is told after it. after is called unchecked, so it must not be empty. notDone is built
// by the caller before the write starts.
void CSub1Dlg::changeLibrary(LibraryWrites::Change change, const QString& failed, const QString& notDone,
                             std::function<void()> after) {
  startChange(std::move(change), [this, failed, notDone, after = std::move(after)](bool made, SQLiteFailure cause) {
    after();
    if (!made) tellNotMade(failed, cause, notDone);
  });
}

void CSub1Dlg::tellNotMade(const QString& failed, SQLiteFailure cause, const QString& notDone) {
  showToast(
      QString::fromStdU16String(LibraryWriteFailureText(failed.toStdU16String(), cause, notDone.toStdU16String())),
      CToast::kRefusalDuration);
}

bool CSub1Dlg::confirm(const QString& message) {
  CPopupDlg popup(this);
  popup.setTitle(QStringLiteral("삭제 확인"));
  popup.setMessage(message);
  return runCommandDialog(popup) == 1;
}

int CSub1Dlg::runCommandDialog(FramedDialog& dialog) {
  busy_ = true;
  const int result = runDialog_(dialog);
  busy_ = false;
  // Lists that became readable meanwhile are read once the command is done
  // with the ones it showed (or its change, if it makes one, is answered).
  if (readAgainWanted_) QTimer::singleShot(0, this, [this] { readAgain(); });
  return result;
}

// Leaving the mode drops every check mark, so no book stays checked out of sight until the mode is
// entered again.
void CSub1Dlg::setBookEditMode(bool on) {
  if (busy()) return showBusy();
  if (!on) {
    checkAll_->setChecked(false);
    for (const auto& entry : items_) entry->setSelected(false);
  }
  bookEditMode_ = on;
  updateControls();
  bookList_->setEditMode(on);
  grid_->setEditMode(on);
}

void CSub1Dlg::onCheckAll(bool checked) {
  if (busy()) return showBusy();
  for (const auto& entry : items_) entry->setSelected(checked);
  // List and grid show the same items_, so both are repainted whichever is in front.
  bookList_->viewport()->update();
  grid_->viewport()->update();
}

void CSub1Dlg::onEntryClicked(int index, QPoint inRow) {
  if (index < 0 || index >= static_cast<int>(items_.size())) return;
  if (busy()) return showBusy();
  lastSelectedItem_ = index;
  // In the list a click selects the row, and toggles the mark only in edit mode and inside the
  // check box. In thumbnail mode a toggle needs edit mode and the point (-1, -1); a click with
  // another point only sets lastSelectedItem_.
  if (!thumbnailMode_) {
    bookList_->setSelectedRow(index);
    if (!bookEditMode_ || !CBookListCtrl::kCheckBox.contains(inRow)) return;
  } else if (!bookEditMode_ || inRow != QPoint(-1, -1)) {
    return;
  }
  items_[index]->setSelected(!items_[index]->isSelected());
  repaintEntry(index);
}

std::vector<std::pair<int, QString>> CSub1Dlg::moveMenuEntries() const {
  std::vector<std::pair<int, QString>> entries;
  const auto& rows = shelfList_->rows();
  // Row 0 is left out, so it is never offered as a place to move books to.
  for (size_t i = 1; i < rows.size(); ++i)
    entries.emplace_back(kMoveCommandBase + static_cast<int>(i) - 1, QString::fromStdU16String(rows[i]->getName()));
  return entries;
}

void CSub1Dlg::onMoveCommand(int command) {
  // Checked books may still be arriving ("check all"): the whole list first.
  if (busy() || listLoading()) return showBusy();
  const auto& rows = shelfList_->rows();
  // The reverse of moveMenuEntries(): 40002 gives row 3. The range check then refuses row 0
  // (command 39999) and a row past the end of the present list.
  const int row = command - kMoveCommandBase + 1;
  if (row < 1 || row >= static_cast<int>(rows.size())) return;
  checkAll_->setChecked(false);
  std::vector<int32_t> ids;
  for (const auto& entry : items_)
    if (entry->isSelected()) ids.push_back(entry->getDownloadId());
  if (ids.empty()) return;
  // The change owns its library reference and a copy of the ids, as it runs apart from this call.
  // titlesOf() is evaluated now, while items_ still holds the checked entries that reloadBooks()
  // may replace.
  changeLibrary([library = shelf_->getLibraryRef(), shelfId = rows[row]->getId(),
                 ids] { return library->moveBooksToBookshelf(shelfId, ids); },
                QStringLiteral("책을 옮기지 못하였습니다."), QStringLiteral("옮기지 못한 책: ") + titlesOf(items_),
                [this] {
                  reloadShelves();
                  reloadBooks();
                });
}

void CSub1Dlg::onDeleteBooks() {
  if (busy() || listLoading()) return showBusy();
  // Holds a reference to each checked entry, so they stay alive for the change even when items_ is
  // reloaded.
  DTOList<DownloadDTO> checked;
  for (const auto& entry : items_)
    if (entry->isSelected()) checked.push_back(FW::RefPtr<DownloadDTO>(entry.get()));
  if (checked.empty()) return;
  // One checked book goes without a question; from two on the message gives their number.
  if (checked.size() > 1 &&
      !confirm(QStringLiteral("선택한 책 %1권과 그 파일을 삭제합니다.\n삭제하시겠습니까?").arg(checked.size())))
    return;
  checkAll_->setChecked(false);
  changeLibrary([library = shelf_->getLibraryRef(), checked] { return library->deleteBookList(checked); },
                QStringLiteral("책을 삭제하지 못하였습니다."), QStringLiteral("삭제하지 못한 책: ") + titlesOf(items_),
                [this] {
                  reloadShelves();
                  reloadBooks();
                });
}

void CSub1Dlg::onAddShelf() {
  if (busy()) return showBusy();
  CShelfDlg dialog(window());
  dialog.setCaption(QStringLiteral("책장 추가"));
  dialog.setName(QString());
  if (runCommandDialog(dialog) != 1) return;
  const std::u16string name = dialog.getName().toStdU16String();
  Shelvane& library = *shelf_->getLibrary();
  if (name.empty()) return showToast(kEmptyShelfName, 1000);
  const QString failed = QStringLiteral("'%1' 책장을 추가하지 못하였습니다.").arg(dialog.getName());
  // A name not looked up may be taken already: no shelf is added then.
  forgetSQLiteFailure();
  const bool taken = bool(library.selectBookshelfByName(name));
  const int32_t shelves = library.getBookshelfCount();
  // Asked before taken is used: a failed lookup also yields no shelf and would pass for a free
  // name, and a failed count would give a wrong sort.
  if (lastSQLiteFailure() != SQLiteFailure::None) return tellNotMade(failed, lastSQLiteFailure());
  if (taken) return showToast(kDuplicateShelfName, 1000);
  auto shelf = BookshelfDTO::create();
  shelf->setName(name);
  // Puts the new shelf last: with a count of 4 it gets sort 5.
  shelf->setSort(shelves + 1);
  changeLibrary([library = shelf_->getLibraryRef(), shelf] { return library->insertBookshelf(shelf.get()); }, failed,
                QString(), [this] { reloadShelves(); });
}

void CSub1Dlg::setShelfEditMode(bool on) {
  if (busy()) return showBusy();
  shelfEditMode_ = on;
  shelfList_->setEditMode(on);
  // No row is marked while shelves are edited. selectedShelfRow_ itself is left alone, so leaving
  // the mode marks the former row again.
  shelfList_->setSelectedRow(on ? -1 : selectedShelfRow_);
  updateControls();
}

void CSub1Dlg::onRenameShelf(int row) {
  const auto& rows = shelfList_->rows();
  // Rows 0 and 1 can be neither renamed nor deleted; onDeleteShelf() has the same limit and relies
  // on row 1 staying.
  if (row <= 1 || row >= static_cast<int>(rows.size())) return;
  // A reference of its own keeps the shelf valid even if the list's rows are replaced while the
  // dialog is open.
  const FW::RefPtr<BookshelfDTO> shelf = rows[row];
  CShelfDlg dialog(window());
  dialog.setCaption(QStringLiteral("책장 편집"));
  dialog.setName(QString::fromStdU16String(shelf->getName()));
  if (runCommandDialog(dialog) != 1) return;
  const std::u16string name = dialog.getName().toStdU16String();
  Shelvane& library = *shelf_->getLibrary();
  if (name.empty()) return showToast(kEmptyShelfName, 1000);
  // Must come before the lookup, which would find this very shelf and call its own name a
  // duplicate.
  if (name == shelf->getName()) return;
  const QString oldName = QString::fromStdU16String(shelf->getName());
  const QString failed = QStringLiteral("'%1' 책장의 이름을 바꾸지 못하였습니다.").arg(oldName);
  // A name not looked up may be taken already: the shelf keeps its own then.
  forgetSQLiteFailure();
  const bool taken = bool(library.selectBookshelfByName(name));
  if (lastSQLiteFailure() != SQLiteFailure::None) return tellNotMade(failed, lastSQLiteFailure());
  if (taken) return showToast(kDuplicateShelfName, 1000);
  // The new name goes into a separate object, so the listed shelf keeps the old one if the write
  // fails. Id and sort are carried over to name the same row and keep its place.
  auto renamed = BookshelfDTO::create();
  renamed->setId(shelf->getId());
  renamed->setName(name);
  renamed->setSort(shelf->getSort());
  changeLibrary([library = shelf_->getLibraryRef(), renamed] { return library->updateBookshelf(renamed.get()); },
                failed, QString(), [this] { reloadShelves(); });
}

void CSub1Dlg::onDeleteShelf(int row) {
  const auto& rows = shelfList_->rows();
  if (row <= 1 || row >= static_cast<int>(rows.size())) return;
  const FW::RefPtr<BookshelfDTO> shelf = rows[row];
  Shelvane& library = *shelf_->getLibrary();
  const QString failed =
      QStringLiteral("'%1' 책장을 삭제하지 못하였습니다.").arg(QString::fromStdU16String(shelf->getName()));
  // Every book of the shelf counts here, adult ones included: they go too.
  // A count not read is no empty shelf: nothing goes unasked.
  forgetSQLiteFailure();
  const int32_t books = library.getBookCount(shelf->getId(), true);
  if (lastSQLiteFailure() != SQLiteFailure::None) return tellNotMade(failed, lastSQLiteFailure());
  if (books > 0 && !confirm(QStringLiteral("'%1' 책장의 책 %2권과 그 파일이 함께 삭제됩니다.\n삭제하시겠습니까?")
                                .arg(QString::fromStdU16String(shelf->getName()))
                                .arg(books)))
    return;
  // When the selected shelf is the one deleted, the selection falls back to row 1, which cannot be
  // deleted.
  if (row == selectedShelfRow_) selectedShelfRow_ = 1;
  // The rows after the one deleted move up.
  askedShelfRow_.reset();
  // Written on the worker before the answer is posted, read with it.
  const auto booksWent = std::make_shared<bool>(false);
  // Not changeLibrary(), because what to tell on failure is known only after the write: the books
  // may be gone while the shelf itself could not be deleted.
  startChange(
      [library = shelf_->getLibraryRef(), shelf, booksWent] {
        return library->deleteBookshelf(shelf.get(), booksWent.get());
      },
      [this, failed, booksWent, books](bool made, SQLiteFailure cause) {
        // Read again on failure too, since the shelf's books may have gone all the same.
        reloadShelves();
        refresh();
        if (made) return;
        tellNotMade(failed, cause,
                    *booksWent ? QStringLiteral("책장의 책 %1권과 그 파일은 삭제되었습니다.").arg(books) : QString());
      });
}

// path is only a view, so the book read from it and the file name for the failure text are copied
// before this returns.
void CSub1Dlg::importLocalEpub(std::u16string_view path) {
  const std::optional<LocalEpub> book = readLocalEpub(path);
  if (!book) return;
  changeLibrary(
      [library = shelf_->getLibraryRef(), book = *book] {
        // Only NotWritten counts as a failure; any other outcome is taken as made and shows no
        // message.
        return addLocalEpub(*library, book, shelf::VantiroShelf::defaultBookshelfId) != EpubImport::NotWritten;
      },
      QStringLiteral("'%1' 파일을 서재에 추가하지 못하였습니다.").arg(ui::ToQString(lastPathSegment(path))), QString(),
      [this] {
        // A hidden view is not reset.
        if (isVisible()) resetView();
      });
}

void CSub1Dlg::onDetailPage() {
  // Without a group entry, or with an empty path for it, no page is opened.
  if (!groupEntry_) return;
  const std::u16string path = detailPagePath(*groupEntry_);
  if (!path.empty()) owner_->openWebPage(path);
}

}  // namespace lumeno::shelfapp
