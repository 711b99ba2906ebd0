// The library view over a library of 200 books merged through the shelf
// services from the store simulator: filters, sorts, the adult switch and
// search; group views; list and grid at widths from 100 to 2,000 pixels;
// shelves added, renamed, moved between and deleted with confirmation; and
// double-clicks that queue a download, open the reader or the audio-book
// player (stand-ins that record their arguments) and remove an expired
// rental.  Screenshots go to build/screens/shelf.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <cerrno>
#include <fstream>
#include <functional>
#include <map>

#include "book_file_down_dlg.h"
#include "bookpackage/book_package.h"
#include "db/bookshelf_delete_record.h"
#include "db/library_files.h"
#include "db/sqlite.h"
#include "db/vantiro_registry.h"
#include "library_fixture.h"
#include "library_view.h"
#include "main_dlg.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "popup_dlg.h"
#include "shelf/book_file_download.h"
#include "shelf/book_shelf.h"
#include "shelf/library_merge.h"
#include "shelf/order_list.h"
#include "shelf/store_login.h"
#include "shelf_fixture.h"
#include "shelf_list_ctrl.h"
#include "shelf_name_dlg.h"
#include "shelfapp/library_rules.h"
#include "shelfapp/text_fitting.h"
#include "testing/held_sqlite_file.h"
#include "testing/refused_renames.h"
#include "testing/scratch.h"
#include "thumbnail_list_ctrl.h"
#include "toast.h"
#include "ui/strip_button.h"

