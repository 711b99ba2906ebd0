// The own-format search dialog over a real book: hits in document order
// with their pages and surrounding text, spaces left out of the word, the
// search display flag and the redraws posted on search and on closing
// (twice with Escape), a failed search, and a dialog without a book.
#include "reading_dialogs/search_qzx_dlg.h"

#include <QLineEdit>
#include <QTreeWidget>

#include "dialog_bench.h"
#include "dialog_books.h"
#include "testing/scratch.h"
#include "xmlbook/qzx_book.h"

namespace Qorin {
namespace {

using testing::RecordingHost;

class SearchQzxDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    owner.resize(1000, 800);
    player = books.OpenQzx();
    ASSERT_TRUE(player);
  }
  // The book's pages count from 1, a page destination from 0.
  std::string Redraw() { return "navigate page " + std::to_string(player->Book()->currentTextPage - 1); }

  QApplication& application = testing::DialogApplication();  // before any widget
  RecordingHost host;
  QWidget owner;
  lumeno::testing::ScratchFolder folder;
  testing::SampleBooks books{folder.path()};
  std::unique_ptr<CQzxPlayer> player;
};

TEST_F(SearchQzxDialog, ListsHitsInDocumentOrderAndMarksTheBookUntilClosed) {
  QzxBook& book = *player->Book();
  CSearchQzxDlg dialog(&owner, host);
  dialog.SetBook(&book);
  dialog.show();
  dialog.WordBox()->setText(QStringLiteral(" 굴뚝 에서 "));  // the spaces inside are left out
  testing::PressKey(dialog, Qt::Key_Return);
  const QTreeWidget& hits = *dialog.HitList();
  ASSERT_EQ(hits.topLevelItemCount(), 24);  // once in each of the 24 paragraphs
  std::vector<int32_t> objects;
  for (int row = 0; row < hits.topLevelItemCount(); ++row) {
    QTreeWidgetItem* item = hits.topLevelItem(row);
    const int32_t object = item->data(0, Qt::UserRole).toInt();
    objects.push_back(object);
    EXPECT_EQ(item->text(0), QStringLiteral("P %1").arg(book.PageOfObject(object)));
    EXPECT_TRUE(item->text(1).contains(QStringLiteral("굴뚝에서"))) << item->text(1).toStdString();
  }
  EXPECT_TRUE(std::is_sorted(objects.begin(), objects.end()));
  EXPECT_GT(book.PageOfObject(objects.back()), book.PageOfObject(objects.front()));
  EXPECT_EQ(book.searchDisplay, 1);
  EXPECT_EQ(dialog.SearchedBook(), &book);
  EXPECT_EQ(host.calls, (std::vector<std::string>{Redraw()}));
  testing::SaveShot(dialog, "search_qzx.png");

  host.calls.clear();
  dialog.DoubleClickRow(3);
  dialog.DoubleClickRow(24);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"navigate relayout for font at " + std::to_string(objects[3])}));

  // Escape closes through the close request and the "X" handling: two redraws.
  host.calls.clear();
  testing::PressKey(dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(book.searchDisplay, 0);
  EXPECT_EQ(host.calls, (std::vector<std::string>{Redraw(), Redraw()}));
}

TEST_F(SearchQzxDialog, TheCloseButtonRedrawsOnceAndCtrlFCloses) {
  QzxBook& book = *player->Book();
  {
    CSearchQzxDlg dialog(&owner, host);
    dialog.SetBook(&book);
    dialog.show();
    dialog.WordBox()->setText(QStringLiteral("언덕"));
    dialog.SearchButton()->click();
    host.calls.clear();
    dialog.CloseButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(host.calls, (std::vector<std::string>{Redraw()}));
  }
  // Before any search nothing is marked, so closing posts nothing.
  host.calls.clear();
  CSearchQzxDlg dialog(&owner, host);
  dialog.SetBook(&book);
  dialog.show();
  testing::PressKey(dialog, Qt::Key_F, Qt::ControlModifier);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(SearchQzxDialog, WordChecksLookupsAndNoBook) {
  QzxBook& book = *player->Book();
  CSearchQzxDlg dialog(&owner, host);
  dialog.SetBook(&book);
  dialog.show();
  const struct {
    QString typed;
    std::vector<std::string> calls;
    int rows;
  } cases[] = {
      {QStringLiteral(" \t "), {"box 검색어를 1자이상 입력해주세요. (MID:67)"}, 0},
      {QString(31, u'집'), {"box 검색어는 최대 30자까지 입력 가능합니다."}, 0},
      {QString(30, u'집'), {}, 0},  // searched, found nowhere
      {QStringLiteral("작은 집"), {Redraw()}, 24},
  };
  for (const auto& c : cases) {
    host.calls.clear();
    dialog.WordBox()->setText(c.typed);
    dialog.SearchButton()->click();
    EXPECT_EQ(host.calls, c.calls) << c.typed.toStdString();
    EXPECT_EQ(dialog.HitList()->topLevelItemCount(), c.rows);
  }
  EXPECT_EQ(dialog.WordBox()->text(), QStringLiteral("작은 집"));
  // The look-ups use the word as the last search read it.
  host.calls.clear();
  dialog.WordBox()->setText(QStringLiteral("typed only"));
  dialog.LookupButton(WebLookup::Encyclopedia)->click();
  EXPECT_EQ(host.calls, (std::vector<std::string>{"open https://ko.wikipedia.org/w/index.php?search=%EC%9E%91%EC%9D%80%20%EC%A7%91"}));

  // Without a book the dialog ends.
  host.calls.clear();
  CSearchQzxDlg noBook(&owner, host);
  noBook.show();
  noBook.WordBox()->setText(QStringLiteral("집"));
  noBook.SearchButton()->click();
  EXPECT_EQ(host.calls, (std::vector<std::string>{"box 열려진 책이 없습니다. (MID:67)"}));
  EXPECT_FALSE(noBook.isVisible());
}

}  // namespace
}  // namespace Qorin
