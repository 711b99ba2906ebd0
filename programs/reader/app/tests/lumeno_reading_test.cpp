// Reading the sample EPUB in the main window with the real EPUB player: the
// keys turn pages, a drag selects text and shows the tool-tip, a link moves
// to its chapter, and the reading position saved on closing is where the
// next start opens.  Screenshots of the window's states are written to the
// shots folder of the build for a person to look at: one page, two pages,
// the wide view, a selection with the tool-tip, the alert and the
// annotation window.
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <cmath>
#include <map>
#include <thread>
#include <vector>

#include "reader/read_info_context.h"
#include "reader_app/annotate_dlg.h"
#include "reader_app/main_window_geometry.h"
#include "reader_app/note_marks.h"
#include "reader_app/page_slider.h"
#include "reader_app/reader_events.h"
#include "reader_app/reading_dialog_window_host.h"
#include "reader_app/tool_tip_dlg.h"
#include "reader_epub/epub_family_player.h"
#include "reader_epub/register_players.h"
#include "reading_dialogs/contents_dlg.h"
#include "sample_books/sample_epub.h"
#include "ui/widget_png.h"
#include "window_fixture.h"

namespace Qorin::testing {
namespace {

// The library's reading positions, kept in memory across windows.
std::map<std::u16string, MarkablePosition>& StoredPositions() {
  static std::map<std::u16string, MarkablePosition> positions;
  return positions;
}
// Places stored by their content file's start, as a place taken over from
// the store is: found by laying the book out up to that file.
std::map<std::u16string, std::u16string>& StoredContentFiles() {
  static std::map<std::u16string, std::u16string> files;
  return files;
}

class MemoryNotes : public ReadInfoContext {
 public:
  MemoryNotes(COstraNav& engine, std::u16string book) : engine_(engine), book_(std::move(book)) {}
  bool HasLibraryTable() override { return true; }
  MarkablePosition LoadLastReadPage() override {
    const auto file = StoredContentFiles().find(book_);
    if (file == StoredContentFiles().end()) return StoredPositions()[book_];
    return engine_.GetMarkablePosition(engine_.GetLink(file->second, u"").value_or(PageIndex{0}));
  }
  std::u16string LastReadContentFile() override {
    const auto file = StoredContentFiles().find(book_);
    return file == StoredContentFiles().end() ? std::u16string() : file->second;
  }
  bool SaveLastReadPage(PageIndex page, double) override {
    StoredContentFiles().erase(book_);
    StoredPositions()[book_] = engine_.GetMarkablePosition(page);
    return true;
  }
  const std::vector<BookmarkItem>& LoadBookmarks() override { return bookmarks_; }
  const std::vector<CScrap>& LoadScraps() override { return scraps_; }
  bool AddBookmark(const BookmarkItem&) override { return false; }
  void DeleteBookmark(const BookmarkItem&) override {}
  bool AddScrap(int32_t, int32_t, int32_t, std::u16string_view, std::u16string_view) override { return true; }
  bool RemoveScrap(int32_t, int32_t, int32_t) override { return true; }
  bool UpdateScrapMemo(int32_t, int32_t, int32_t, std::u16string_view) override { return true; }

 private:
  COstraNav& engine_;
  std::u16string book_;
  std::vector<BookmarkItem> bookmarks_;
  std::vector<CScrap> scraps_;
};

// Turns with the window's event loop (a timer without interval fires once
// a turn) and keeps the most content files of a book laid out for the first
// time between two turns: how much layout held the window's thread away from
// its events at once.  With the player laying out one file a slice, a move
// or an idle step that keeps to its slices lays out a file or two a turn;
// one that lays out the files before its place in one go, hundreds.
class LayoutPerTurn {
 public:
  // `pending`: the files still waiting for their first layout.
  explicit LayoutPerTurn(std::function<int32_t()> pending, std::function<void()> eachTurn = {})
      : pending_(std::move(pending)), last_(pending_()) {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this, eachTurn = std::move(eachTurn)] {
      Count();
      if (eachTurn) eachTurn();
    });
    timer_.start();
  }
  // The most files a turn laid out since the last call, the turn under way
  // included.
  int32_t TakeMost() {
    Count();
    const int32_t most = most_;
    most_ = 0;
    return most;
  }