namespace lumeno::shelfapp {
namespace {

constexpr int kLibraryBooks = 200;

std::vector<int32_t> bookIds(const auto& books) {
  std::vector<int32_t> ids;
  for (const auto& book : books) ids.push_back(book->getBookId());
  return ids;
}

// A stand-in program that writes its arguments, one a line, beside itself,
// and adds its first argument to the list of its starts.
void writeStandIn(const std::filesystem::path& folder, const std::string& name) {
  const auto path = folder / name;
  std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$(dirname \"$0\")/" << name
                      << ".tmp\"\nmv \"$(dirname \"$0\")/" << name << ".tmp\" \"$(dirname \"$0\")/" << name
                      << ".args\"\necho \"$1\" >> \"$(dirname \"$0\")/" << name << ".starts\"\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

class LibraryViewTest : public ::testing::Test {
 protected:
  LibraryViewTest()
      : library_(testing::makeLibraryFixture(fixtures_.path() / "store", kLibraryBooks)),
        surroundings_(fixtures_.path() / "store") {
    surroundings_.markMigrated();
    writeStandIn(install_.path(), "Lumeno");
    writeStandIn(install_.path(), "Sonaro");
    writeRegistryValue(RegistryRoot::LocalMachine, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lumeno",
                       u"InstallLocation", RegistryValue::string(fromNativePath(install_.path())));
    window_ = std::make_unique<CMainDlg>();
    window_->onInitDialog(false, false);
    window_->setMinimumSize(0, 0);
    window_->resize(1022, 753);
    window_->show();
    auto user = shelf::requestLogin(u"reader", u"reader-pass");
    EXPECT_TRUE(user);
    shelf::BookShelf merge(window_->getShelf()->getLibraryRef(), shelf::fetchSeriesBookList);
    EXPECT_TRUE(shelf::mergeMemberLibrary(merge, *user, u"all", shelf::VantiroShelf::defaultBookshelfId));
    view().resetView(1);
    view().setDialogRunner([this](FramedDialog& dialog) { return answerDialog(dialog); });
  }

  // The view, once the pages of its shown list have all arrived and the
  // change of the library it made is answered.
  CSub1Dlg& view() {
    CSub1Dlg& shown = *window_->libraryView();
    EXPECT_TRUE(testing::waitUntil([&] { return !shown.listLoading() && !shown.libraryWriting(); }));
    return shown;
  }
  Shelvane& library() { return *window_->getShelf()->getLibrary(); }
  // A shelf "둘째 책장" holding the first three books listed; its id.
  int32_t addSecondShelfOfThreeBooks() {
    auto second = BookshelfDTO::create();
    second->setName(u"둘째 책장");
    second->setSort(100);
    EXPECT_TRUE(library().insertBookshelf(second.get()));
    std::vector<int32_t> moved;
    for (size_t i = 0; i < 3; ++i) moved.push_back(view().items()[i]->getDownloadId());
    EXPECT_TRUE(library().moveBooksToBookshelf(second->getId(), moved));
    return second->getId();
  }
  int indexOf(std::u16string_view title) {
    const auto& items = view().items();
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i]->getTitle() == title) return static_cast<int>(i);
    return -1;
  }
  // The grid drawn with entry `index`'s card in sight, and that card's cover in the picture.
  std::pair<QImage, QRect> gridCard(int index) {
    CThumnailListCtrl& grid = *view().grid();
    const int gridRow = index / grid.getColumnCount(), column = index % grid.getColumnCount();
    grid.scrollToRow(gridRow);
    return {grid.viewport()->grab().toImage(),
            CThumnailListCtrl::kCover.translated(grid.rowRect(gridRow).topLeft() +
                                                 QPoint(kGridFirstCard + kGridCardPitch * column, 0))};
  }
  // The download row of the first volume the group entry `title` opens into.
  FW::RefPtr<DownloadDTO> firstVolumeOf(std::u16string_view title) {
    view().resetView(1);
    view().onEntryDoubleClicked(indexOf(title));
    EXPECT_TRUE(view().groupView());
    if (view().items().empty()) return {};
    auto row = library().selectDownload(view().items()[0]->getDownloadId());
    view().leaveGroup();
    return row;
  }
  // Opens the audio book "소리 이야기" into its volumes and double-clicks the
  // first, which downloads; `volume` is that volume, its file on disk.
  void downloadFirstSoundVolume(FW::RefPtr<BookDTO>& volume) {
    view().onEntryDoubleClicked(indexOf(u"소리 이야기"));
    ASSERT_TRUE(view().groupView());
    ASSERT_FALSE(view().items().empty());
    volume = view().items()[0];
    view().onEntryDoubleClicked(0);
    ASSERT_TRUE(testing::waitUntil([&] { return volume->getDownloadState() == 2; }));
    ASSERT_TRUE(
        testing::waitUntil([&] { return std::filesystem::is_regular_file(utf16ToUtf8(volume->getFileName())); }));
  }
  // Double-clicks "겨울 숲", which downloads; `entry` is its entry, its file on disk.
  void downloadWinterForest(FW::RefPtr<BookDTO>& entry) {
    const int book = indexOf(u"겨울 숲");
    ASSERT_GE(book, 0);
    entry = view().items()[book];
    view().onEntryDoubleClicked(book);
    ASSERT_TRUE(testing::waitUntil([&] { return entry->getDownloadState() == 2; }));
    ASSERT_TRUE(
        testing::waitUntil([&] { return std::filesystem::is_regular_file(toNativePath(entry->getFileName())); }));
  }
  // What the reader does as it closes a book, then the shelf is in front again.
  void readAndCloseInTheReader(DownloadDTO& row, int64_t time, std::u16string_view progress) {
    ASSERT_TRUE(library().markRead(row, time, progress));
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(window_.get(), &activate);
  }
  std::vector<std::u16string> toastLines() {
    return view().toast() ? view().toast()->lines() : std::vector<std::u16string>{};
  }
  std::filesystem::path argsOf(const std::string& program) { return install_.path() / (program + ".args"); }
  std::string firstArgOf(const std::string& program) {
    std::ifstream in(argsOf(program));
    std::string line;
    std::getline(in, line);
    return line;
  }

  // The shelf-name dialog gets `nextName_`, the confirmation `nextConfirm_`.
  int answerDialog(FramedDialog& dialog) {
    ++dialogsShown_;
    if (auto* names = qobject_cast<CShelfDlg*>(&dialog)) {
      names->show();
      names->nameEdit()->setText(nextName_);
      if (saveNameDialog_) {
        testing::saveScreenshot(*names, QStringLiteral("library-shelf-name"));
        saveNameDialog_ = false;
      }
      names->okButton()->click();
      return names->result();
    }
    EXPECT_TRUE(qobject_cast<CPopupDlg*>(&dialog));
    return nextConfirm_;
  }

  lumeno::testing::ScratchFolder fixtures_;
  lumeno::testing::ScratchFolder install_;
  testing::GeneratedLibrary library_;
  testing::ShelfSurroundings surroundings_;
  std::unique_ptr<CMainDlg> window_;
  QString nextName_;
  int nextConfirm_ = 1;
  int dialogsShown_ = 0;
  bool saveNameDialog_ = false;
};

TEST_F(LibraryViewTest, FiltersTheAdultSwitchAndSearch) {
  if (view().adultView()) view().onAdultSwitch();
  ASSERT_FALSE(view().adultView());
  EXPECT_EQ(static_cast<int>(view().items().size()), library_.books - library_.adultBooks);
  view().onAdultSwitch();
  EXPECT_TRUE(VantiroRegistry::create()->isAdultView()) << "the switch is stored";
  const int all = static_cast<int>(view().items().size());
  EXPECT_EQ(all, library_.books);

  // Each filter keeps exactly its books; the kinds part the library.
  std::map<int, int> counts;
  for (const FilterRow& row : filterTable()) {
    view().onFilterCommand(row.command);
    EXPECT_EQ(view().filter(), row.code);
    counts[row.code] = static_cast<int>(view().items().size());
    for (const auto& entry : view().items()) {
      const int32_t type = entry->getBookType();
      const int32_t service = entry->getServiceType();
      switch (row.code) {
        case 1:
          EXPECT_TRUE(type == 1 || type == 5 || type == 9 || type == 13) << type;
          break;
        case 2:
          EXPECT_TRUE(type == 8 || type == 9 || type == 12 || type == 13) << type;
          break;
        case 3:
          EXPECT_TRUE(type == 4 || type == 5 || type == 12 || type == 13) << type;
          break;
        case 4:
          EXPECT_EQ(type, 2);
          break;
        case 5:
          EXPECT_NE(service & 16777216, 0);
          break;
        case 6:
          EXPECT_NE(service & 33554432, 0);
          break;
      }
    }
    if (row.code != 0) {
      EXPECT_GT(counts[row.code], 0) << row.code;
    }
  }
  EXPECT_EQ(counts[0], all);
  EXPECT_EQ(counts[1] + counts[2] + counts[3] + counts[4], all);
  EXPECT_EQ(counts[5] + counts[6], all);

  // Search covers every shelf, ignores the filter and finds adult books
  // with the switch off; quotes, wildcards and Hangul are found as typed.
  view().onAdultSwitch();
  view().onFilterCommand(32811);
  struct Search {
    const char16_t* text;
    int found;
  };
  const Search searches[] = {{u"It's", library_.apostropheTitles}, {u"바람", 1}, {u"%", 1}, {u"어른", 1}, {u"_", 0}};
  for (const Search& search : searches) {
    view().onSearch(QString::fromStdU16String(search.text));
    EXPECT_EQ(static_cast<int>(view().items().size()), search.found)
        << QString::fromStdU16String(search.text).toStdString();
    for (const auto& entry : view().items()) {
      const std::u16string_view text = search.text;
      EXPECT_TRUE(entry->getTitle().find(text) != std::u16string::npos ||
                  entry->getAuthor().find(text) != std::u16string::npos ||
                  entry->getPublisher().find(text) != std::u16string::npos);
    }
  }
  EXPECT_TRUE(view().noBooksPicture()->isVisibleTo(&view())) << "nothing found: the picture";
  testing::saveScreenshot(*window_, QStringLiteral("library-nothing-found"));
  view().onSearch(QString());
  EXPECT_EQ(toastLines(), std::vector<std::u16string>{u"검색어를 입력해 주세요."});
  view().onShelfRowClicked(1);
  EXPECT_TRUE(view().searchText().empty()) << "a shelf row click ends the search";

  // The recent-reads row: only the hint and the view switch, at most ten books.
  const QString viewSwitch = view().thumbnailMode() ? QStringLiteral("리스트") : QStringLiteral("THUM");
  view().onShelfRowClicked(0);
  EXPECT_LE(view().items().size(), 10u);
  EXPECT_EQ(view().shownTopBarControls(), (QStringList{QStringLiteral("hint"), viewSwitch}));
  view().onShelfRowClicked(1);
  EXPECT_EQ(view().shownTopBarControls(),
            (QStringList{QStringLiteral("search box"), QStringLiteral("검색"), QStringLiteral("구매"),
                         QStringLiteral("정렬"), QStringLiteral("편집"), viewSwitch}));
}

// The shown list arrives a page at a time (its first screen at once), yet
// ends up exactly as a full read lists it, for every filter and sort, with
// and without adult books, in both modes, and for a search.
TEST_F(LibraryViewTest, PagedListsEqualAFullRead) {
  constexpr int32_t kEverything = 1 << 30;
  const int32_t shelfId = shelf::VantiroShelf::defaultBookshelfId;
  int pagedLists = 0;
  for (const bool thumbnails : {false, true}) {
    if (view().thumbnailMode() != thumbnails) view().onViewSwitch();
    for (const bool adult : {false, true}) {
      if (view().adultView() != adult) view().onAdultSwitch();
      for (const FilterRow& filter : filterTable()) {
        view().onFilterCommand(filter.command);
        for (const int command : view().sortMenuCommands()) {
          CSub1Dlg& shown = *window_->libraryView();
          shown.onSortCommand(command);
          // Nothing more arrives before the window's events run.
          if (shown.listLoading()) ++pagedLists;
          const int32_t row = view().sortRowIndex();
          const auto full = library().selectBookList(shelfId, filter.code, adult, sortRow(row),
                                                     sortDirectionFor(row, false), 0, kEverything);
          ASSERT_TRUE(full);
          EXPECT_EQ(bookIds(view().items()), bookIds(*full)) << filter.code << " " << row << " " << adult << thumbnails;
          EXPECT_EQ(view().listCount(), full->size());
        }
      }
    }
  }
  EXPECT_GT(pagedLists, 30) << "most lists outgrow their first screen";
  view().onSortCommand(32822);
  view().onSearch(QStringLiteral("책"));
  const auto found = library().searchBookList(u"책", sortRow(3), sortDirectionFor(3, false), 0, kEverything);
  ASSERT_TRUE(found);
  EXPECT_GT(found->size(), 100u);
  EXPECT_EQ(bookIds(view().items()), bookIds(*found));
}

// A second sort before the first's rest arrived (its first screen not yet
// drawn, or drawn and the rest being read) ends with the second's whole list.
TEST_F(LibraryViewTest, ASecondChangeBeforeTheFirstsRestArrivesEndsWithTheSecondsList) {
  for (const bool firstDrawn : {false, true}) {
    CSub1Dlg& shown = view();
    shown.onSortCommand(32823);
    EXPECT_TRUE(shown.listLoading());
    if (firstDrawn) {
      shown.repaint();
      QCoreApplication::processEvents();
    }
    shown.onSortCommand(32822);
    const int32_t row = shown.sortRowIndex();
    const auto full =
        library().selectBookList(shelf::VantiroShelf::defaultBookshelfId, shown.filter(), shown.adultView(),
                                 sortRow(row), sortDirectionFor(row, false), 0, 1 << 30);
    ASSERT_TRUE(full);
    EXPECT_EQ(bookIds(view().items()), bookIds(*full)) << firstDrawn;
    EXPECT_EQ(view().listCount(), full->size()) << firstDrawn;
  }
}

TEST_F(LibraryViewTest, SortRowsOrderTheListsAndGroupsTranslateTheirOrders) {
  EXPECT_EQ(view().sortMenuCommands(), (std::vector<int>{32820, 32821, 32822, 32823, 32824}));
  struct Order {
    int command;
    std::function<std::u16string(const BookDTO&)> key;
  };
  const Order orders[] = {{32822, [](const BookDTO& b) { return b.getTitle(); }},
                          {32823, [](const BookDTO& b) { return b.getAuthor(); }},
                          {32824, [](const BookDTO& b) { return b.getPublisher(); }}};
  for (const Order& order : orders) {
    view().onSortCommand(order.command);
    const auto& items = view().items();
    ASSERT_FALSE(items.empty());
    for (size_t i = 1; i < items.size(); ++i)
      EXPECT_LE(order.key(*items[i - 1]), order.key(*items[i])) << order.command;
  }
  EXPECT_EQ(VantiroRegistry::create()->getListSort().getIndex(), 5) << "the list order is stored";
  view().onSortCommand(32820);
  for (size_t i = 1; i < view().items().size(); ++i)
    EXPECT_GE(view().items()[i - 1]->getDownloadTime(), view().items()[i]->getDownloadTime());

  // A serial group sorts its episodes by their count.
  const int serial = indexOf(u"연재 소설");
  ASSERT_GE(serial, 0);
  view().onEntryDoubleClicked(serial);
  ASSERT_TRUE(view().groupView());
  EXPECT_EQ(view().sortMenuCommands(), (std::vector<int>{32820, 32821, 32822, 32825, 32826, 32827, 32828, 32829}));
  view().onSortCommand(32825);
  EXPECT_EQ(view().sortRowIndex(), 6);
  ASSERT_EQ(view().items().size(), 3u);
  EXPECT_LT(static_cast<SerialDTO&>(*view().items()[0]).getSerialCount(),
            static_cast<SerialDTO&>(*view().items()[2]).getSerialCount());
  view().onSortCommand(32826);
  EXPECT_EQ(view().sortRowIndex(), 7);
  EXPECT_GT(static_cast<SerialDTO&>(*view().items()[0]).getSerialCount(),
            static_cast<SerialDTO&>(*view().items()[2]).getSerialCount());
  testing::saveScreenshot(*window_, QStringLiteral("library-group"));

  // Leaving and entering a series: the descending count becomes the series'.
  view().leaveGroup();
  const int series = indexOf(u"두 권 이야기");
  ASSERT_GE(series, 0);
  view().onEntryDoubleClicked(series);
  EXPECT_EQ(view().sortRowIndex(), 10);
  EXPECT_EQ(view().items().size(), 2u);
  EXPECT_TRUE(view().shownTopBarControls().contains(QStringLiteral("구매하러가기")));
}

// The sort choice reaches the settings file only once the list it asked
// for has been drawn, so the user never waits on the disk for it; from
// then on a killed shelf keeps it, and a close before that stores it.
TEST_F(LibraryViewTest, AChosenOrderIsStoredOnceItsListIsDrawnOrAtCloseAndComesBackAfterARestart) {
  const auto stored = [] { return VantiroRegistry::create()->getListSort().getIndex(); };
  CSub1Dlg& shown = view();
  shown.onSortCommand(32823);
  const int authors = shown.sortRowIndex();
  EXPECT_NE(stored(), authors) << "stored before the list was drawn";
  EXPECT_TRUE(testing::waitUntil([&] { return stored() == authors; }));

  shown.onSortCommand(32824);
  const int publishers = shown.sortRowIndex();
  window_.reset();
  EXPECT_EQ(stored(), publishers);

  window_ = std::make_unique<CMainDlg>();
  window_->onInitDialog(false, false);
  window_->show();
  view().onShelfRowClicked(1);
  EXPECT_EQ(view().sortRowIndex(), publishers);
  const auto& items = view().items();
  ASSERT_GT(items.size(), 1u);
  for (size_t i = 1; i < items.size(); ++i) EXPECT_LE(items[i - 1]->getPublisher(), items[i]->getPublisher());
}

TEST_F(LibraryViewTest, ListAndGridDrawAtEveryWidth) {
  if (!view().adultView()) view().onAdultSwitch();
  // The first books get covers, framed by the four frame bitmaps.
  const std::filesystem::path covers = utf16ToUtf8(shelf::VantiroShelf::getImageFolder());
  std::filesystem::create_directories(covers);
  for (size_t i = 0; i < 3; ++i) {
    QImage cover(240, 338, QImage::Format_RGB32);
    cover.fill(QColor(60 + 60 * int(i), 110, 170));
    ASSERT_TRUE(cover.save(
        QString::fromStdString((covers / (utf16ToUtf8(view().items()[i]->getBookNum()) + ".jpg")).string())));
  }
  for (const bool thumbnails : {true, false}) {
    if (view().thumbnailMode() != thumbnails) view().onViewSwitch();
    EXPECT_EQ(VantiroRegistry::create()->isThumbnailView(), thumbnails) << "the choice is stored";
    for (const int bookAreaWidth : {100, 160, 254, 255, 602, 603, 1000, 2000}) {
      SCOPED_TRACE(bookAreaWidth);
      window_->resize(bookAreaWidth + 221, 700);
      QCoreApplication::processEvents();
      RowListArea* shown = thumbnails ? static_cast<RowListArea*>(view().grid()) : view().bookList();
      ASSERT_TRUE(shown->isVisible());
      if (thumbnails) {
        EXPECT_EQ(view().grid()->getColumnCount(), gridColumnCount(shown->viewport()->width()));
        EXPECT_GE(view().grid()->getColumnCount(), 1);
      }
      // Painted at the top and scrolled to the end.
      EXPECT_FALSE(window_->grab().isNull());
      shown->scrollToRow(1000);
      EXPECT_FALSE(shown->viewport()->grab().isNull());
      shown->scrollToRow(0);
      if (bookAreaWidth == 100 || bookAreaWidth == 603 || bookAreaWidth == 1000)
        testing::saveScreenshot(*window_,
                                QStringLiteral("library-%1-%2").arg(thumbnails ? "grid" : "list").arg(bookAreaWidth));
    }
  }
  // The first card's cover is framed: its left edge line stands one pixel
  // left of the cover, its bottom edge one pixel below.
  const QImage grid = view().grid()->viewport()->grab().toImage();
  const QPoint cover(kGridFirstCard + CThumnailListCtrl::kCover.left(), CThumnailListCtrl::kCover.top());
  EXPECT_EQ(grid.pixelColor(cover + QPoint(-1, 60)), QColor(0xC4, 0xC4, 0xCA));
  EXPECT_EQ(grid.pixelColor(cover + QPoint(60, CThumnailListCtrl::kCover.height())), QColor(0xC4, 0xC4, 0xCA));
  EXPECT_EQ(grid.pixelColor(cover + QPoint(-2, 60)), QColor(250, 250, 250)) << "the rest of the bitmap is clear";
  // With three columns the eighth entry is the second card of the third row.
  if (!view().thumbnailMode()) view().onViewSwitch();
  window_->resize(221 + 603 + view().grid()->width() - view().grid()->viewport()->width(), 700);
  QCoreApplication::processEvents();
  ASSERT_EQ(view().grid()->getColumnCount(), 3);
  const auto hit = view().grid()->hitTest(2, QPoint(41 + 174 + 28 + 5, 35 + 5));
  EXPECT_EQ(hit.index, 7);
  EXPECT_EQ(hit.part, CThumnailListCtrl::CardHit::Cover);
  EXPECT_EQ(view().grid()->hitTest(2, QPoint(41 + 174 + 20, 35 + 5)).index, -1) << "between check box and cover";
}

TEST_F(LibraryViewTest, ShelvesAreAddedRenamedMovedAndDeleted) {
  const auto shelfCount = [&] { return static_cast<int>(view().shelfList()->rows().size()); };
  const int before = shelfCount();
  nextName_ = QStringLiteral("새 책장");
  saveNameDialog_ = true;
  view().onAddShelf();
  ASSERT_EQ(shelfCount(), before + 1);
  EXPECT_EQ(view().shelfList()->rows().back()->getName(), u"새 책장");
  EXPECT_EQ(view().shelfList()->rows().back()->getSort(), before) << "listed last";
  view().onAddShelf();
  EXPECT_EQ(toastLines(), std::vector<std::u16string>{u"이미 등록된 책장 입니다."});
  nextName_.clear();
  view().onAddShelf();
  EXPECT_EQ(toastLines(), std::vector<std::u16string>{u"책장 이름을 입력해 주시기 바랍니다."});
  EXPECT_EQ(shelfCount(), before + 1);

  // Rename: to another shelf's name refused, to a new one stored.
  const int added = shelfCount() - 1;
  nextName_ = QStringLiteral("기본책장");
  view().onRenameShelf(added);
  EXPECT_EQ(toastLines(), std::vector<std::u16string>{u"이미 등록된 책장 입니다."});
  nextName_ = QStringLiteral("소설 '모음'");
  view().onRenameShelf(added);
  EXPECT_EQ(view().shelfList()->rows()[added]->getName(), u"소설 '모음'");
  EXPECT_TRUE(library().selectBookshelfByName(u"소설 '모음'"));
  // The special rows are never edited.
  view().setShelfEditMode(true);
  EXPECT_TRUE(view().shelfList()->isSpecialRow(0));
  EXPECT_TRUE(view().shelfList()->isSpecialRow(1));
  view().onShelfRowClicked(1, QPoint(view().shelfList()->viewport()->width() - 10, 18));
  EXPECT_EQ(shelfCount(), before + 1);
  testing::saveScreenshot(*window_, QStringLiteral("library-shelf-edit"));
  view().setShelfEditMode(false);

  // Move two checked books to the new shelf.
  if (view().thumbnailMode()) view().onViewSwitch();
  view().onShelfRowClicked(1);
  const int defaultBooks = static_cast<int>(view().items().size());
  view().setBookEditMode(true);
  view().onEntryClicked(0, QPoint(45, 40));
  view().onEntryClicked(1, QPoint(100, 60));  // the cover: selected, not checked
  view().onEntryClicked(2, QPoint(45, 40));
  EXPECT_TRUE(view().items()[0]->isSelected());
  EXPECT_FALSE(view().items()[1]->isSelected());
  testing::saveScreenshot(*window_, QStringLiteral("library-list-edit"));
  view().onMoveCommand(40000 + added - 1);
  EXPECT_EQ(static_cast<int>(view().items().size()), defaultBooks - 2);
  EXPECT_EQ(view().shelfList()->rows()[added]->getBookCount(), 2);

  // Deleting several books asks first.
  view().onEntryClicked(0, QPoint(45, 40));
  view().onEntryClicked(1, QPoint(45, 40));
  nextConfirm_ = 2;
  view().onDeleteBooks();
  EXPECT_EQ(static_cast<int>(view().items().size()), defaultBooks - 2) << "cancelled";
  nextConfirm_ = 1;
  view().onDeleteBooks();
  EXPECT_EQ(static_cast<int>(view().items().size()), defaultBooks - 4);
  view().setBookEditMode(false);

  // Deleting the selected shelf with its books asks, then selects row 1.
  view().onShelfRowClicked(added);
  ASSERT_EQ(view().items().size(), 2u);
  const int dialogs = dialogsShown_;
  nextConfirm_ = 2;
  view().onDeleteShelf(added);
  EXPECT_EQ(dialogsShown_, dialogs + 1);
  EXPECT_EQ(shelfCount(), before + 1);
  nextConfirm_ = 1;
  view().onDeleteShelf(added);
  EXPECT_EQ(shelfCount(), before);
  EXPECT_EQ(view().selectedShelfRow(), 1);
  EXPECT_EQ(static_cast<int>(view().items().size()), defaultBooks - 4);
  EXPECT_EQ(library().getAllBookCount(), library_.books - 4);
  // An empty shelf goes without a question.
  nextName_ = QStringLiteral("빈 책장");
  view().onAddShelf();
  const int asked = dialogsShown_;
  view().onDeleteShelf(shelfCount() - 1);
  EXPECT_EQ(dialogsShown_, asked);
  EXPECT_EQ(shelfCount(), before);

  // The shelf list's bar shows exactly while its rows overflow, from the
  // moment they are set.
  QScrollBar* bar = view().shelfList()->verticalScrollBar();
  EXPECT_FALSE(bar->isVisible());
  std::vector<FW::RefPtr<BookshelfDTO>> many;
  for (int i = 0; i < 30; ++i) {
    many.push_back(BookshelfDTO::create());
    many.back()->setName(lumeno::u16format(u"책장 %d", i));
    library().insertBookshelf(many.back().get());
  }
  view().resetView(-1);
  EXPECT_TRUE(bar->isVisible());
  for (const auto& shelf : many) library().deleteBookshelf(shelf.get());
  view().resetView(-1);
  EXPECT_FALSE(bar->isVisible());
}

// Another program (sqlite3) holds the library's list while a book is
// deleted.  A hold that outlasts the wait every writer makes leaves the
// book listed with its file, and the person is told which book was not
// deleted and why; under a hold that ends meanwhile the window goes on and
// shows the change under way, and the book goes with its file once the
// hold ends.
TEST_F(LibraryViewTest, ABookDeletedUnderAnotherProgramsHoldGoesWithItsFileOrStaysWithIt) {
  if (!view().adultView()) view().onAdultSwitch();
  if (view().thumbnailMode()) view().onViewSwitch();  // rows with check boxes
  FW::RefPtr<BookDTO> entry;
  ASSERT_NO_FATAL_FAILURE(downloadWinterForest(entry));
  const std::filesystem::path file = toNativePath(entry->getFileName());
  const std::filesystem::path list = toNativePath(library_files::libraryFile(library_files::kDownloadFile));
  const auto listed = [&] { return bool(library().selectBookByBookFile(u"100000005", u"01", u"A")); };
  const auto deleteWinterForest = [&] {
    CSub1Dlg& shown = view();
    shown.setBookEditMode(true);
    shown.onEntryClicked(indexOf(u"겨울 숲"), QPoint(45, 40));
    shown.onDeleteBooks();
    EXPECT_TRUE(shown.libraryWriting());
  };

  {
    lumeno::testing::HeldSqliteFile holder(list, lumeno::testing::HeldSqliteFile::Hold::Exclusive);
    ASSERT_TRUE(holder.held());
    deleteWinterForest();
    EXPECT_EQ(toastLines(), splitToastLines(u"책을 삭제하지 못하였습니다.\n"
                                            u"다른 프로그램이 서재 파일을 쓰고 있습니다.\n잠시 뒤 다시 시도해 주세요.\n"
                                            u"삭제하지 못한 책: 겨울 숲"));
    testing::saveScreenshot(*window_, QStringLiteral("library-change-refused"));
  }
  EXPECT_TRUE(listed());
  EXPECT_TRUE(std::filesystem::exists(file)) << "the file went, its row stayed";
  view().setBookEditMode(false);
  view().resetView(1);  // the list read under the hold showed nothing
  ASSERT_GE(indexOf(u"겨울 숲"), 0);

  const std::vector<std::u16string> underWay = splitToastLines(kChangeUnderWay);
  {
    lumeno::testing::HeldSqliteFile holder(list, lumeno::testing::HeldSqliteFile::Hold::Exclusive);
    ASSERT_TRUE(holder.held());
    deleteWinterForest();
    CSub1Dlg& shown = *window_->libraryView();
    ASSERT_TRUE(testing::waitUntil([&] { return shown.toast() && shown.toast()->lines() == underWay; }));
    testing::saveScreenshot(*window_, QStringLiteral("library-change-under-way"));
    EXPECT_TRUE(shown.libraryWriting());
    EXPECT_TRUE(std::filesystem::exists(file)) << "the file went before its row";
  }
  view().setBookEditMode(false);
  view().resetView(1);
  EXPECT_FALSE(listed());
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(indexOf(u"겨울 숲"), -1);
  EXPECT_FALSE(view().toast()->isVisible()) << "the change under way is still shown";
}

// The lines the person is told of a change of the library that another
// program's hold kept from being made.
std::vector<std::u16string> refusedUnderAHold(std::u16string_view failed, std::u16string_view notDone) {
  return splitToastLines(std::u16string(failed) +
                         u"\n다른 프로그램이 서재 파일을 쓰고 있습니다.\n잠시 뒤 다시 시도해 주세요.\n" +
                         std::u16string(notDone));
}

// What the view shows of the library: its list (every entry, once all
// have arrived), the list's length, the shelves' counts and whether the
// empty-list picture stands in for the list.
struct ShownLibrary {
  std::vector<std::u16string> titles;
  size_t count = 0;
  std::vector<int32_t> shelfCounts;
  bool noBooks = false;
  bool operator==(const ShownLibrary&) const = default;
  friend void PrintTo(const ShownLibrary& shown, std::ostream* out) {
    *out << shown.titles.size() << " entries of " << shown.count << (shown.noBooks ? ", none shown" : "")
         << ", shelf counts";
    for (const int32_t count : shown.shelfCounts) *out << " " << count;
  }
};

ShownLibrary shownLibrary(const CSub1Dlg& view) {
  ShownLibrary shown;
  for (const auto& entry : view.items()) shown.titles.push_back(entry->getTitle());
  shown.count = view.listCount();
  for (const auto& row : view.shelfList()->rows()) shown.shelfCounts.push_back(row->getBookCount());
  shown.noBooks = view.noBooksPicture()->isVisible();
  return shown;
}

// The lists read under another program's hold past the window's moment of
// waiting (as the program waits) are left as they were, and the person is
// told once while reads keep failing; once the hold ends, the list the
// action asked for shows without any further command.
TEST_F(LibraryViewTest, AListThatCannotBeReadKeepsTheLastOneAndIsReadOnceTheLibraryIsFree) {
  if (!view().adultView()) view().onAdultSwitch();
  addSecondShelfOfThreeBooks();
  const std::vector<std::u16string> notRead = splitToastLines(
      u"서재 목록을 읽지 못하였습니다.\n다른 프로그램이 서재 파일을 쓰고 있습니다.\n잠시 뒤 다시 시도해 주세요.");
  view().resetView(1);
  const BusyWait windowWait(BusyWait::kWindowWaitMs);
  const auto activate = [&] {
    QEvent activation(QEvent::WindowActivate);
    QApplication::sendEvent(window_.get(), &activation);
  };
  const int serial = indexOf(u"연재 소설");
  ASSERT_GE(serial, 0);
  const std::u16string serialNum = view().items()[serial]->getSerialNum();
  const int filter = filterTable()[2].command;
  const int sort = sortCommandTable()[2].command;
  ASSERT_NE(sortRowForCommand(sort, false, false), kDefaultSortIndex);

  struct Case {
    const char* name;
    int shelfRow;                           // shown before
    std::function<void(CSub1Dlg&)> before;  // with the library free
    std::function<void(CSub1Dlg&)> action;  // under the hold
  };
  const Case cases[] = {
      {"filter", 1, {}, [&](CSub1Dlg& v) { v.onFilterCommand(filter); }},
      {"sort", 1, {}, [&](CSub1Dlg& v) { v.onSortCommand(sort); }},
      {"search", 1, {}, [&](CSub1Dlg& v) { v.onSearch(QStringLiteral("이야기")); }},
      {"shelf clicked", 1, {}, [&](CSub1Dlg& v) { v.onShelfRowClicked(2); }},
      {"group entered", 1, {}, [&](CSub1Dlg& v) { v.onEntryDoubleClicked(serial); }},
      {"view reset", 1, [&](CSub1Dlg& v) { v.onFilterCommand(filter); }, [&](CSub1Dlg& v) { v.resetView(1); }},
      {"window activated", 0,
       [&](CSub1Dlg&) {
         auto row = library().selectBookByBookFile(u"100000005", u"01", u"A");
         ASSERT_TRUE(row);
         ASSERT_TRUE(library().markRead(*row, 1767200000, u"4.3"));
       },
       [&](CSub1Dlg&) { activate(); }},
  };
  // The list the view's state asks for, read with the library free.
  const auto askedFor = [&](const CSub1Dlg& v) {
    const SortOption& order = sortRow(v.sortRowIndex());
    const SortDirection& direction = sortDirectionFor(v.sortRowIndex(), v.groupView());
    const int32_t shelf = v.shelfList()->rows()[v.selectedShelfRow()]->getId();
    std::vector<std::u16string> titles;
    const auto take = [&](const auto& list) {
      if (list)
        for (const auto& entry : *list)
          if (entry->getKind() != DownloadDTO::kDownload)
            titles.push_back(static_cast<const BookDTO*>(entry.get())->getTitle());
    };
    if (v.groupView())
      take(library().selectSerialList(serialNum, order, direction));
    else if (!v.searchText().empty())
      take(library().searchBookList(v.searchText(), order, direction, 0, 1 << 30));
    else if (shelf == 0)
      take(library().selectRecentReadList(library().getRecentReadCount(10, true), true));
    else
      take(library().selectBookList(shelf, v.filter(), true, order, direction, 0, 1 << 30));
    return titles;
  };
  const auto countsNow = [&](const CSub1Dlg& v) {
    std::vector<int32_t> counts;
    for (const auto& row : v.shelfList()->rows())
      counts.push_back(row->getId() == 0 ? library().getRecentReadCount(10, true)
                                         : library().getBookCount(row->getId(), true));
    return counts;
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view().resetView(c.shelfRow);
    if (c.before) c.before(view());
    CSub1Dlg& shown = view();
    const ShownLibrary before = shownLibrary(shown);
    if (shown.toast()) shown.toast()->hide();
    {
      lumeno::testing::HeldSqliteFile holder(toNativePath(library_files::libraryFile(library_files::kDownloadFile)),
                                             lumeno::testing::HeldSqliteFile::Hold::Exclusive);
      ASSERT_TRUE(holder.held());
      c.action(shown);
      EXPECT_EQ(shownLibrary(shown), before) << "the list or the counts changed for a read that failed";
      ASSERT_TRUE(shown.toast());
      EXPECT_TRUE(shown.toast()->isVisible());
      EXPECT_EQ(shown.toast()->lines(), notRead);
      if (std::string_view(c.name) == "search")
        testing::saveScreenshot(*window_, QStringLiteral("library-list-not-read"));
      // Told once while the reads fail.
      shown.toast()->hide();
      activate();
      EXPECT_FALSE(shown.toast()->isVisible()) << "told again";
      EXPECT_EQ(shownLibrary(shown), before);
    }
    const std::vector<std::u16string> asked = askedFor(shown);
    ASSERT_FALSE(asked.empty());
    EXPECT_TRUE(testing::waitUntil([&] {
      return !shown.listLoading() && shownLibrary(shown).titles == asked &&
             shownLibrary(shown).shelfCounts == countsNow(shown);
    })) << "the list asked for never came";
    EXPECT_EQ(shown.listCount(), asked.size());
    EXPECT_FALSE(shown.noBooksPicture()->isVisible());
  }
}

// A shelf command that must read the library before it changes it is
// refused when that read fails under another program's hold, and nothing
// changes once the hold ends: a shelf holding books is never deleted
// unasked, and no second shelf of one name is written.  Delete and move
// with nothing ticked change nothing and tell nothing.
TEST_F(LibraryViewTest, AShelfCommandWhoseReadFailsIsRefusedAndChangesNothing) {
  const int32_t second = addSecondShelfOfThreeBooks();
  view().resetView(1);
  const int row = static_cast<int>(view().shelfList()->rows().size()) - 1;
  ASSERT_EQ(view().shelfList()->rows()[row]->getName(), u"둘째 책장");
  const BusyWait windowWait(BusyWait::kWindowWaitMs);
  const auto named = [&](std::u16string_view name) {
    const auto shelves = library().selectBookshelfList(0, 1000);
    return std::count_if(shelves->begin(), shelves->end(), [&](const auto& s) { return s->getName() == name; });
  };
  struct Case {
    const char* name;
    std::u16string_view held;  // the file the command reads
    std::function<void(CSub1Dlg&)> command;
    std::u16string refused;  // empty: nothing told
  };
  using library_files::kBookshelfFile;
  using library_files::kDownloadFile;
  const Case cases[] = {
      {"delete a shelf with books", kDownloadFile, [&](CSub1Dlg& v) { v.onDeleteShelf(row); },
       u"'둘째 책장' 책장을 삭제하지 못하였습니다."},
      {"add a shelf of a name taken", kBookshelfFile,
       [&](CSub1Dlg& v) {
         nextName_ = QStringLiteral("둘째 책장");
         v.onAddShelf();
       },
       u"'둘째 책장' 책장을 추가하지 못하였습니다."},
      {"rename to a name taken", kBookshelfFile,
       [&](CSub1Dlg& v) {
         nextName_ = QStringLiteral("기본책장");
         v.onRenameShelf(row);
       },
       u"'둘째 책장' 책장의 이름을 바꾸지 못하였습니다."},
      {"delete nothing ticked", kDownloadFile,
       [&](CSub1Dlg& v) {
         v.setBookEditMode(true);
         v.onDeleteBooks();
         v.setBookEditMode(false);
       },
       u""},
      {"move nothing ticked", kDownloadFile,
       [&](CSub1Dlg& v) {
         v.setBookEditMode(true);
         v.onMoveCommand(40000 + row - 1);
         v.setBookEditMode(false);
       },
       u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSub1Dlg& shown = view();
    if (shown.toast()) shown.toast()->hide();
    {
      lumeno::testing::HeldSqliteFile holder(toNativePath(library_files::libraryFile(c.held)),
                                             lumeno::testing::HeldSqliteFile::Hold::Exclusive);
      ASSERT_TRUE(holder.held());
      c.command(shown);
      if (c.refused.empty()) {
        EXPECT_FALSE(shown.toast() && shown.toast()->isVisible());
      } else {
        ASSERT_TRUE(shown.toast());
        EXPECT_EQ(
            shown.toast()->lines(),
            splitToastLines(c.refused + u"\n다른 프로그램이 서재 파일을 쓰고 있습니다.\n잠시 뒤 다시 시도해 주세요."));
        if (c.refused.starts_with(u"'둘째 책장' 책장을 삭제"))
          testing::saveScreenshot(*window_, QStringLiteral("library-shelf-delete-not-read"));
      }
      EXPECT_FALSE(shown.libraryWriting()) << "a change was started";
    }
    view();
    EXPECT_EQ(named(u"둘째 책장"), 1);
    EXPECT_EQ(named(u"기본책장"), 1);
    EXPECT_EQ(library().getBookCount(second, true), 3);
  }
}

// A shelf holding a downloaded book is deleted (the person confirmed)
// while another program holds one of the library's files past the wait
// every writer makes: the person is told the shelf was not deleted, and
// the shelf, its book's row and the book's file all stay.  Once the files
// are free, all three go together.
TEST_F(LibraryViewTest, AShelfDeletedUnderAnotherProgramsHoldGoesWithItsBooksAndFilesOrNoneOfThem) {
  if (!view().adultView()) view().onAdultSwitch();
  FW::RefPtr<BookDTO> entry;
  ASSERT_NO_FATAL_FAILURE(downloadWinterForest(entry));
  const std::filesystem::path file = toNativePath(entry->getFileName());
  auto fourth = BookshelfDTO::create();
  fourth->setName(u"넷째");
  fourth->setSort(100);
  ASSERT_TRUE(library().insertBookshelf(fourth.get()));
  ASSERT_TRUE(library().moveBooksToBookshelf(fourth->getId(), std::vector<int32_t>{entry->getDownloadId()}));
  const auto shelfRow = [&] {
    view().resetView(-1);
    const auto& rows = view().shelfList()->rows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i]->getName() == u"넷째") return static_cast<int>(i);
    return -1;
  };
  const auto shelfListed = [&] { return bool(library().selectBookshelfById(fourth->getId())); };
  const auto bookListed = [&] {
    const FW::RefPtr<BookDTO> book = library().selectBookByBookFile(u"100000005", u"01", u"A");
    return book && book->getBookshelfId() == fourth->getId();
  };
  using Hold = lumeno::testing::HeldSqliteFile::Hold;
  struct Case {
    const char* name;
    std::u16string_view held;
    Hold hold;
  } cases[] = {
      {"the shelves' file held", library_files::kBookshelfFile, Hold::Exclusive},
      {"the shelves' file read", library_files::kBookshelfFile, Hold::Read},
      {"the list's file held for a write", library_files::kDownloadFile, Hold::Immediate},
      {"the list's file read", library_files::kDownloadFile, Hold::Read},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int row = shelfRow();
    ASSERT_GT(row, 1);
    if (view().toast()) view().toast()->hide();
    {
      lumeno::testing::HeldSqliteFile holder(toNativePath(library_files::libraryFile(c.held)), c.hold);
      ASSERT_TRUE(holder.held());
      const int dialogs = dialogsShown_;
      CSub1Dlg& shown = view();
      shown.onDeleteShelf(row);
      EXPECT_EQ(dialogsShown_, dialogs + 1) << "deleted unasked";
      // The lists read again under the hold may wait for it; the answer not.
      ASSERT_TRUE(testing::waitUntil([&] { return !shown.libraryWriting(); }));
      ASSERT_TRUE(shown.toast());
      EXPECT_EQ(shown.toast()->lines(), splitToastLines(u"'넷째' 책장을 삭제하지 못하였습니다.\n"
                                                        u"다른 프로그램이 서재 파일을 쓰고 있습니다.\n잠시 뒤 다시 "
                                                        u"시도해 주세요."));
    }
    EXPECT_TRUE(shelfListed()) << "the shelf went, told as not deleted";
    EXPECT_TRUE(bookListed()) << "the book's row went, told as not deleted";
    EXPECT_TRUE(std::filesystem::exists(file)) << "the book's file went, told as not deleted";
  }
  if (view().toast()) view().toast()->hide();
  view().onDeleteShelf(shelfRow());
  EXPECT_FALSE(view().toast() && view().toast()->isVisible());
  EXPECT_FALSE(shelfListed());
  EXPECT_FALSE(library().selectBookByBookFile(u"100000005", u"01", u"A"));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(shelfRow(), -1);
}

// A shelf's delete that a kill cut after its book's rows went and before
// the shelf's row did: the shelves' read finishes it, the shelf and the
// book's file go.  A finish the library refuses is told once and left for
// a later read of the shelves, which finishes it.
TEST_F(LibraryViewTest, AShelfWhoseDeleteAKillCutGoesAtTheNextReadOfTheShelves) {
  if (!view().adultView()) view().onAdultSwitch();
  FW::RefPtr<BookDTO> entry;
  ASSERT_NO_FATAL_FAILURE(downloadWinterForest(entry));
  const std::filesystem::path file = toNativePath(entry->getFileName());
  auto fourth = BookshelfDTO::create();
  fourth->setName(u"넷째");
  fourth->setSort(100);
  ASSERT_TRUE(library().insertBookshelf(fourth.get()));
  const auto shelfShown = [&] {
    for (const auto& row : view().shelfList()->rows())
      if (row->getName() == u"넷째") return true;
    return false;
  };
  view().resetView(1);
  ASSERT_TRUE(shelfShown());
  // The state the kill left: the book's rows gone, its file on disk, the
  // shelf standing empty, the delete's record beside the library.
  ASSERT_TRUE(library_files::writeBookshelfDeleteRecord(
      {fourth->getId(), fourth->getName(), {entry->getDownloadId()}, {file}}));
  const auto changeShelves = [&](std::u16string_view list, std::u16string_view sql) {
    const FW::RefPtr<SQLiteDatabase> db = SQLiteDatabase::create(library_files::libraryFile(list));
    ASSERT_TRUE(db->open());
    ASSERT_TRUE(db->execSQL(sql));
    db->close();
  };
  changeShelves(library_files::kDownloadFile,
                u"delete from book where download_id = " + utf8ToUtf16(std::to_string(entry->getDownloadId())));
  changeShelves(library_files::kDownloadFile,
                u"delete from download where id = " + utf8ToUtf16(std::to_string(entry->getDownloadId())));
  changeShelves(library_files::kBookshelfFile,
                u"create trigger refused before delete on bookshelf begin select raise(abort, 'no'); end");
  if (view().toast()) view().toast()->hide();

  view().resetView(1);
  ASSERT_TRUE(testing::waitUntil([&] { return view().toast() && view().toast()->isVisible(); }));
  EXPECT_EQ(view().toast()->lines(), splitToastLines(u"삭제하던 책장을 마저 삭제하지 못하였습니다.\n"
                                                     u"디스크에 쓰는 중 오류가 났습니다.\n잠시 뒤 다시 시도해 주세요."));
  testing::saveScreenshot(*window_, QStringLiteral("library-shelf-delete-finish-refused"));
  EXPECT_TRUE(shelfShown());
  EXPECT_TRUE(std::filesystem::exists(file));

  changeShelves(library_files::kBookshelfFile, u"drop trigger refused");
  view().toast()->hide();
  view().resetView(1);
  ASSERT_TRUE(testing::waitUntil([&] { return !shelfShown(); })) << "the cut delete was not finished";
  EXPECT_FALSE(library().selectBookshelfById(fourth->getId()));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(library_files::leftBookshelfDeletes().records.empty());
  EXPECT_FALSE(view().toast() && view().toast()->isVisible()) << "a finished delete is no failure";
  testing::saveScreenshot(*window_, QStringLiteral("library-shelf-delete-finished"));
}

// Opening an audio book marks it read off the window's thread.  Under
// another program's hold that outlasts the wait every writer makes, the
// person is told the book was not marked; under one that ends meanwhile,
// the window shows the change under way and the mark lands once it ends.
TEST_F(LibraryViewTest, AnAudioBookOpenedUnderAnotherProgramsHoldIsMarkedOnceItEndsOrTheFailureIsTold) {
  FW::RefPtr<BookDTO> volume;
  ASSERT_NO_FATAL_FAILURE(downloadFirstSoundVolume(volume));
  const std::filesystem::path list = toNativePath(library_files::libraryFile(library_files::kDownloadFile));
  const auto markedRead = [&] { return library().selectDownload(volume->getDownloadId())->getLastReadTime() != 0; };
  const std::u16string title = view().items()[0]->getTitle();
  for (const bool outlasting : {true, false}) {
    SCOPED_TRACE(outlasting ? "a hold outlasting the wait" : "a hold that ends meanwhile");
    {
      lumeno::testing::HeldSqliteFile holder(list, lumeno::testing::HeldSqliteFile::Hold::Exclusive);
      ASSERT_TRUE(holder.held());
      std::filesystem::remove(argsOf("Sonaro"));
      CSub1Dlg& shown = view();
      shown.onEntryDoubleClicked(0);
      EXPECT_TRUE(shown.libraryWriting()) << "marked on the window's thread";
      ASSERT_TRUE(testing::waitUntil([&] { return std::filesystem::exists(argsOf("Sonaro")); }));
      if (outlasting) {
        EXPECT_EQ(toastLines(),
                  refusedUnderAHold(u"읽은 책으로 표시하지 못하였습니다.", u"표시하지 못한 책: " + title));
        testing::saveScreenshot(*window_, QStringLiteral("library-read-mark-refused"));
      } else {
        ASSERT_TRUE(testing::waitUntil(
            [&] { return shown.toast() && shown.toast()->lines() == splitToastLines(kChangeUnderWay); }));
      }
    }
    const CSub1Dlg& answered = view();
    EXPECT_EQ(markedRead(), !outlasting);
    EXPECT_EQ(answered.items()[0]->getLastReadTime() != 0, !outlasting);
  }
}

// A finished download is recorded off the window's thread.  Under another
// program's hold that outlasts the wait every writer makes, the book stays
// not downloaded in the list as in its row, its file goes, and the person
// is told with the queue's other messages; under one that ends meanwhile,
// the window shows the change under way and the book is recorded, with its
// file, once it ends.  While the row waits, the file is not yet under the
// book's name: a shelf killed then leaves no book there that no row lists.
TEST_F(LibraryViewTest, ADownloadFinishedUnderAnotherProgramsHoldIsRecordedOnceItEndsOrTheFailureIsTold) {
  if (!view().adultView()) view().onAdultSwitch();
  const std::filesystem::path list = toNativePath(library_files::libraryFile(library_files::kDownloadFile));
  const auto recorded = [&] {
    return library().selectBookByBookFile(u"100000005", u"01", u"A")->getDownloadTime() != 0;
  };
  for (const bool outlasting : {true, false}) {
    SCOPED_TRACE(outlasting ? "a hold outlasting the wait" : "a hold that ends meanwhile");
    const int book = indexOf(u"겨울 숲");
    ASSERT_GE(book, 0);
    const FW::RefPtr<BookDTO> entry = view().items()[book];
    std::filesystem::path file;
    {
      lumeno::testing::HeldSqliteFile holder(list, lumeno::testing::HeldSqliteFile::Hold::Exclusive);
      ASSERT_TRUE(holder.held());
      CSub1Dlg& shown = view();
      shown.onEntryDoubleClicked(book);
      ASSERT_TRUE(testing::waitUntil(
          [&] { return shown.toast() && shown.toast()->lines() == splitToastLines(kChangeUnderWay); }));
      file = toNativePath(entry->getFileName());
      ASSERT_TRUE(std::filesystem::is_regular_file(toNativePath(shelf::unlistedPath(entry->getFileName()))))
          << "the download wrote no file";
      EXPECT_FALSE(std::filesystem::exists(file)) << "the book's file is named before its row lists it";
      if (outlasting) {
        ASSERT_TRUE(testing::waitUntil([&] {
          return shown.toast() &&
                 shown.toast()->lines() ==
                     refusedUnderAHold(u"다운로드 결과를 서재에 기록하지 못하였습니다.", u"기록하지 못한 책: 겨울 숲");
        }));
        testing::saveScreenshot(*window_, QStringLiteral("library-download-record-refused"));
        EXPECT_EQ(entry->getDownloadState(), 0);
      }
    }
    ASSERT_TRUE(testing::waitUntil([&] { return !view().libraryWriting(); }));
    EXPECT_EQ(recorded(), !outlasting);
    EXPECT_EQ(entry->getDownloadState(), outlasting ? 0 : 2);
    EXPECT_EQ(std::filesystem::exists(file), !outlasting) << "the book folder and the rows differ";
    EXPECT_FALSE(std::filesystem::exists(toNativePath(shelf::unlistedPath(entry->getFileName()))));
    view().resetView(1);
    EXPECT_EQ(view().items()[indexOf(u"겨울 숲")]->getDownloadTime() != 0, !outlasting)
        << "the list and the row differ";
  }
}

// The view closed while a finished download's row waits for another
// program's hold: the row's write ends not made, and the file it would
// have listed goes with it, so the book folder holds no book the library
// does not know.
TEST_F(LibraryViewTest, AViewClosedWhileADownloadsRowWaitsLeavesNoFileTheRowsDoNotList) {
  if (!view().adultView()) view().onAdultSwitch();
  const int book = indexOf(u"겨울 숲");
  ASSERT_GE(book, 0);
  const FW::RefPtr<BookDTO> entry = view().items()[book];
  std::filesystem::path file;
  {
    lumeno::testing::HeldSqliteFile holder(toNativePath(library_files::libraryFile(library_files::kDownloadFile)),
                                           lumeno::testing::HeldSqliteFile::Hold::Exclusive);
    ASSERT_TRUE(holder.held());
    CSub1Dlg& shown = view();
    shown.onEntryDoubleClicked(book);
    ASSERT_TRUE(testing::waitUntil(
        [&] { return shown.toast() && shown.toast()->lines() == splitToastLines(kChangeUnderWay); }));
    file = toNativePath(entry->getFileName());
    const std::filesystem::path unlisted = toNativePath(shelf::unlistedPath(entry->getFileName()));
    ASSERT_TRUE(std::filesystem::is_regular_file(unlisted)) << "the download wrote no file";
    window_.reset();
    EXPECT_FALSE(std::filesystem::exists(file)) << "a file no row lists was left in the book folder";
    EXPECT_FALSE(std::filesystem::exists(unlisted));
  }
  const FW::RefPtr<SQLiteDatabase> rows =
      SQLiteDatabase::create(library_files::libraryFile(library_files::kDownloadFile));
  ASSERT_TRUE(rows->open());
  EXPECT_EQ(rows->compileStatement(u"select count(*) from download where book_num = '100000005' and download_time > 0")
                ->simpleQueryForLong(),
            0)
      << "the row was written after all";
  rows->close();
}

// A shelf killed while a finished download's row waited leaves the file
// under its unlisted name; the book's next download replaces it, so such
// files never pile up, and the book's file is the whole new one.
TEST_F(LibraryViewTest, AFileLeftUnlistedIsReplacedByTheBooksNextDownload) {
  if (!view().adultView()) view().onAdultSwitch();
  const int book = indexOf(u"겨울 숲");
  ASSERT_GE(book, 0);
  const FW::RefPtr<BookDTO> entry = view().items()[book];
  const std::u16string path =
      shelf::BookFileDownload(window_->getShelf()->getRegistry()->getBookFolder()).localPath(*entry);
  const std::filesystem::path unlisted = toNativePath(shelf::unlistedPath(path));
  std::filesystem::create_directories(unlisted.parent_path());
  std::ofstream(unlisted) << "left by a killed shelf";
  view().onEntryDoubleClicked(book);
  ASSERT_TRUE(testing::waitUntil([&] { return entry->getDownloadState() == 2; }));
  EXPECT_FALSE(std::filesystem::exists(unlisted));
  BookPackage* package = BookPackage_open(path.c_str());
  EXPECT_NE(package, nullptr) << "the book's file is the whole new one";
  BookPackage_close(&package);
}

// A finished download whose file cannot take its name (a network folder
// refusing the rename, a full disk) is the download's failure: the person
// is told with its cause, no row lists a file under a name it lacks, no
// file is left behind, and the book asked to open once downloaded is not
// handed to the reader (which could only call it damaged).  A listed book
// whose file went missing is fetched again when opened, never handed on.
TEST_F(LibraryViewTest, ADownloadWhoseFileCannotTakeItsNameIsToldAsFailedAndNeverListed) {
  if (!view().adultView()) view().onAdultSwitch();
  struct RenamesRefused {
    explicit RenamesRefused(int error) { lumenoRefuseRenames(".unlisted", error); }
    ~RenamesRefused() { lumenoRefuseRenames("", 0); }
  };
  struct Case {
    const char* name;
    int error;
    bool listedBefore;  // downloaded before, its file since gone
    bool askedToOpen;   // by a store link, once downloaded
    std::u16string cause;
  } cases[] = {
      {"a full disk", ENOSPC, false, true, u"디스크의 남은 공간을 확인해 주세요."},
      {"a folder refusing it", EACCES, false, false,
       u"책 폴더에 쓸 수 없습니다.\n읽기 전용 디스크인지, 쓰기 권한을 확인해 주세요."},
      {"another folder's disk", EXDEV, false, true,
       u"책 폴더에 쓰는 중 오류가 났습니다.(오류코드:18)\n잠시 뒤 다시 시도해 주세요."},
      {"a listed book whose file is gone", EACCES, true, true,
       u"책 폴더에 쓸 수 없습니다.\n읽기 전용 디스크인지, 쓰기 권한을 확인해 주세요."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view().resetView(1);
    const int book = indexOf(u"겨울 숲");
    ASSERT_GE(book, 0);
    FW::RefPtr<BookDTO> entry = view().items()[book];
    const std::u16string path =
        shelf::BookFileDownload(window_->getShelf()->getRegistry()->getBookFolder()).localPath(*entry);
    if (c.listedBefore) {
      ASSERT_NO_FATAL_FAILURE(downloadWinterForest(entry));
      std::filesystem::remove(toNativePath(path));
    }
    if (view().toast()) view().toast()->hide();
    std::filesystem::remove(argsOf("Lumeno"));
    {
      const RenamesRefused refused(c.error);
      if (c.askedToOpen) {
        entry->setViewFlag(true);
        view().downloadBooks({entry});
      } else {
        view().onEntryDoubleClicked(book);
      }
      ASSERT_TRUE(testing::waitUntil([&] { return view().toast() && view().toast()->isVisible(); }));
    }
    EXPECT_EQ(toastLines(),
              splitToastLines(u"겨울 숲 다운로드에 실패하였습니다.\n받은 파일을 책 폴더에 저장하지 못하였습니다.\n" +
                              c.cause));
    if (c.error == EACCES && !c.listedBefore)
      testing::saveScreenshot(*window_, QStringLiteral("library-download-not-named"));
    EXPECT_EQ(entry->getDownloadState(), 0);
    const FW::RefPtr<DownloadDTO> row = library().selectDownload(entry->getDownloadId());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->getDownloadTime() != 0, c.listedBefore) << "the row changed for a download that failed";
    EXPECT_FALSE(std::filesystem::exists(toNativePath(path)));
    EXPECT_FALSE(std::filesystem::exists(toNativePath(shelf::unlistedPath(path)))) << "a failed download's file stays";
    EXPECT_FALSE(std::filesystem::exists(argsOf("Lumeno"))) << "a missing file was handed to the reader";
    entry->setViewFlag(false);
  }
}

// A download the store refuses is reported in the toast, and its entry is
// left not downloaded, so a later double-click tries again.
TEST_F(LibraryViewTest, ARefusedDownloadIsReportedAndLeftToTryAgain) {
  auto row = OrderDTO::create();
  row->setUserNum(u"1000001");
  row->setBookNum(u"999999999");
  row->setSplitNum(u"01");
  row->setFileType(u"0");
  row->setTitle(u"없는 책");
  row->setServiceType(u"buy");
  shelf::BookShelf merge(window_->getShelf()->getLibraryRef());
  DTOList<BookDTO> missing = merge.addBook(u"1000001", *row, shelf::VantiroShelf::defaultBookshelfId);
  ASSERT_EQ(missing.size(), 1u);
  view().downloadBooks(missing);
  ASSERT_TRUE(testing::waitUntil([&] { return !toastLines().empty(); }));
  EXPECT_EQ(toastLines(),
            (std::vector<std::u16string>{u"없는 책 오류가 발생 하였습니다.\n", u"오류코드:-2 구매 정보가 없습니다."}));
  EXPECT_EQ(missing.front()->getDownloadState(), 0);
  EXPECT_EQ(library().selectDownloadByBookNum(u"999999999", u"01", u"0")->getDownloadTime(), 0);
}

TEST_F(LibraryViewTest, AQueuedBookKeepsItsBadgeWhenTheListIsReadAgain) {
  if (!view().adultView()) view().onAdultSwitch();
  // The transfer stalls half way, so the book stays on the download strip.
  const lumeno::testing::HeldTransfer hold(surroundings_.simulator(), "shelf.book_file");
  ASSERT_TRUE(hold.held());
  const int book = indexOf(u"겨울 숲");
  ASSERT_GE(book, 0);
  view().onEntryDoubleClicked(book);
  ASSERT_TRUE(testing::waitUntil([&] { return !surroundings_.simulator().requestsOf("shelf.book_file").empty(); }));

  view().resetView(1);  // the list read anew, as after a filter, sort or search change
  const int again = indexOf(u"겨울 숲");
  ASSERT_GE(again, 0);
  EXPECT_EQ(view().items()[again]->getDownloadState(), 1);

  view().downloadDialog()->onCancel();
  ASSERT_TRUE(testing::waitUntil([&] { return view().items()[again]->getDownloadState() == 0; }));
  view().resetView(1);
  EXPECT_EQ(view().items()[indexOf(u"겨울 숲")]->getDownloadState(), 0);
}

TEST_F(LibraryViewTest, DoubleClicksDownloadOpenAndRemove) {
  if (!view().adultView()) view().onAdultSwitch();
  // A book not downloaded is queued once and downloaded; once downloaded a
  // double-click opens it in the reader.
  const int book = indexOf(u"겨울 숲");
  ASSERT_GE(book, 0);
  const FW::RefPtr<BookDTO> entry = view().items()[book];
  view().onEntryDoubleClicked(book);
  EXPECT_EQ(entry->getDownloadState(), 1);
  view().onEntryDoubleClicked(book);
  ASSERT_TRUE(view().downloadDialog());
  EXPECT_EQ(view().downloadDialog()->state().jobCount, 1u) << "queued once";
  testing::saveScreenshot(*window_, QStringLiteral("library-list-queued"));
  ASSERT_TRUE(testing::waitUntil([&] { return entry->getDownloadState() == 2; }));
  EXPECT_NE(entry->getDownloadTime(), 0);
  const std::string path = utf16ToUtf8(entry->getFileName());
  EXPECT_TRUE(path.ends_with("10000000501.bpub")) << path;
  EXPECT_TRUE(testing::waitUntil([&] { return std::filesystem::is_regular_file(path); }));
  auto stored = library().selectBookByBookFile(u"100000005", u"01", u"A");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->getFileName(), entry->getFileName()) << "the download is recorded";
  EXPECT_FALSE(std::filesystem::exists(argsOf("Lumeno")));
  view().onEntryDoubleClicked(indexOf(u"겨울 숲"));
  ASSERT_TRUE(testing::waitUntil([&] { return std::filesystem::exists(argsOf("Lumeno")); }));
  EXPECT_EQ(firstArgOf("Lumeno"), "/file:\"" + path + "\"");

