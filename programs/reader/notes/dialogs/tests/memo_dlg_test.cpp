// The memo dialog: which stored note it edits, what saving hands the
// player, a long Hangul memo with the characters a store request treats
// specially kept exactly, and a box that takes no more than the memo
// record keeps, saying so when text offered was cut.
#include "reader_notes_dialogs/memo_dlg.h"

#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <functional>
#include <optional>

#include "reader_notes_dialogs_testing/recording_host.h"

namespace Qorin {
namespace {

using testing::Note;
using testing::RecordingHost;

class MemoDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.scraps = {Note(kNoteBookmark, 100, 100, u"1.0"), Note(kNoteHighlight, 120, 140, u"1.2"),
                   Note(kNoteMemo, 200, 230, u"2.0", u"글", u"예전 메모")};
  }
  QApplication& application = testing::DialogApplication();  // before any widget
  RecordingHost host;
  QWidget owner;
};

TEST_F(MemoDlgTest, OnlyAnExactRangeIsEditedAndSavingHandsThePlayerTheRightOperation) {
  struct Case {
    int32_t start, end;
    bool existing;
    std::u16string shown;
    int saveImage;
    std::string call;
  };
  const Case cases[] = {
      {200, 230, true, u"예전 메모", 345, "modify 3 200 230"},
      {120, 140, true, u"", 342, "modify 2 120 140"},  // a highlight becomes a memo
      {120, 139, false, u"", 342, "add 3 120 139 11523069 1"},
      {100, 100, false, u"", 342, "add 3 100 100 11523069 1"},  // bookmarks are not memos
  };
  for (const Case& c : cases) {
    host.calls.clear();
    CMemoDlg dialog(&owner, host, c.start, c.end);
    EXPECT_EQ(dialog.IsExisting(), c.existing) << c.start;
    EXPECT_EQ(dialog.Editor()->toPlainText().toStdU16String(), c.shown);
    EXPECT_EQ(dialog.SaveButton()->CurrentBitmap(), c.saveImage);
    dialog.Editor()->setPlainText(QStringLiteral("새 메모"));
    dialog.SaveButton()->click();
    EXPECT_EQ(host.calls, (std::vector<std::string>{c.call, "notesChanged 1"}));
    EXPECT_EQ(host.lastMemo, u"새 메모");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
}

TEST_F(MemoDlgTest, CancelAndCloseChangeNothing) {
  for (bool useClose : {false, true}) {
    CMemoDlg dialog(&owner, host, 200, 230);
    dialog.Editor()->setPlainText(QStringLiteral("버릴 글"));
    (useClose ? dialog.CloseButton() : dialog.CancelButton())->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
  }
  EXPECT_TRUE(host.calls.empty());
}

// The reader closed (its ✕, the window manager, a termination signal all
// close the main window) while the memo is being written: what was typed
// is kept as if saved; a memo opened and left as it was changes nothing.
TEST_F(MemoDlgTest, WhatWasTypedIsSavedWhenTheOwnerClosesOverTheDialog) {
  const struct Case {
    const char* name;
    int32_t start, end;
    std::optional<QString> typed;
    std::vector<std::string> calls;
  } cases[] = {
      {"a new memo typed", 120, 139, QStringLiteral("닫기 전에 쓴 글"), {"add 3 120 139 11523069 1", "notesChanged 1"}},
      {"a memo changed", 200, 230, QStringLiteral("고친 메모"), {"modify 3 200 230", "notesChanged 1"}},
      {"a memo left as it was", 200, 230, std::nullopt, {}},
      {"nothing typed for a new memo", 120, 139, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.calls.clear();
    QWidget window;
    window.show();
    CMemoDlg dialog(&window, host, c.start, c.end);
    dialog.show();
    if (c.typed) dialog.Editor()->setPlainText(*c.typed);
    window.close();
    EXPECT_EQ(host.calls, c.calls);
    if (c.typed) {
      EXPECT_EQ(host.lastMemo, c.typed->toStdU16String());
    }
  }
}

TEST_F(MemoDlgTest, LongHangulMemoWithAmpersandAndEqualsIsKeptExactly) {
  std::u16string memo;
  while (memo.size() < 2000) memo += u"가&나=다 ";
  memo.resize(2000);
  CMemoDlg dialog(&owner, host, 300, 320, QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7)));
  EXPECT_EQ(dialog.DateLine()->text(), QStringLiteral("2026-12-13 09:05:07"));
  dialog.Editor()->setPlainText(QString::fromStdU16String(memo));
  dialog.Save();
  EXPECT_EQ(host.lastMemo, memo);
}