 private:
  void Count() {
    const int32_t now = pending_();
    most_ = std::max(most_, last_ - now);
    last_ = now;
  }

  std::function<int32_t()> pending_;
  int32_t last_ = 0, most_ = 0;
  QTimer timer_;
};

// The values a progress bar showed at each of its paints, but for those of
// a picture taken of the window.
class BarPaints : public QObject {
 public:
  explicit BarPaints(QProgressBar& bar) : bar_(bar) { bar_.installEventFilter(this); }
  ~BarPaints() override { bar_.removeEventFilter(this); }
  int Count() const { return int(values_.size()); }
  // Paints that showed what the paint before them showed.
  int Repeated() const {
    int repeated = 0;
    for (size_t i = 1; i < values_.size(); ++i) repeated += values_[i] == values_[i - 1];
    return repeated;
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !grabbing) values_.push_back(bar_.value());
    return false;
  }
  bool grabbing = false;

 private:
  QProgressBar& bar_;
  std::vector<int> values_;
};

// Files a turn of the window's event loop may lay out: a slice, and the
// idle step's slice that may come in the same turn.
constexpr int32_t kFilesATurn = 2;
// The chapters of the book the far moves are made in: the files a turn
// lays out are counted, not time, so a few hundred show a move laid out at
// once, in turns that a loaded machine still makes quickly.
constexpr int kFarMoveChapters = 300;

class ReadingTest : public WindowTest {
 protected:
  ReadingTest() {
    RegisterEpubFamilyPlayers(services);
    services.readInfo = [](COstraNav& engine, std::u16string_view book, std::u16string_view) {
      return std::make_unique<MemoryNotes>(engine, std::u16string(book));
    };
    QDir().mkpath(LUMENO_SHOT_DIR);
    lumeno::testing::writeFile(BookPath("sample.epub"), lumeno::samples::makeSampleEpub());
    config->fileArg = lumeno::utf8ToUtf16(BookPath("sample.epub"));
    UseOnePageView();
  }

  void Open() {
    window = std::make_unique<CLumenoDlg>(*host, dialogs);
    window->OnInitDialog();
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(WaitUntil([&] { return window->BookOpened(); }));
  }
  COstra& Book() { return *host->CurrentPlayer(); }
  void Shot(const char* name) { lumeno::ui::SaveWidgetPng(*window, QString(LUMENO_SHOT_DIR "/") + name); }

  // Opens a book of `chapters` short chapters, of which the open lays out
  // only the first few; the rest follow in slices.
  CEpubFamilyPlayer& OpenHugeBook(int chapters) {
    lumeno::testing::writeFile(BookPath("huge.epub"), lumeno::samples::makeLargeEpub(chapters, 2));
    config->fileArg = lumeno::utf8ToUtf16(BookPath("huge.epub"));
    // Never read before: it opens at its start.
    StoredPositions().erase(config->fileArg);
    StoredContentFiles().erase(config->fileArg);
    Open();
    return dynamic_cast<CEpubFamilyPlayer&>(Book());
  }

  // The first point of the shown page whose object is of `kind`, between x
  // `from` and `to` when given.
  std::optional<QPoint> FindObject(int32_t kind, int from = 80, int to = -1) {
    if (to < 0) to = window->width() - 80;
    for (int y = 120; y < window->height() - 100; y += 5)
      for (int x = from; x < to; x += 6)
        if (host->HitTestPage(POINT{x, y}) == kind) return QPoint(x, y);
    return std::nullopt;
  }
};