  // An audio book's volume downloads, then opens in the player.
  FW::RefPtr<BookDTO> volume;
  ASSERT_NO_FATAL_FAILURE(downloadFirstSoundVolume(volume));
  view().onEntryDoubleClicked(0);
  ASSERT_TRUE(testing::waitUntil([&] { return std::filesystem::exists(argsOf("Sonaro")); }));
  EXPECT_TRUE(firstArgOf("Sonaro").ends_with(".baud\"")) << firstArgOf("Sonaro");
  view().leaveGroup();

  // A downloaded rental whose time is over is removed with its entry.
  const int expired = indexOf(testing::kExpiredRentalTitle);
  ASSERT_GE(expired, 0);
  const FW::RefPtr<BookDTO> rental = view().items()[expired];
  rental->setDownloadTime(1);
  rental->setFileName(u"/nonexistent/300000011019.kpub");
  library().updateDownloadFile(rental.get());
  view().resetView(1);
  const size_t shown = view().items().size();
  const int expiredAt = indexOf(testing::kExpiredRentalTitle);
  // Read at once: view() waits for the delete, and a slow one replaces the
  // notice with the change's own.
  CSub1Dlg& list = view();
  list.onEntryDoubleClicked(expiredAt);
  ASSERT_TRUE(list.toast());
  EXPECT_EQ(list.toast()->lines(), std::vector<std::u16string>{u"기간 만료되었습니다."});
  EXPECT_EQ(view().items().size(), shown - 1);
  EXPECT_EQ(indexOf(testing::kExpiredRentalTitle), -1);
  EXPECT_EQ(library().getAllBookCount(), library_.books - 1);
}

