// The EPUB family's search dialog over the sample book: hits listed in
// reading order with book pages that agree with the positions they post (numbered as
// the footer numbers them), snippets cut at word boundaries, a click and
// Enter on a hit, the hit marks gone from the page once the dialog ends,
// the word checks and their messages, Enter and the same word again, a
// dialog without a book, and the web look-ups' addresses.
#include "reading_dialogs/search_dlg.h"

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include "dialog_bench.h"
#include "reader_epub/iepub_reader.h"
#include "dialog_books.h"
#include "testing/scratch.h"

namespace Qorin {
namespace {

using testing::RecordingHost;

class SearchDialog : public ::testing::Test {
 protected:
  void SetUp() override { owner.resize(1000, 800); }

  QApplication& application = testing::DialogApplication();  // before any widget
  RecordingHost host;
  QWidget owner;
  lumeno::testing::ScratchFolder folder;
  testing::SampleBooks books{folder.path()};
};

TEST_F(SearchDialog, ListsHitsInReadingOrderAndPostsTheirPositions) {
  std::unique_ptr<CEpubPlayer> player = books.OpenEpub();
  ASSERT_TRUE(player);
  IEpubReader& engine = *player->Engine();
  CSearchDlg dialog(&owner, host);
  dialog.SetEngine(&engine);
  dialog.SetWord(QStringLiteral("  헌책방 "));
  dialog.show();  // a word given by the caller is searched at once
  EXPECT_EQ(dialog.WordBox()->text(), QStringLiteral("  헌책방 "));
  EXPECT_EQ(dialog.Word(), QStringLiteral("헌책방"));
  QTreeWidget& hits = *dialog.HitList();
  // Chapter 2 twice, chapter 3 four times (its heading, text and list).
  ASSERT_GE(hits.topLevelItemCount(), 4);
  int32_t previousPosition = -1;
  for (int row = 0; row < hits.topLevelItemCount(); ++row) {
    QTreeWidgetItem* item = hits.topLevelItem(row);
    host.calls.clear();
    dialog.DoubleClickRow(row);
    ASSERT_EQ(host.calls.size(), 2u);
    EXPECT_EQ(host.calls[0], "hideToolTip");
    const int32_t position = std::stoi(host.calls[1].substr(std::string("navigate relayout for font at ").size()));
    // The page shown is the page of the position posted, numbered as the
    // footer numbers it (from 1).
    EXPECT_EQ(item->text(0),
              QStringLiteral("P %1").arg(engine.GetPageMarkPosition(MarkablePosition{position}).value + 1))
        << row;
    EXPECT_TRUE(item->text(1).contains(QStringLiteral("헌책방"))) << row;
    EXPECT_GT(position, previousPosition) << row;
    previousPosition = position;
  }
  EXPECT_TRUE(dialog.WordBox()->hasSelectedText());
  testing::SaveShot(dialog, "search_epub.png");

  // The same word again keeps the list; Enter searches another word.
  const int count = hits.topLevelItemCount();
  dialog.SearchButton()->click();
  EXPECT_EQ(hits.topLevelItemCount(), count);
  dialog.WordBox()->setText(QStringLiteral("Minseo"));
  testing::PressKey(dialog, Qt::Key_Return);
  EXPECT_EQ(hits.topLevelItemCount(), 2);
  for (int row = 0; row < 4; ++row) dialog.DoubleClickRow(row);
  EXPECT_EQ(host.calls.size(), 2u + 4u);  // two rows, two messages each
}

TEST_F(SearchDialog, AClickOrEnterOnAHitOpensIt) {
  std::unique_ptr<CEpubPlayer> player = books.OpenEpub();
  ASSERT_TRUE(player);
  CSearchDlg dialog(&owner, host);
  dialog.SetEngine(player->Engine());
  dialog.SetWord(QStringLiteral("헌책방"));
  dialog.show();
  QTreeWidget& hits = *dialog.HitList();
  ASSERT_GE(hits.topLevelItemCount(), 3);
  const auto posted = [&](int row) {
    return std::vector<std::string>{
        "hideToolTip",
        "navigate relayout for font at " + std::to_string(hits.topLevelItem(row)->data(0, Qt::UserRole).toInt())};
  };
  host.calls.clear();
  const QRect second = hits.visualItemRect(hits.topLevelItem(1));
  QTest::mouseClick(hits.viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(host.calls, posted(1));

  // Enter in the list opens the chosen hit and searches nothing.
  host.calls.clear();
  hits.setFocus();
  hits.setCurrentItem(hits.topLevelItem(2));
  const int count = hits.topLevelItemCount();
  QTest::keyClick(&hits, Qt::Key_Return);
  EXPECT_EQ(host.calls, posted(2));
  EXPECT_EQ(hits.topLevelItemCount(), count);

  // Enter in the word box still searches.
  host.calls.clear();
  dialog.WordBox()->setFocus();
  dialog.WordBox()->setText(QStringLiteral("Minseo"));
  QTest::keyClick(dialog.WordBox(), Qt::Key_Return);
  EXPECT_EQ(hits.topLevelItemCount(), 2);
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(SearchDialog, TheHitMarksLeaveThePageWhenTheSearchEnds) {
  std::unique_ptr<CEpubPlayer> player = books.OpenEpub();
  ASSERT_TRUE(player);
  auto surface = lumeno::Bitmap::create(800, 600);
  lumeno::DeviceContext dc;
  dc.selectBitmap(surface.get());
  const auto drawn = [&] {
    player->DrawPage(&dc, RECT{0, 0, 800, 600});
    return std::vector<uint32_t>(surface->bits(), surface->bits() + 800 * 600);
  };
  for (int key : {int(Qt::Key_Escape), 0}) {  // closed by Escape, then by the close button
    CSearchDlg dialog(&owner, host);
    dialog.SetEngine(player->Engine());
    dialog.SetWord(QStringLiteral("헌책방"));
    dialog.show();
    const QTreeWidget& hits = *dialog.HitList();
    ASSERT_GE(hits.topLevelItemCount(), 1);
    // The book's first hit is the first row.
    const int32_t first = hits.topLevelItem(0)->data(0, Qt::UserRole).toInt();
    ASSERT_TRUE(player->GoTo(kGoPosition, first, u""));
    const std::vector<uint32_t> marked = drawn();
    if (key) testing::PressKey(dialog, key);
    else dialog.CloseButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_NE(drawn(), marked) << key;  // the marks are gone
    // A fresh search marks the page again: the marks were the search's.
    CSearchDlg again(&owner, host);
    again.SetEngine(player->Engine());
    again.SetWord(QStringLiteral("헌책방"));
    again.show();
    EXPECT_EQ(drawn(), marked) << key;
    again.CloseButton()->click();
  }
  dc.selectBitmap(nullptr);
}

TEST(SearchHitSnippet, StartsAndEndsAtWordBoundariesWithTheHitKept) {
  const struct {
    QString excerpt;
    qsizetype hitAt, hitLength, before, after;
    QString shown;
  } cases[] = {
      // Begun inside a word: that word goes.
      {QStringLiteral("ow 종이 바람"), 3, 2, 3, 100, QStringLiteral("종이 바람")},
      // Begun at the text's start (fewer characters before than the most): kept.
      {QStringLiteral("ab 종이"), 3, 2, 6, 100, QStringLiteral("ab 종이")},
      // The hit inside a word that began before the excerpt: the fragment stays, marked.
      {QStringLiteral("바람개비 돈다"), 2, 2, 2, 100, QStringLiteral("…바람개비 돈다")},
      // Cut after the hit inside a word: up to the last whole word.
      {QStringLiteral("종이 바람 개비"), 0, 2, 6, 6, QStringLiteral("종이 바람…")},
      // White space runs and line feeds become single spaces.
      {QStringLiteral("a\n\n종이\t\t배"), 3, 2, 6, 100, QStringLiteral("a 종이 배")},
      {QStringLiteral("종이"), 0, 2, 6, 100, QStringLiteral("종이")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HitSnippet(c.excerpt, c.hitAt, c.hitLength, c.before, c.after), c.shown) << c.excerpt.toStdString();
}

TEST_F(SearchDialog, RefusesEmptyAndLongWordsAndEndsWithoutABook) {
  CSearchDlg dialog(&owner, host);
  dialog.show();
  const QString thirtyOne = QString(31, u'가');
  const struct {
    QString typed;
    std::string message;
    QString boxAfter;
  } cases[] = {
      {QStringLiteral("   "), "box 검색어를 1자이상 입력해주세요. (MID:67)", QStringLiteral("   ")},
      {thirtyOne, "box 검색어는 최대 30자까지 입력 가능합니다.", QString(30, u'가')},
      {QString(30, u'나'), "box 열려진 책이 없습니다. (MID:67)", QString(30, u'나')},
  };
  for (const auto& c : cases) {
    host.calls.clear();
    dialog.WordBox()->setText(c.typed);
    dialog.SearchButton()->click();
    EXPECT_EQ(host.calls, (std::vector<std::string>{c.message}));
    EXPECT_EQ(dialog.WordBox()->text(), c.boxAfter);
  }
  EXPECT_FALSE(dialog.isVisible());  // no book: the dialog ended
  EXPECT_EQ(dialog.HitList()->topLevelItemCount(), 0);
}

TEST_F(SearchDialog, WebLookupsOpenTheEncodedWord) {
  CSearchDlg dialog(&owner, host);
  dialog.SetWord(QStringLiteral("봄 날"));
  dialog.LookupButton(WebLookup::KoreanDictionary)->click();
  dialog.LookupButton(WebLookup::EnglishDictionary)->click();
  dialog.LookupButton(WebLookup::Encyclopedia)->click();
  EXPECT_EQ(host.calls, (std::vector<std::string>{
                            "open http://krdic.naver.com/search.nhn?kind=all&query=%EB%B4%84%20%EB%82%A0",
                            "open http://endic.naver.com/search.nhn?sLn=kr&isOnlyViewEE=N&query=%EB%B4%84%20%EB%82%A0",
                            "open https://ko.wikipedia.org/w/index.php?search=%EB%B4%84%20%EB%82%A0"}));
}

}  // namespace
}  // namespace Qorin