TEST_F(ReadingTest, KeysDragsLinksAndTheSavedPosition) {
  Open();
  Shot("one-page.png");
  const int32_t pages = Book().GetPageCount();
  ASSERT_GE(pages, 3);
  struct Step {
    Qt::Key key;
    int32_t page;
  } steps[] = {{Qt::Key_Right, 1}, {Qt::Key_Left, 0}, {Qt::Key_End, pages - 1}, {Qt::Key_Home, 0}};
  for (const Step& step : steps) {
    QTest::keyClick(window.get(), step.key);
    EXPECT_EQ(Book().GetCurrentPage(), step.page) << step.key;
  }

  // A drag across text selects it and shows the tool-tip.
  std::optional<QPoint> text = FindObject(2);
  ASSERT_TRUE(text);
  Press(*text);
  HoldLongEnough();
  Move(*text);
  Move(*text + QPoint(160, 0));
  Release(*text + QPoint(160, 0));
  EXPECT_FALSE(window->SelectedText().empty());
  EXPECT_TRUE(window->ToolTip()->isVisible());
  Shot("selection.png");

  // The link in the first chapter leads to the second.
  std::optional<QPoint> link;
  for (int turn = 0; turn < 4 && !(link = FindObject(3)); ++turn) QTest::keyClick(window.get(), Qt::Key_Right);
  ASSERT_TRUE(link);
  const int32_t before = Book().GetCurrentPage();
  Click(*link);
  EXPECT_GT(Book().GetCurrentPage(), before);

  QTest::keyClick(window.get(), Qt::Key_Home);
  QTest::keyClick(window.get(), Qt::Key_Right);
  QTest::keyClick(window.get(), Qt::Key_Right);
  window->close();
  window.reset();

  // The next start opens where the reader left off.
  config->fileArg.clear();
  Open();
  EXPECT_EQ(Book().GetCurrentPage(), 2);
}

// A contents jump far into a huge book that is still being laid out: the
// content files before the entry are laid out in slices, so the window's
// thread keeps handling its events (each turn of its loop lays out a slice
// at most, and turns come while the move waits) and shows the progress
// bar, painted again only when its step changes, and the move ends on the
// entry's first page.  Laid out in one go, the files before the entry would
// all come in one turn.
TEST_F(ReadingTest, AFarContentsJumpLeavesTheWindowAnswering) {
  constexpr int kChapters = kFarMoveChapters;
  constexpr int kTarget = 280;
  CEpubFamilyPlayer& player = OpenHugeBook(kChapters);
  // One file a slice however fast the machine, so the files a turn lays
  // out are the same everywhere.
  player.SetLayoutSliceTime(std::chrono::microseconds(0));
  CEpubEngineWrap& engine = *player.Engine();
  const std::u16string target = lumeno::utf8ToUtf16("chapter" + std::to_string(kTarget) + ".xhtml");
  const std::u16string lastChapter = lumeno::utf8ToUtf16("chapter" + std::to_string(kChapters) + ".xhtml");
  ASSERT_TRUE(engine.IsContentPending(target)) << "the open lays out only the first chapters";

  ReadingDialogWindowHost dialogHost(*window, dialogs);
  CContentsListDlg contents(window.get(), dialogHost);
  contents.SetEngine(&engine);
  ASSERT_EQ(contents.List()->topLevelItem(kTarget - 1)->text(0).toStdString(), std::to_string(kTarget) + "장");

  bool progressShown = false;
  int turnsDuringTheMove = 0;
  BarPaints paints(*window->Progress());
  // Each turn outlasts a display frame, so each turn draws one: the step
  // shown changes every few files, and a frame that finds it unchanged has
  // nothing to paint.
  const double rate = window->screen()->refreshRate() > 1 ? window->screen()->refreshRate() : 60;
  const auto frame = std::chrono::milliseconds(int(std::ceil(1000 / rate)) + 1);
  LayoutPerTurn layout([&] { return engine.PendingContentCount(lastChapter); },
                       [&] {
                         turnsDuringTheMove += window->MoveWaiting();
                         if (window->MoveWaiting()) std::this_thread::sleep_for(frame);
                         if (!progressShown && window->Progress()->isVisible()) {
                           progressShown = true;
                           paints.grabbing = true;
                           Shot("far-jump.png");
                           paints.grabbing = false;
                         }
                       });
  const auto arrived = [&] {
    return !window->MoveWaiting() && engine.GetContentByPage(PageIndex{player.GetCurrentPage()}) == target;
  };
  contents.DoubleClickRow(kTarget - 1);
  ASSERT_TRUE(WaitUntil(arrived));
  EXPECT_LE(layout.TakeMost(), kFilesATurn);
  EXPECT_GT(turnsDuringTheMove, 1) << "the window's events came while the move waited";
  EXPECT_TRUE(progressShown);
  EXPECT_GT(paints.Count(), 1);
  EXPECT_EQ(paints.Repeated(), 0) << "the bar is painted again only for a step it did not show";
  EXPECT_FALSE(window->Progress()->isVisible());
  EXPECT_EQ(engine.GetLink(target, u""), PageIndex{player.GetCurrentPage()});
  EXPECT_FALSE(engine.IsContentPending(target));
}