// A reader or player whose program file is missing or damaged cannot be
// started: the double-click says so instead of ending in nothing.
TEST_F(LibraryViewTest, AProgramThatCannotBeStartedIsTold) {
  if (!view().adultView()) view().onAdultSwitch();
  FW::RefPtr<BookDTO> entry;
  ASSERT_NO_FATAL_FAILURE(downloadWinterForest(entry));
  FW::RefPtr<BookDTO> volume;
  ASSERT_NO_FATAL_FAILURE(downloadFirstSoundVolume(volume));
  view().leaveGroup();

  struct Case {
    const char* what;
    std::string bytes;  // the program file's; none: it is missing
    bool missing;
  };
  // A header of a 64-bit program with no segment to load, as a cut or
  // stand-in file may be.
  std::string noSegments(
      "\x7f"
      "ELF\x02\x01\x01",
      7);
  noSegments.resize(64, '\0');
  noSegments[16] = 2;   // an executable
  noSegments[18] = 62;  // x86-64
  noSegments[20] = 1;   // version
  const Case cases[] = {
      {"missing", "", true},
      {"not-a-program", "these are not a program's bytes", false},
      {"no-segments", noSegments, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* program : {"Lumeno", "Sonaro"}) {
      std::filesystem::remove(install_.path() / program);
      if (!c.missing) {
        lumeno::testing::writeFile(install_.path() / program, c.bytes);
        std::filesystem::permissions(install_.path() / program, std::filesystem::perms::owner_all);
      }
    }
    view().resetView(1);
    view().onEntryDoubleClicked(indexOf(u"겨울 숲"));
    ASSERT_TRUE(view().toast());
    EXPECT_TRUE(view().toast()->isVisible());
    EXPECT_EQ(toastLines(), splitToastLines(u"뷰어(Lumeno)를 실행하지 못하였습니다.\n프로그램을 다시 설치해 주세요."));
    testing::saveScreenshot(*window_, QStringLiteral("library-reader-not-started-%1").arg(QLatin1String(c.what)));

    view().onEntryDoubleClicked(indexOf(u"소리 이야기"));
    ASSERT_TRUE(view().groupView());
    view().onEntryDoubleClicked(0);
    EXPECT_EQ(toastLines(),
              splitToastLines(u"오디오북 플레이어(Sonaro)를 실행하지 못하였습니다.\n프로그램을 다시 설치해 주세요."));
    view().leaveGroup();
  }
}

