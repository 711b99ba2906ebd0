// The contents dialogs over real books: the EPUB sample's table of contents
// (nested entries indented) and an own-format book's contents range, the
// navigation codes they post (the first page included), the
// entries that lead nowhere, the keys, and the book-details card.
#include "reading_dialogs/contents_dlg.h"

#include "reading_dialogs/reading_dialog_runners.h"
#include "reading_dialogs/search_qzx_dlg.h"
#include "reader/reader_services.h"

#include <QKeyEvent>
#include <QTreeWidget>
#include <tuple>

#include "bookpackage/package_writer.h"
#include "dialog_bench.h"
#include "dialog_books.h"
#include "pdf_test_books.h"
#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "platform/text.h"
#include "reader_pdf/pdf_reader_wrap.h"
#include "testing/scratch.h"
#include "xmlbook/qzx_book.h"

namespace Qorin {
namespace {

using testing::RecordingHost;

// Nested entries are top-level rows too, their depth shown only by leading spaces in the text, so
// a flat walk over the top level sees the whole list.
std::vector<std::u16string> Rows(const ContentsListBase& dialog) {
  std::vector<std::u16string> rows;
  for (int row = 0; row < dialog.List()->topLevelItemCount(); ++row)
    rows.push_back(dialog.List()->topLevelItem(row)->text(0).toStdU16String());
  return rows;
}

// The page a contents target of the sample book leads to; every target these
// tests name is in the book.
int32_t LinkedPage(COstraNav& engine, std::u16string_view file, std::u16string_view anchor = u"") {
  return engine.GetLink(file, anchor).value().value;
}

// The member order matters: the folder must exist before the books that take its path, and as
// members are destroyed in reverse, the books go before the folder does. The host and owner
// outlive the dialogs, which are locals of the tests.
class ContentsDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    owner.resize(1000, 800);
    host.details = BookDetails{u"루메노 견본책", u"루메노 개발팀", u"루메노 출판", u"9791100000001", u""};
  }

  QApplication& application = testing::DialogApplication();  // before any widget
  RecordingHost host;
  QWidget owner;
  lumeno::testing::ScratchFolder folder;
  testing::SampleBooks books{folder.path()};
};

TEST_F(ContentsDialogs, EpubContentsListEntriesByDepthAndPostTheirTargets) {
  std::unique_ptr<CEpubPlayer> player = books.OpenEpub();
  ASSERT_TRUE(player);
  COstraNav& engine = *player->Engine();
  CContentsListDlg dialog(&owner, host);
  dialog.SetEngine(&engine);
  dialog.show();
  EXPECT_EQ(Rows(dialog), (std::vector<std::u16string>{u"1장 봄날의 서재", u"    아침", u"2장 그림 속의 길",
                                                        u"    그림", u"3장 헌책방"}));
  EXPECT_EQ(dialog.List()->currentItem(), dialog.List()->topLevelItem(0));
  EXPECT_TRUE(dialog.List()->isHeaderHidden()) << "the title band names the list once";
  EXPECT_EQ(dialog.List()->headerItem()->text(0), QStringLiteral("목차"));
  // A top-level window's geometry is in screen coordinates, so the owner's corner is mapped to the
  // screen before the two are subtracted.
  EXPECT_EQ(dialog.geometry().topLeft() - owner.mapToGlobal(QPoint(0, 0)), QPoint(106, 99));
  EXPECT_EQ(dialog.size(), QSize(326, 626));

  // An entry is posted as its target, whose page the player finds when it
  // moves (a content file still waiting is not laid out here): the first
  // chapter is page 0, a chapter further on a later page.
  dialog.DoubleClickRow(0);
  dialog.DoubleClickRow(4);
  // The list has five rows, 0 to 4, so this call must add nothing to the two posts expected below.
  dialog.DoubleClickRow(5);  // past the end
  EXPECT_EQ(host.calls,
            (std::vector<std::string>{"navigate link 'chapter1.xhtml#'", "navigate link 'chapter3.xhtml#'"}));
  EXPECT_TRUE(dialog.isVisible());  // the list stays open
  const int32_t third = LinkedPage(engine, u"chapter3.xhtml");
  // Chapter three must not be on page 0, or a player that ignored its target and stayed at the
  // start would pass the first case below.
  EXPECT_GT(third, 0);
  // The order takes the player forward to chapter three, back to page 0 and then to an anchor
  // inside the first chapter, so each move has to find its own page.
  for (const auto& [file, anchor, page] :
       {std::tuple{u"chapter3.xhtml", u"", third}, std::tuple{u"chapter1.xhtml", u"", 0},
        std::tuple{u"chapter1.xhtml", u"morning", LinkedPage(engine, u"chapter1.xhtml", u"morning")}}) {
    ASSERT_TRUE(player->Show(Destination::ToLink(file, anchor)));
    EXPECT_EQ(player->GetShownPage(), page) << lumeno::utf16ToUtf8(file) << "#" << lumeno::utf16ToUtf8(anchor);
  }

  // Enter goes to the chosen entry, as a double-click does.
  host.calls.clear();
  // Row 1 is a nested entry, so the post has to carry the anchor after the file name as well.
  dialog.List()->setCurrentItem(dialog.List()->topLevelItem(1));
  testing::PressKey(dialog, Qt::Key_Return);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"navigate link 'chapter1.xhtml#morning'"}));
  testing::SaveShot(dialog, "contents_list_epub.png");
}