// The memo record keeps 1,023 UTF-16 units.  Whatever way text comes into
// the box, it holds no more, and the notice says that text was cut; text
// that fits is taken whole without a word.
TEST_F(MemoDlgTest, TheBoxTakesNoMoreThanTheRecordKeepsAndSaysSoWhenItCuts) {
  constexpr int kKept = 1023;
  QString tenMegabytes;
  for (const QString line = QStringLiteral("바다를 처음 본 날의 메모 0123456789\n"); tenMegabytes.size() < 5'000'000;)
    tenMegabytes += line;  // 10 MB of UTF-16
  const QString full(kKept, u'가');
  const auto paste = [](QPlainTextEdit& box, const QString& text) {
    QApplication::clipboard()->setText(text);
    box.paste();
  };
  const auto type = [](QPlainTextEdit& box, const QString& text) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(&box, &key);
  };
  const struct Case {
    const char* what;
    QString before;              // in the box, the cursor at its end
    int selected;                // units before the cursor selected
    std::function<void(QPlainTextEdit&)> offer;
    QString after;
    bool told;
  } cases[] = {
      {"10 MB pasted", {}, 0, [&](QPlainTextEdit& box) { paste(box, tenMegabytes); }, tenMegabytes.left(kKept), true},
      {"lines ending in CR LF pasted", {}, 0,
       [&](QPlainTextEdit& box) { paste(box, QString(QStringLiteral("가나\r\n")).repeated(400)); },
       QString(QStringLiteral("가나\n")).repeated(400).left(kKept), true},
      {"a paste over a selection of a full box", full, 10,
       [&](QPlainTextEdit& box) { paste(box, QString(20, u'나')); }, full.left(kKept - 10) + QString(10, u'나'), true},
      {"a pair of surrogates that would be split", full.left(kKept - 1), 0,
       [&](QPlainTextEdit& box) { paste(box, QStringLiteral("😀😀")); }, full.left(kKept - 1), true},
      {"a key typed into a full box", full, 0, [&](QPlainTextEdit& box) { type(box, QStringLiteral("다")); }, full,
       true},
      {"a key typed, then undone", full.left(kKept - 1), 0,
       [&](QPlainTextEdit& box) {
         type(box, QStringLiteral("다"));
         type(box, QStringLiteral("라"));
         box.undo();
       },
       full.left(kKept - 1), true},
      {"a paste that fits", full.left(kKept - 2), 0, [&](QPlainTextEdit& box) { paste(box, QStringLiteral("다라")); },
       full.left(kKept - 2) + QStringLiteral("다라"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.calls.clear();
    CMemoDlg dialog(&owner, host, 120, 139);
    QPlainTextEdit& box = *dialog.Editor();
    box.setPlainText(c.before);
    QTextCursor cursor = box.textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, c.selected);
    box.setTextCursor(cursor);
    c.offer(box);
    EXPECT_EQ(box.toPlainText().size(), c.after.size());
    EXPECT_TRUE(box.toPlainText() == c.after);
    const auto* notice = dialog.findChild<QWidget*>(QStringLiteral("memoCutNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(!notice->isHidden(), c.told);
    dialog.Save();
    EXPECT_TRUE(host.lastMemo == c.after.toStdU16String());
  }
}

TEST_F(MemoDlgTest, ShotOfAMemoBeingEdited) {
  owner.resize(800, 600);
  CMemoDlg dialog(&owner, host, 200, 230, QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7)));
  dialog.Editor()->setPlainText(QStringLiteral("주인공이 처음으로 바다를 본 장면.\n다시 읽어 볼 것 & 메모 = 생각"));
  dialog.show();
  testing::SaveShot(dialog, "memo-dialog.png");
  QApplication::clipboard()->setText(QString(2000, u'가'));
  dialog.Editor()->paste();
  testing::SaveShot(dialog, "memo-dialog-cut.png");
}

}  // namespace
}  // namespace Qorin