// A downloaded book whose file went missing or was cut short is fetched
// again by a double-click or by the store's hand-over, its new file
// replacing the damaged one, and then opens.
TEST_F(LibraryViewTest, ABookWhoseFileIsDamagedIsDownloadedAgainAndOpens) {
  if (!view().adultView()) view().onAdultSwitch();
  FW::RefPtr<BookDTO> entry;
  ASSERT_NO_FATAL_FAILURE(downloadWinterForest(entry));
  const std::filesystem::path path = toNativePath(entry->getFileName());
  const uintmax_t whole = std::filesystem::file_size(path);

  const struct Damage {
    const char* name;
    bool byHandOver;
    void (*harm)(const std::filesystem::path&);
  } damages[] = {
      {"cut in half", false,
       [](const std::filesystem::path& file) {
         std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
       }},
      {"emptied", true, [](const std::filesystem::path& file) { std::filesystem::resize_file(file, 0); }},
      {"removed", false, [](const std::filesystem::path& file) { std::filesystem::remove(file); }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    damage.harm(path);
    const size_t requests = surroundings_.simulator().requestsOf("shelf.book_file").size();
    std::filesystem::remove(argsOf("Lumeno"));
    if (damage.byHandOver) {
      DTOList<BookDTO> handed{entry};
      view().downloadBooks(handed);
    } else {
      view().onEntryDoubleClicked(indexOf(u"겨울 숲"));
    }
    ASSERT_TRUE(testing::waitUntil([&] {
      return surroundings_.simulator().requestsOf("shelf.book_file").size() > requests &&
             entry->getDownloadState() == 2;
    }));
    ASSERT_TRUE(testing::waitUntil([&] {
      std::error_code error;
      return std::filesystem::file_size(path, error) == whole;
    }));
    BookPackage* package = BookPackage_open(entry->getFileName().c_str());
    EXPECT_NE(package, nullptr) << "the new file is a whole package";
    BookPackage_close(&package);
    EXPECT_FALSE(std::filesystem::exists(argsOf("Lumeno"))) << "no damaged file is handed to the reader";
    view().onEntryDoubleClicked(indexOf(u"겨울 숲"));
    ASSERT_TRUE(testing::waitUntil([&] { return std::filesystem::exists(argsOf("Lumeno")); }));
    EXPECT_EQ(firstArgOf("Lumeno"), "/file:\"" + utf16ToUtf8(entry->getFileName()) + "\"");
  }
}

// A double-click while the new file of a damaged book is still on its way
// hands the reader nothing (the damaged file is still the one on disk);
// once the new file is whole, the next double-click opens it.
TEST_F(LibraryViewTest, ADamagedBookOpensOnlyOnceItsNewFileIsWhole) {
  if (!view().adultView()) view().onAdultSwitch();
  const FW::RefPtr<BookDTO> entry = view().items()[indexOf(u"겨울 숲")];
  view().onEntryDoubleClicked(indexOf(u"겨울 숲"));
  ASSERT_TRUE(testing::waitUntil([&] { return entry->getDownloadState() == 2; }));
  const std::filesystem::path path = toNativePath(entry->getFileName());
  ASSERT_TRUE(testing::waitUntil([&] { return std::filesystem::is_regular_file(path); }));
  std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
  const auto bookFileRequests = [&] { return surroundings_.simulator().requestsOf("shelf.book_file").size(); };
  const size_t before = bookFileRequests();

  // The new file's transfer stalls half way, so it is on its way while the
  // person double-clicks again; then it is cancelled and fetched once more.
  const lumeno::testing::HeldTransfer hold(surroundings_.simulator(), "shelf.book_file");
  ASSERT_TRUE(hold.held());
  view().onEntryDoubleClicked(indexOf(u"겨울 숲"));
  ASSERT_TRUE(testing::waitUntil([&] { return bookFileRequests() > before; }));
  view().onEntryDoubleClicked(indexOf(u"겨울 숲"));
  view().downloadDialog()->onCancel();
  ASSERT_TRUE(testing::waitUntil([&] { return entry->getDownloadState() == 0; }));
  view().onEntryDoubleClicked(indexOf(u"겨울 숲"));
  ASSERT_TRUE(testing::waitUntil([&] { return bookFileRequests() > before + 1 && entry->getDownloadState() == 2; }));
  // A reader the click on the way had started would have written its start
  // long since, while the file was fetched again.
  const std::filesystem::path starts = install_.path() / "Lumeno.starts";
  EXPECT_FALSE(std::filesystem::exists(starts)) << "a reader was handed the damaged file";

  view().onEntryDoubleClicked(indexOf(u"겨울 숲"));
  ASSERT_TRUE(testing::waitUntil([&] { return lumeno::testing::readFile(starts).ends_with('\n'); }));
  EXPECT_EQ(lumeno::testing::readFile(starts), "/file:\"" + utf16ToUtf8(entry->getFileName()) + "\"\n");
  BookPackage* package = BookPackage_open(entry->getFileName().c_str());
  EXPECT_NE(package, nullptr) << "the file it opens is whole";
  BookPackage_close(&package);
}

TEST_F(LibraryViewTest, ABookClosedInTheReaderShowsItsReadingStateInTheListAndTheGrid) {
  if (!view().adultView()) view().onAdultSwitch();
  const int book = indexOf(u"겨울 숲");
  ASSERT_GE(book, 0);
  const FW::RefPtr<BookDTO> entry = view().items()[book];
  EXPECT_EQ(entry->getLastReadTime(), 0);  // new: the NEW mark and 0 %

  // The reader writes the book's last read time and progress as it closes.
  auto row = library().selectDownload(entry->getDownloadId());
  ASSERT_TRUE(row);
  row->setLastReadTime(1767200000);
  row->setReadProgress(u"4.3");
  library().updateLastRead(row.get());
  EXPECT_EQ(entry->getLastReadTime(), 0);

  // Its window gone, the shelf's is active again.
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(window_.get(), &activate);
  EXPECT_EQ(entry->getLastReadTime(), 1767200000);
  EXPECT_EQ(entry->getReadProgress(), u"4.3");
  EXPECT_EQ(view().items()[book].get(), entry.get()) << "the list stays where it was";
  testing::saveScreenshot(*window_, QStringLiteral("library-list-read"));

  // The recent reads' shelf lists it at once.
  view().resetView(0);
  ASSERT_FALSE(view().items().empty());
  EXPECT_EQ(view().items()[0]->getTitle(), u"겨울 숲");

  // The grid draws the progress along the cover's foot.
  view().resetView(1);
  if (!view().thumbnailMode()) view().onViewSwitch();
  ASSERT_TRUE(view().thumbnailMode());
  const int shown = indexOf(u"겨울 숲");
  ASSERT_GE(shown, 0);
  const auto [drawn, cover] = gridCard(shown);
  EXPECT_EQ(drawn.pixelColor(cover.left() + 2, cover.bottom() - 1), QColor(243, 130, 88));
  EXPECT_NE(drawn.pixelColor(cover.left() + cover.width() / 2, cover.bottom() - 1), QColor(243, 130, 88));
  testing::saveScreenshot(*window_, QStringLiteral("library-grid-read"));
}

// The list shows a serial as one group row, so the episode the reader
// closed has no row of its own: the recent reads' count still takes it.
TEST_F(LibraryViewTest, AnEpisodeReadWhileItsSerialIsListedCountsAmongTheRecentReads) {
  const int serial = indexOf(u"연재 소설");
  ASSERT_GE(serial, 0);
  view().onEntryDoubleClicked(serial);
  ASSERT_TRUE(view().groupView());
  ASSERT_FALSE(view().items().empty());
  const int32_t episode = view().items()[0]->getDownloadId();
  view().leaveGroup();
  const auto recentCount = [&] { return view().shelfList()->rows()[0]->getBookCount(); };
  const int32_t before = recentCount();

  auto row = library().selectDownload(episode);
  ASSERT_TRUE(row);
  row->setLastReadTime(1767200000);
  row->setReadProgress(u"12.5");
  library().updateLastRead(row.get());
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(window_.get(), &activate);
  EXPECT_EQ(recentCount(), before + 1);
}

// A group's one row stands for its volumes: once one is read, the row in
// the list and the card in the grid show how far, as the reader last showed.
TEST_F(LibraryViewTest, AGroupsRowShowsTheProgressOfItsVolumeReadLast) {
  struct Case {
    const char16_t* group;
    const char16_t* progress;
    int filled;  // pixels of the bar's orange part
  };
  const Case cases[] = {{u"두 권 이야기", u"45.25", 45}, {u"연재 소설", u"80", 80}};
  int64_t time = 1767200000;
  for (const Case& c : cases) {
    SCOPED_TRACE(utf16ToUtf8(c.group));
    const FW::RefPtr<DownloadDTO> volume = firstVolumeOf(c.group);
    ASSERT_TRUE(volume);
    if (view().thumbnailMode()) view().onViewSwitch();
    readAndCloseInTheReader(*volume, ++time, c.progress);
    const int index = indexOf(c.group);
    ASSERT_GE(index, 0);
    EXPECT_EQ(view().items()[index]->getReadProgress(), c.progress);
    EXPECT_EQ(view().items()[index]->getLastReadTime(), time);

    CBookListCtrl& list = *view().bookList();
    list.scrollToRow(index);
    const QImage listed = list.viewport()->grab().toImage();
    const QPoint bar = list.rowRect(index).topLeft() + QPoint(210, 151);
    EXPECT_EQ(listed.pixelColor(bar + QPoint(c.filled - 1, 0)), QColor(243, 130, 88));
    EXPECT_EQ(listed.pixelColor(bar + QPoint(c.filled + 1, 0)), QColor(193, 193, 193));
    testing::saveScreenshot(*window_, QStringLiteral("library-list-group-read"));

    view().onViewSwitch();
    const auto [carded, cover] = gridCard(index);
    EXPECT_EQ(carded.pixelColor(cover.left() + 2, cover.bottom() - 1), QColor(243, 130, 88));
    testing::saveScreenshot(*window_, QStringLiteral("library-grid-group-read"));
    view().onViewSwitch();
  }
}

// Outside its opened group a volume or an episode is named with its book.
TEST_F(LibraryViewTest, TheRecentReadsNameEachVolumeWithItsBook) {
  const FW::RefPtr<DownloadDTO> volume = firstVolumeOf(u"두 권 이야기");
  const FW::RefPtr<DownloadDTO> episode = firstVolumeOf(u"연재 소설");
  ASSERT_TRUE(volume && episode);
  if (view().thumbnailMode()) view().onViewSwitch();
  readAndCloseInTheReader(*volume, 1767200001, u"45.25");
  readAndCloseInTheReader(*episode, 1767200002, u"10");
  struct Case {
    int shelfRow;
    const char16_t* group;  // opened, or none
    std::vector<std::u16string> titles;
  };
  const Case cases[] = {
      {0, nullptr, {u"연재 소설-1화", u"두 권 이야기-1권"}},
      {1, u"두 권 이야기", {u"1권", u"2권"}},
  };
  for (const Case& c : cases) {
    view().resetView(c.shelfRow);
    if (c.group) view().onEntryDoubleClicked(indexOf(c.group));
    std::vector<std::u16string> titles;
    for (int row = 0; row < static_cast<int>(view().items().size()); ++row)
      titles.push_back(view().bookList()->rowTitle(row));
    EXPECT_EQ(titles, c.titles);
  }
  view().resetView(0);
  testing::saveScreenshot(*window_, QStringLiteral("library-recent-reads"));
}

// The hint over the recent reads stands on white only under its words.
TEST_F(LibraryViewTest, TheRecentReadsHintLeavesNoEmptyBox) {
  view().resetView(0);
  QLabel* hint = nullptr;
  for (QLabel* label : view().findChildren<QLabel*>())
    if (label->text() == QStringLiteral("최근에 읽은 도서가 최대 10권까지 자동 보관됩니다.")) hint = label;
  ASSERT_TRUE(hint);
  ASSERT_TRUE(hint->isVisible());
  const QImage drawn = view().grab().toImage();
  const int wordsEnd = hint->x() + QFontMetrics(hint->font()).horizontalAdvance(hint->text());
  EXPECT_EQ(drawn.pixelColor(wordsEnd + 8, hint->y() + hint->height() / 2), QColor(250, 250, 250));
  testing::saveScreenshot(*window_, QStringLiteral("library-recent-hint"));
}

// The player keeps no reading place: opening an audio book from the shelf
// is reading it, its new mark goes and it joins the recent reads.
TEST_F(LibraryViewTest, AnAudioBookOpenedFromTheShelfCountsAsRead) {
  FW::RefPtr<BookDTO> volume;
  ASSERT_NO_FATAL_FAILURE(downloadFirstSoundVolume(volume));
  EXPECT_EQ(view().items()[0]->getLastReadTime(), 0) << "new until opened";
  for (int open = 1; open <= 2; ++open) {
    std::filesystem::remove(argsOf("Sonaro"));
    view().onEntryDoubleClicked(0);
    ASSERT_TRUE(testing::waitUntil([&] { return std::filesystem::exists(argsOf("Sonaro")); }));
    EXPECT_NE(view().items()[0]->getLastReadTime(), 0) << "the new mark stays after opening " << open;
  }
  view().resetView(0);
  ASSERT_FALSE(view().items().empty());
  EXPECT_EQ(view().items()[0]->getDownloadId(), volume->getDownloadId());
  EXPECT_EQ(view().shelfList()->rows()[0]->getBookCount(), 1);
}

// A file neither the reader nor the player takes (a picture pack, an .epb
// book) is told as such, centred over the library and long enough to be
// read: when a store link's list asked it to open once downloaded, and when
// double-clicked after.
TEST_F(LibraryViewTest, AFileTheShelfDoesNotOpenIsToldOverTheLibrary) {
  // Away from the screen's corner, so a place counted from the window is
  // not the same as one counted from the screen.
  window_->move(240, 160);
  ASSERT_TRUE(testing::waitUntil([&] { return window_->pos() == QPoint(240, 160); }));
  for (const std::u16string title : {u"사진 모음", u"작은 정원"}) {
    SCOPED_TRACE(utf16ToUtf8(title));
    const int index = indexOf(title);
    ASSERT_GE(index, 0);
    const FW::RefPtr<BookDTO> entry = view().items()[size_t(index)];
    for (const bool linked : {true, false}) {
      SCOPED_TRACE(linked ? "once downloaded" : "double-clicked");
      if (view().toast()) view().toast()->hide();
      if (linked) {
        entry->setViewFlag(true);
        view().downloadBooks({entry});
      } else {
        view().onEntryDoubleClicked(index);
      }
      ASSERT_TRUE(testing::waitUntil([&] { return view().toast() && view().toast()->isVisible(); }));
      EXPECT_NE(entry->getDownloadTime(), 0);
      EXPECT_EQ(toastLines(), std::vector<std::u16string>{u"이 파일 형식은 열 수 없습니다."});
      EXPECT_GE(view().toast()->duration(), 2000) << "gone before it is read";
      const QPoint centre = QRect(view().mapToGlobal(QPoint(0, 0)), view().size()).center();
      EXPECT_NEAR(view().toast()->geometry().center().x(), centre.x(), 1);
      EXPECT_NEAR(view().toast()->geometry().center().y(), centre.y(), 1);
    }
  }
  testing::saveScreenshot(*window_, QStringLiteral("library-refused-file"));
  EXPECT_FALSE(std::filesystem::exists(argsOf("Lumeno")));
}

// A series of one volume is listed as that volume on its shelf and opens
// from there: opening it is reading the volume, as from the series' own list.
TEST_F(LibraryViewTest, AnAudioBookOfOneVolumeOpenedFromItsShelfCountsAsRead) {
  FW::RefPtr<BookDTO> volume;
  ASSERT_NO_FATAL_FAILURE(downloadFirstSoundVolume(volume));
  for (const auto& other : EntryList(view().items()))
    if (other->getDownloadId() != volume->getDownloadId()) library().deleteBook(other.get());
  view().resetView(1);
  const int index = indexOf(u"소리 이야기");
  ASSERT_GE(index, 0);
  ASSERT_EQ(view().items()[size_t(index)]->getFileName(), volume->getFileName()) << "not listed as its volume";
  for (int open = 1; open <= 2; ++open) {
    std::filesystem::remove(argsOf("Sonaro"));
    view().onEntryDoubleClicked(index);
    ASSERT_TRUE(testing::waitUntil([&] { return std::filesystem::exists(argsOf("Sonaro")); }));
    ASSERT_FALSE(view().groupView());
    EXPECT_NE(view().items()[size_t(index)]->getLastReadTime(), 0) << "the new mark stays after opening " << open;
  }
  view().resetView(1);
  EXPECT_NE(view().items()[size_t(indexOf(u"소리 이야기"))]->getLastReadTime(), 0) << "new again on the next listing";
  view().resetView(0);
  ASSERT_EQ(view().items().size(), 1u) << "not among the recent reads";
  EXPECT_EQ(view().items()[0]->getTitle(), u"소리 이야기");
  EXPECT_EQ(view().shelfList()->rows()[0]->getBookCount(), 1);
}

}  // namespace
}  // namespace lumeno::shelfapp