// Each case moves the player, draws that page and only then builds a new dialog, so the selection
// can come only from the engine's current page and not from an earlier list.
TEST_F(ContentsDialogs, TheEntryOfThePageShownIsTheOneSelected) {
  std::unique_ptr<CEpubPlayer> player = books.OpenEpub();
  ASSERT_TRUE(player);
  COstraNav& engine = *player->Engine();
  // The bitmap is declared before the device context it is selected into, so it is destroyed after
  // it.
  auto surface = lumeno::Bitmap::create(800, 600);
  lumeno::DeviceContext dc;
  dc.selectBitmap(surface.get());
  const int32_t second = LinkedPage(engine, u"chapter2.xhtml");
  const int32_t third = LinkedPage(engine, u"chapter3.xhtml");
  // At least one page must lie between the starts of chapters two and three. With starts at 2 and
  // 4, for example, third - 1 is 3, a page different from the one the second case already uses.
  ASSERT_LT(second + 1, third);
  // Rows: 1장, 아침, 2장, 그림, 3장.
  const struct {
    int32_t page;
    // A page on which no entry starts belongs to the nearest entry before it: the page just before
    // chapter three selects the nested row 3, and the book's last page stays with row 4.
    int row;
  } cases[] = {{0, 0}, {second, 2}, {third - 1, 3}, {third, 4}, {engine.GetPageCount() - 1, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    ASSERT_TRUE(player->GoTo(kGoPageIndex, c.page, u""));
    player->DrawPage(&dc, RECT{0, 0, 800, 600});
    CContentsListDlg dialog(&owner, host);
    dialog.SetEngine(&engine);
    // The dialog is never shown here, so the selection must already be made when SetEngine
    // returns.
    EXPECT_EQ(dialog.List()->currentItem(), dialog.List()->topLevelItem(c.row));
  }
}

TEST_F(ContentsDialogs, TheOwnFormatListSelectsTheEntryOfThePageShownToo) {
  std::unique_ptr<CQzxPlayer> player = books.OpenQzx();
  ASSERT_TRUE(player);
  QzxBook& book = *player->Book();
  const int32_t second = book.FindAnchor(u"ch2");
  // If both chapters began on the same page, the row for that page would be ambiguous and the
  // check for row 2 would prove nothing.
  ASSERT_GT(book.PageOfObject(second), book.PageOfObject(book.FindAnchor(u"ch1")));
  // This move takes the object number that FindAnchor gave, not a page index as the EPUB test
  // above does.
  ASSERT_TRUE(player->GoTo(-5, second, u""));
  CPopupDlg dialog(&owner, host);
  dialog.SetBook(&book);
  dialog.show();
  // The rows follow the contents block, with the title at 0, ch1 at 1 and ch2 at 2.
  EXPECT_EQ(dialog.List()->currentItem(), dialog.List()->topLevelItem(2));
}

// The dialog is the same class that lists EPUB contents, given the PDF wrapper as its engine. Here
// the entries are posted as page numbers, not as file and anchor links.
TEST_F(ContentsDialogs, PdfOutlineListsItsEntriesAndPostsTheirPages) {
  const std::filesystem::path book = folder.path() / "outline.bpdf";
  ASSERT_TRUE(pdftest::WritePdfBook(book, pdftest::MakeTestPdf({}), {}, {}));
  CPdfReaderWrap wrap(book.u16string());
  ASSERT_TRUE(wrap.OpenEngine());
  CContentsListDlg dialog(&owner, host);
  dialog.SetEngine(&wrap);
  dialog.show();
  EXPECT_EQ(Rows(dialog), (std::vector<std::u16string>{u"1장 시작", u"2장 가운데", u"    2.1 그림", u"3장 끝"}));
  dialog.DoubleClickRow(0);
  dialog.DoubleClickRow(2);
  // Row 2 is the nested entry, and its indentation must not affect its target. Page 0 has to be
  // posted like any other page and not be taken for a missing target.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"navigate page 0", "navigate page 5"}));
  testing::SaveShot(dialog, "contents_list_pdf.png");
}

// The contents are replaced inside the open engine, so each case keeps the real book's files and
// anchors while the entries pointing at them change. A target is posted only if it can be found in
// that book.
TEST_F(ContentsDialogs, EntriesThatLeadNowherePostNothing) {
  std::unique_ptr<CEpubPlayer> player = books.OpenEpub();
  ASSERT_TRUE(player);
  COstraNav& engine = *player->Engine();
  CToc& toc = engine.GetToc();
  // With no entries the list holds one placeholder row, which is neither selected nor posted. In
  // the second case the only entry starts after the opening page, so nothing is selected although
  // the entry works. In the last case four rows are listed but only the third posts: the others
  // name a missing file, no target at all, and an anchor absent from an existing file.
  const struct {
    std::vector<std::pair<std::u16string, int32_t>> entries;  // target, depth
    std::vector<std::u16string> rows;
    bool selected;
    std::vector<std::string> posted;  // double-clicking every row
  } cases[] = {
      {{}, {kNoContentsText}, false, {}},
      {{{u"chapter2.xhtml", 1}},
       {u"하나"},
       false,
       {"navigate link 'chapter2.xhtml#'"}},
      {{{u"missing.xhtml#a", 1}, {u"", 1}, {u"chapter1.xhtml#top", 2}, {u"chapter1.xhtml#nowhere", 1}},
       {u"하나", u"", u"    하나", u"하나"},
       true,
       {"navigate link 'chapter1.xhtml#top'"}},
  };
  for (const auto& c : cases) {
    toc.Clear();
    for (const auto& [target, depth] : c.entries) {
      // An entry without a target gets an empty label too, which shows that a blank row still
      // keeps its place in the list.
      CTocItem item(u"k", target.empty() ? u"" : u"하나");
      item.target = target;
      // Depth 1 is the outermost level and is not indented; depth 2 adds four spaces, as in the
      // third row of the last case.
      item.depth = depth;
      toc.Append(item);
    }
    host.calls.clear();
    CContentsListDlg dialog(&owner, host);
    dialog.SetEngine(&engine);
    EXPECT_EQ(Rows(dialog), c.rows);
    // Only whether some row is selected is compared, not which one.
    EXPECT_EQ(dialog.List()->currentItem() != nullptr, c.selected);
    for (int row = 0; row < int(c.rows.size()); ++row) dialog.DoubleClickRow(row);
    EXPECT_EQ(host.calls, c.posted);
  }
}

TEST_F(ContentsDialogs, EscapeAndCtrlMCloseTheList) {
  std::unique_ptr<CEpubPlayer> player = books.OpenEpub();
  ASSERT_TRUE(player);
  // Each key gets a dialog of its own, because the first key press has already closed the one
  // before.
  for (const auto& [key, modifiers] : {std::pair{Qt::Key_Escape, Qt::NoModifier}, std::pair{Qt::Key_M, Qt::ControlModifier}}) {
    CContentsListDlg dialog(&owner, host);
    dialog.SetEngine(player->Engine());
    dialog.show();
    testing::PressKey(dialog, key, modifiers);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
  }
  // Closing by key must not post the selected entry on the way out.
  EXPECT_TRUE(host.calls.empty());
}

// The own-format list posts object positions in the document, which the test looks up again by
// anchor so that it does not depend on fixed numbers.
TEST_F(ContentsDialogs, OwnFormatContentsListTheLinksOfTheContentsRange) {
  std::unique_ptr<CQzxPlayer> player = books.OpenQzx();
  ASSERT_TRUE(player);
  QzxBook& book = *player->Book();
  CPopupDlg dialog(&owner, host);
  dialog.SetBook(&book);
  dialog.show();
  EXPECT_EQ(Rows(dialog), (std::vector<std::u16string>{u"처음으로", u"첫째 마당", u"둘째 마당"}));
  EXPECT_EQ(dialog.List()->currentItem(), dialog.List()->topLevelItem(0));
  // The fourth call is one past the last of the three rows and must post nothing.
  for (int row = 0; row < 4; ++row) dialog.DoubleClickRow(row);
  EXPECT_EQ(host.calls,
            (std::vector<std::string>{"navigate relayout for font at " + std::to_string(book.FindAnchor(u"top")),
                                      "navigate relayout for font at " + std::to_string(book.FindAnchor(u"ch1")),
                                      "navigate relayout for font at " + std::to_string(book.FindAnchor(u"ch2"))}));
  // Were the three positions equal, a list that posted the same target for every row would still
  // match the calls above, so they are checked to rise in document order.
  EXPECT_LT(book.FindAnchor(u"top"), book.FindAnchor(u"ch1"));
  EXPECT_LT(book.FindAnchor(u"ch1"), book.FindAnchor(u"ch2"));
  testing::SaveShot(dialog, "contents_list_qzx.png");

  // Shown again over a book without contents: the empty text, which leads nowhere.
  dialog.hide();
  // The list must be hidden before this change: showing a visible widget again does nothing, while
  // a hidden one gets a new show event, and the rows are expected to be read afresh from the book
  // then.
  book.tocStart = book.tocEnd = -1;
  dialog.show();
  EXPECT_EQ(Rows(dialog), (std::vector<std::u16string>{kNoContentsText}));
  host.calls.clear();
  dialog.DoubleClickRow(0);
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(ContentsDialogs, DetailsButtonShowsTheCurrentBooksCard) {
  CPopupDlg list(&owner, host);
  BookDetails shown;
  QSize size;
  // The answer has to be queued before the click, because the click does not return while the card
  // is open. The timer fires inside the card's own event loop.
  testing::AnswerNextModal([&](QWidget* modal) {
    auto* card = dynamic_cast<CContentsViewDlg*>(modal);
    ASSERT_TRUE(card);
    // The details and size are copied out, since they are compared only after the click has
    // returned and the card is closed.
    shown = card->Details();
    size = card->size();
    testing::SaveShot(*card, "contents_view.png");
    card->reject();
  });
  list.DetailsButton()->click();
  EXPECT_EQ(shown.title, u"루메노 견본책");
  EXPECT_EQ(shown.isbn, u"9791100000001");
  EXPECT_EQ(size, QSize(366, 446));
}

// A creator the book marks right-to-left lines up on the right of its
// field; one without a direction on the left.
TEST_F(ContentsDialogs, TheCardLinesUpRightToLeftTextOnTheRight) {
  // The ink of the creator's line (y 216-233, x 38-330), as the left and right halves hold it.
  auto inkSides = [](const QImage& card) {
    // Column 184 is the middle of the range from 38 to 330, so both halves are 146 pixels wide and
    // their counts can be compared directly. Only pixels darker than 128 count as ink, which
    // leaves out the pale background.
    int left = 0, right = 0;
    for (int y = 216; y < 233; ++y)
      for (int x = 38; x < 330; ++x)
        if (qGray(card.pixel(x, y)) < 128) ++(x < 184 ? left : right);
    return std::pair{left, right};
  };
  // Both cases use the same Latin name. The second wraps it in the Unicode right-to-left isolate
  // and its closing mark, so the direction alone can move the text.
  for (const auto& [author, onTheRight] : {std::pair{u"Dave Cramer", false}, {u"\u2067Dave Cramer\u2069", true}}) {
    CContentsViewDlg card(&owner, BookDetails{u"t", author, u"", u"", u""});
    const auto [left, right] = inkSides(card.grab().toImage());
    // Without ink both counts would be 0, and the left-aligned case would pass on an empty card.
    EXPECT_GT(left + right, 0);
    EXPECT_EQ(right > left, onTheRight) << left << " " << right;
  }
}

// A book of two chapters whose contents read "1. ...", "2. ..." and a nested
// "2.1 ...", in Arabic or in English, with the page progression and
// language given (none when empty).
std::string DirectedBook(const std::string& progression, const std::string& language, bool arabic) {
  const char* labels[] = {arabic ? "1. \u0627\u0644\u0645\u0642\u062F\u0645\u0629" : "1. Opening",
                          arabic ? "2. \u0627\u0644\u0641\u0635\u0644" : "2. The chapter",
                          arabic ? "2.1 \u0627\u0644\u0628\u062F\u0627\u064A\u0629" : "2.1 Beginning"};
  // The order is counted from 1, as playOrder is, so it is reduced by one to pick the label. The
  // inner text goes before the closing tag, which is how one entry is nested in another.
  auto point = [&](int order, const std::string& target, const std::string& inner) {
    return "<navPoint id=\"p" + std::to_string(order) + "\" playOrder=\"" + std::to_string(order) +
           "\"><navLabel><text>" + labels[order - 1] + "</text></navLabel><content src=\"" + target + "\"/>" + inner +
           "</navPoint>";
  };
  // Both chapters share this text; its id is what the nested entry's target c2.xhtml#a needs to be
  // found.
  const std::string chapter =
      "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>c</title></head><body><p id=\"a\">x</p></body></html>";
  // An empty language or progression leaves out the whole element or attribute, so the reader
  // meets a book that states nothing, not one with a blank value.
  const std::string opf =
      "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\" "
      "unique-identifier=\"id\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>t</dc:title>"
      "<dc:identifier id=\"id\">x</dc:identifier>" +
      (language.empty() ? "" : "<dc:language>" + language + "</dc:language>") +
      "</metadata><manifest><item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>"
      "<item id=\"c1\" href=\"c1.xhtml\" media-type=\"application/xhtml+xml\"/>"
      "<item id=\"c2\" href=\"c2.xhtml\" media-type=\"application/xhtml+xml\"/></manifest><spine toc=\"ncx\"" +
      (progression.empty() ? "" : " page-progression-direction=\"" + progression + "\"") +
      "><itemref idref=\"c1\"/><itemref idref=\"c2\"/></spine></package>";
  // Point 3 is passed as the inner part of point 2, giving two outer entries with "2.1" below the
  // second.
  const std::string ncx =
      "<?xml version=\"1.0\"?><ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">"
      "<docTitle><text>t</text></docTitle><navMap>" +
      point(1, "c1.xhtml", "") + point(2, "c2.xhtml", point(3, "c2.xhtml#a", "")) + "</navMap></ncx>";
  return lumeno::bookpackage::makeZipArchive(
      {{"mimetype", "application/epub+zip", true},
       {"META-INF/container.xml",
        "<?xml version=\"1.0\"?><container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
        "<rootfiles><rootfile full-path=\"content.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles>"
        "</container>"},
       {"content.opf", opf},
       {"toc.ncx", ncx},
       {"c1.xhtml", chapter},
       {"c2.xhtml", chapter}});
}

// The entries of a book whose pages run right to left (by its page
// progression, else by its language) line up on the right and read from
// there, the number first on the right; a left-to-right book's on the left.
TEST_F(ContentsDialogs, ARightToLeftBooksEntriesLineUpOnTheRight) {
  // The second case has no progression, so its language alone must turn the list. The third sets
  // the two against each other: an explicit left-to-right progression wins over Arabic, even
  // though the labels are Arabic.
  const struct {
    const char* progression;
    const char* language;
    bool arabic, rightToLeft;
    const char* shot;
  } cases[] = {
      {"rtl", "ar", true, true, "contents_list_rtl.png"},
      {"", "he", true, true, nullptr},
      {"ltr", "ar", true, false, nullptr},
      {"", "en", false, false, "contents_list_ltr.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.progression) + " " + c.language);
    // Every case writes the same file name. The previous player is destroyed at the end of its
    // turn, before the file is replaced.
    std::unique_ptr<CEpubPlayer> player =
        books.OpenEpub(DirectedBook(c.progression, c.language, c.arabic), "directed.epub");
    ASSERT_TRUE(player);
    CContentsListDlg dialog(&owner, host);
    dialog.SetEngine(player->Engine());
    dialog.show();
    ASSERT_EQ(dialog.List()->topLevelItemCount(), 3);
    EXPECT_EQ(dialog.List()->layoutDirection(), c.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // The ink of each row: nearer the side the book reads from, and the
    // nested entry indented from that side.
    const QImage shown = dialog.List()->viewport()->grab().toImage();
    std::vector<std::pair<int, int>> inks;  // leftmost, rightmost inked column
    for (int row = 0; row < 3; ++row) {
      const QRect rect = dialog.List()->visualItemRect(dialog.List()->topLevelItem(row));
      // These starting values lie outside the picture on opposite sides, so a row without ink
      // keeps right below left and fails the check that follows.
      int left = shown.width(), right = -1;
      for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = 0; x < shown.width(); ++x)
          if (qGray(shown.pixel(x, y)) < 128) left = std::min(left, x), right = std::max(right, x);
      ASSERT_GE(right, left) << "row " << row;
      // Both numbers are stored as gaps from their own edge. In a view 300 wide, ink from 150 to
      // 279 gives 150 on the left and 20 on the right.
      inks.emplace_back(left, shown.width() - 1 - right);
    }
    for (const auto& [leftGap, rightGap] : inks) EXPECT_EQ(rightGap < leftGap, c.rightToLeft);
    // The gap is taken from the side where reading starts, so one comparison of the first row with
    // the nested third row serves both directions.
    const int start = c.rightToLeft ? inks[0].second : inks[0].first;
    const int nestedStart = c.rightToLeft ? inks[2].second : inks[2].first;
    EXPECT_GT(nestedStart, start + 10) << "the nested entry is indented from the side it starts on";
    if (c.shot) testing::SaveShot(dialog, c.shot);
  }
}

// Each Show call blocks until its dialog closes, and a queued answer fires only once, so every
// call needs its own answer queued just before it.
TEST_F(ContentsDialogs, PlayersRunTheInstalledDialogsOverTheirBooks) {
  std::unique_ptr<CEpubPlayer> epub = books.OpenEpub();
  std::unique_ptr<CQzxPlayer> qzx = books.OpenQzx();
  ASSERT_TRUE(epub && qzx);
  ReaderServices services;
  epub->UseServices(services);
  qzx->UseServices(services);
  // No answer is queued for this call, so if a dialog did open here, the test would hang.
  epub->ShowContents();  // no runners: nothing runs
  // The runners are installed after both players were given the services, so the players must look
  // them up at the time of the call.
  services.dialogs = MakeReadingDialogRunners(&owner, host);
  std::vector<std::string> shown;
  auto record = [&](QWidget* modal) {
    if (auto* list = dynamic_cast<ContentsListBase*>(modal))
      shown.push_back(std::to_string(list->List()->topLevelItemCount()) + " entries");
    if (auto* search = dynamic_cast<SearchDialogBase*>(modal)) shown.push_back("search " + search->Word().toStdString());
    // Whatever was recognised above, the dialog is rejected, since otherwise the Show call that
    // opened it would not return.
    static_cast<QDialog*>(modal)->reject();
  };
  testing::AnswerNextModal(record);
  epub->ShowContents();
  testing::AnswerNextModal(record);
  epub->ShowSearch(u"서재");
  testing::AnswerNextModal(record);
  qzx->ShowContents();
  testing::AnswerNextModal(record);
  qzx->ShowSearch(u"ignored");
  // The EPUB search opens with the word it was given, while the own-format search opens empty and
  // drops its word.
  EXPECT_EQ(shown, (std::vector<std::string>{"5 entries", "search 서재", "3 entries", "search "}));
  // The details card's texts: title, author, publisher, ISBN and list price.
  EXPECT_EQ(epub->GetBookDetail(0), u"루메노 견본책");
  EXPECT_EQ(qzx->GetBookDetail(0), u"차례 있는 책");
  EXPECT_EQ(qzx->GetBookDetail(2), u"루메노");
}

}  // namespace
}  // namespace Qorin