// End, a click on the page slider, a search hit, a note or the store's place
// (taken over by a Yes to the question) far into the book, right after a
// huge book opened while most of it still waits for its layout, then Home:
// each is one move, and one that needs the files before its place laid out
// lays them out in slices, so the window's thread is never held long (each
// turn of its loop lays out a slice at most, and turns come while the move
// waits) and the progress bar shows meanwhile.  Each lands where it was
// asked, and the slider then shows the page shown.
enum class FirstMove { kEnd, kSlider, kSearchHit, kNote, kStorePlace };
std::string NameOfMove(const ::testing::TestParamInfo<FirstMove>& move) {
  static const char* const kNames[] = {"End", "Slider", "SearchHit", "Note", "StorePlace"};
  return kNames[int(move.param)];
}

class HugeBookMoveTest : public ReadingTest, public ::testing::WithParamInterface<FirstMove> {};

TEST_P(HugeBookMoveTest, LeavesTheWindowAnsweringAndTheSliderOnThePageShown) {
  constexpr int kChapters = kFarMoveChapters;
  const std::u16string lastChapter = lumeno::utf8ToUtf16("chapter" + std::to_string(kChapters) + ".xhtml");
  CEpubFamilyPlayer& player = OpenHugeBook(kChapters);
  // One file a slice however fast the machine, so the files a turn lays
  // out are the same everywhere.
  player.SetLayoutSliceTime(std::chrono::microseconds(0));
  ASSERT_TRUE(player.Engine()->IsContentPending(lastChapter)) << "the open lays out only the first chapters";
  PageSlider& slider = *window->Slider();
  slider.show();
  const auto sliderShowsTheShownPage = [&] {
    EXPECT_EQ(slider.maximum(), player.GetPageCount());
    EXPECT_EQ(slider.value(), player.GetCurrentPage());
  };
  CEpubEngineWrap& engine = *player.Engine();
  bool progressShown = false;
  int turnsDuringTheMove = 0;
  LayoutPerTurn layout([&] { return engine.PendingContentCount(lastChapter); },
                       [&] {
                         progressShown = progressShown || window->Progress()->isVisible();
                         turnsDuringTheMove += window->MoveWaiting();
                       });

  int32_t asked = 0;
  // Three fifths into the book's positions as the open estimates them.
  const int32_t hit = engine.GetMarkablePosition(PageIndex{player.GetPageCount()}).value * 3 / 5;
  const std::u16string storeChapter = lumeno::utf8ToUtf16("chapter" + std::to_string(kChapters * 3 / 5) + ".xhtml");
  switch (GetParam()) {
    case FirstMove::kEnd:
      QTest::keyClick(window.get(), Qt::Key_End);
      break;
    case FirstMove::kSlider: {
      const QPoint point(slider.width() * 3 / 5, slider.height() / 2);
      const QRect bar = slider.geometry();
      asked =
          SliderTargetPage(bar.left() + point.x(), bar.left(), bar.left() + bar.width(), player.GetPageCount(), false);
      QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier, point);
      break;
    }
    case FirstMove::kSearchHit:
    case FirstMove::kNote:
      // As the search dialog asks for its hit, and the note list for its note.
      ASSERT_TRUE(engine.IsPositionPending(hit));
      PostNavigateEvent(window.get(), GetParam() == FirstMove::kNote
                                          ? Destination::At(MarkablePosition{hit})
                                          : Destination::AfterChange(Destination::Change::Font, MarkablePosition{hit}));
      QCoreApplication::sendPostedEvents(window.get(), WM_PLAYER_NAVIGATE);
      break;
    case FirstMove::kStorePlace:
      // As a Yes to the store's place makes it the last-read place and moves there.
      ASSERT_TRUE(engine.IsContentPending(storeChapter));
      StoredContentFiles()[config->fileArg] = storeChapter;
      window->Move(Destination::LastReadPlace());
      break;
  }
  ASSERT_TRUE(WaitUntil([&] { return !window->MoveWaiting(); }));
  EXPECT_LE(layout.TakeMost(), kFilesATurn);
  EXPECT_GT(turnsDuringTheMove, 1) << "the window's events came while the move waited";
  EXPECT_TRUE(progressShown);
  EXPECT_FALSE(window->Progress()->isVisible());
  const int32_t page = player.GetCurrentPage();
  switch (GetParam()) {
    case FirstMove::kEnd:
      EXPECT_FALSE(engine.IsContentPending(lastChapter));
      EXPECT_EQ(page, player.GetPageCount() - 1);
      break;
    case FirstMove::kSlider:
      EXPECT_FALSE(engine.IsContentPending(lastChapter));
      EXPECT_EQ(page, asked);
      break;
    case FirstMove::kSearchHit:
    case FirstMove::kNote:
      EXPECT_FALSE(engine.IsPositionPending(hit));
      EXPECT_LE(engine.GetMarkablePosition(PageIndex{page}).value, hit);
      EXPECT_GT(engine.GetMarkablePosition(PageIndex{page + 1}).value, hit);
      break;
    case FirstMove::kStorePlace:
      EXPECT_EQ(engine.GetContentByPage(PageIndex{page}), storeChapter);
      EXPECT_EQ(engine.GetLink(storeChapter, u""), PageIndex{page});
      break;
  }
  sliderShowsTheShownPage();
  Shot(("huge-book-" + NameOfMove({GetParam(), 0}) + ".png").c_str());

  QTest::keyClick(window.get(), Qt::Key_Home);
  ASSERT_TRUE(WaitUntil([&] { return !window->MoveWaiting(); }));
  EXPECT_LE(layout.TakeMost(), kFilesATurn);
  EXPECT_EQ(player.GetCurrentPage(), 0);
  sliderShowsTheShownPage();
}

INSTANTIATE_TEST_SUITE_P(FirstMoves, HugeBookMoveTest,
                         ::testing::Values(FirstMove::kEnd, FirstMove::kSlider, FirstMove::kSearchHit, FirstMove::kNote,
                                           FirstMove::kStorePlace),
                         NameOfMove);

// A move asked while a far contents jump still waits for its layout
// replaces it: Home lands on the first page and a page turn on the page
// after the one shown, and the jump never lands over them later.
TEST_F(ReadingTest, AMoveAskedWhileAContentsJumpWaitsReplacesIt) {
  constexpr int kChapters = 1500;
  const struct Case {
    Qt::Key key;
    int32_t page;
  } cases[] = {{Qt::Key_Home, 0}, {Qt::Key_Right, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    CEpubFamilyPlayer& player = OpenHugeBook(kChapters);
    {
      ReadingDialogWindowHost dialogHost(*window, dialogs);
      CContentsListDlg contents(window.get(), dialogHost);
      contents.SetEngine(player.Engine());
      contents.DoubleClickRow(kChapters - 100);
    }
    ASSERT_TRUE(WaitUntil([&] { return window->MoveWaiting(); }));
    QTest::keyClick(window.get(), c.key);
    ASSERT_TRUE(WaitUntil([&] { return !window->MoveWaiting(); }));
    EXPECT_EQ(player.GetCurrentPage(), c.page);
    EXPECT_EQ(window->Slider()->value(), c.page);
    EXPECT_FALSE(window->Progress()->isVisible());
    window->close();
    window.reset();
  }
}

// In two-page view a new font, size, spacing or margin lays the book out
// again and the place read may fall on either page: the spread then begins
// with it, so the left page does not show text already read (at the
// chapter's start, say), and turns go on from that spread, back to the
// book's first page.
TEST_F(ReadingTest, AChangeOfTextSettingsInTwoPagesKeepsThePlaceOnTheLeftPage) {
  lumeno::testing::writeFile(BookPath("novel.epub"), lumeno::samples::makeNovelEpub(3));
  config->fileArg = lumeno::utf8ToUtf16(BookPath("novel.epub"));
  config->view.twoPageView = host->pending.twoPageView = true;
  const ViewSettings original = config->view;
  struct Change {
    const char* name;
    void (*apply)(ViewSettings&);
  } changes[] = {
      {"size", [](ViewSettings& v) { v.defaultFontSize = 12; }},
      {"face", [](ViewSettings& v) { v.defaultFont = u"나눔고딕"; }},
      {"spacing", [](ViewSettings& v) { v.lineSpace = 25; }},
      {"margins", [](ViewSettings& v) { v.heightMargin = v.widthMargin = 20; }},
  };
  for (const Change& change : changes) {
    int movedToTheRight = 0;
    for (int32_t spread = 4; spread <= 16; spread += 2) {
      SCOPED_TRACE(std::string(change.name) + " from page " + std::to_string(spread));
      config->view = host->pending = original;
      Open();
      auto& player = dynamic_cast<CEpubFamilyPlayer&>(Book());
      CEpubEngineWrap& engine = *player.Engine();
      host->Show(Destination::AtPage(PageIndex{spread}));
      ASSERT_EQ(player.GetCurrentPage(), spread);
      const int32_t place = engine.GetMarkablePosition(PageIndex{spread}).value;
      change.apply(host->pending);
      window->ApplyPendingAfterZoom();
      const int32_t left = player.GetCurrentPage();
      EXPECT_LE(engine.GetMarkablePosition(PageIndex{left}).value, place);
      EXPECT_GT(engine.GetMarkablePosition(PageIndex{left + 1}).value, place);
      movedToTheRight += left % 2;
      QTest::keyClick(window.get(), Qt::Key_Right);
      EXPECT_EQ(player.GetCurrentPage(), left + 2);
      QTest::keyClick(window.get(), Qt::Key_Left);
      EXPECT_EQ(player.GetCurrentPage(), left);
      // Turned back from such a spread to the book's start, the spread at
      // the second page has the first page before it.
      if (left % 2 == 1 && movedToTheRight == 1) {
        Shot(("two-pages-after-" + std::string(change.name) + ".png").c_str());
        for (int32_t turns = (left - 1) / 2; turns > 0; --turns) QTest::keyClick(window.get(), Qt::Key_Left);
        EXPECT_EQ(player.GetCurrentPage(), 1);
        QTest::keyClick(window.get(), Qt::Key_Left);
        EXPECT_EQ(player.GetCurrentPage(), 0);
        QTest::keyClick(window.get(), Qt::Key_Right);
        EXPECT_EQ(player.GetCurrentPage(), 2);
      }
      window->close();
      window.reset();
    }
    // Before, these places were shown on the right page.
    EXPECT_GT(movedToTheRight, 0) << change.name;
  }
}

TEST_F(ReadingTest, ScreenshotsOfTheWindowsStates) {
  Open();
  // Two pages: the toolbar's single-page command, then its commit.
  window->SetSinglePage(false);
  host->CommitSettings();
  host->ApplySettings();
  window->update();
  Shot("two-pages.png");

  window->ShowAlert(u"다음페이지 클릭 시 이어보기가 가능합니다.");
  Shot("alert.png");

  host->pending.widePageView = true;
  window->ToggleWideView();
  host->CommitSettings();
  host->ApplySettings();
  Shot("wide.png");
  EXPECT_TRUE(window->IsWideView());
  window->ToggleWideView();
  EXPECT_FALSE(window->IsWideView());
}

// In two pages a selection dragged on either page is drawn on that page, and
// so is the highlight made of it; a drag across the spread is drawn on both.
// Told by the pixels of each page in the window: the selection's blue and
// the highlight's yellow.
TEST_F(ReadingTest, ASelectionAndItsHighlightAreDrawnOnEitherPageOfASpread) {
  lumeno::testing::writeFile(BookPath("novel.epub"), lumeno::samples::makeNovelEpub(3));
  config->fileArg = lumeno::utf8ToUtf16(BookPath("novel.epub"));
  config->view.twoPageView = host->pending.twoPageView = true;
  struct Tint {
    int left = 0, right = 0;
  };
  // The pixels of each page of the spread tinted blue (the selection) or
  // yellow (a highlight) beyond the page's own greys.
  auto tinted = [&](bool blue) {
    const QImage image = window->grab().toImage();
    const QRect page = window->PageArea();
    Tint tint;
    for (int y = page.top(); y < page.bottom(); ++y) {
      for (int x = page.left(); x < page.right(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (blue ? c.blue() - c.red() > 25 : c.red() - c.blue() > 20)
          ++(x < page.center().x() ? tint.left : tint.right);
      }
    }
    return tint;
  };
  const struct Case {
    const char* where;
    bool onLeft, onRight;  // where the drag begins and ends
  } cases[] = {{"left page", true, false}, {"right page", false, true}, {"across the spread", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Open();
    // A spread inside a chapter: running text on both pages.
    host->Show(Destination::AtPage(PageIndex{10}));
    window->update();
    const int middle = window->PageArea().center().x();
    const Tint blueBefore = tinted(true), yellowBefore = tinted(false);
    const std::optional<QPoint> from =
        c.onLeft ? FindObject(2, 80, middle - 200) : FindObject(2, middle + 40, window->width() - 240);
    ASSERT_TRUE(from);
    const QPoint to = c.onRight && c.onLeft ? QPoint(middle + 160, from->y()) : *from + QPoint(140, 0);
    Press(*from);
    HoldLongEnough();
    Move(*from);
    Move(to);
    Release(to);
    ASSERT_FALSE(window->SelectedText().empty());
    const Tint blue = tinted(true);
    EXPECT_EQ(blue.left > blueBefore.left + 50, c.onLeft) << blue.left << " over " << blueBefore.left;
    EXPECT_EQ(blue.right > blueBefore.right + 50, c.onRight) << blue.right << " over " << blueBefore.right;
    Shot((std::string("selection-spread-") + (c.onLeft ? "l" : "") + (c.onRight ? "r" : "") + ".png").c_str());

    AddSelectionHighlight(*window, dialogs);
    Tint yellow;
    ASSERT_TRUE(WaitUntil([&] {
      yellow = tinted(false);
      return yellow.left + yellow.right > yellowBefore.left + yellowBefore.right;
    }));
    EXPECT_EQ(yellow.left > yellowBefore.left + 50, c.onLeft) << yellow.left << " over " << yellowBefore.left;
    EXPECT_EQ(yellow.right > yellowBefore.right + 50, c.onRight) << yellow.right << " over " << yellowBefore.right;
    Shot((std::string("highlight-spread-") + (c.onLeft ? "l" : "") + (c.onRight ? "r" : "") + ".png").c_str());
    window->close();
    window.reset();
  }
}

// An annotation whose pages are lines of bars, as the annotation window shows them.
class BarAnnotation : public AnnotationLayout {
 public:
  bool HasBook() const override { return true; }
  int32_t GetPageCount() const override { return 3; }
  void SetRect(const RECT& rect) override { rect_ = rect; }
  void DrawPage(HDC dc, int32_t page, POINT origin) override {
    for (int line = 0; line < 8 + page; ++line) {
      const int width = (rect_.right - rect_.left) - (line % 3) * 40;
      dc->fillRect(RECT{origin.x, origin.y + line * 22, origin.x + width, origin.y + line * 22 + 10}, RGB(60, 60, 60));
    }
  }

 private:
  RECT rect_{};
};

TEST_F(ReadingTest, ScreenshotOfTheAnnotationWindow) {
  TestApplication();
  QDir().mkpath(LUMENO_SHOT_DIR);
  BarAnnotation annotation;
  CAnnotateDlg dialog(annotation, nullptr);
  dialog.show();
  QApplication::processEvents();
  dialog.NextButton()->click();
  EXPECT_TRUE(lumeno::ui::SaveWidgetPng(dialog, QString(LUMENO_SHOT_DIR "/annotation.png")));
}

}  // namespace
}  // namespace Qorin::testing
