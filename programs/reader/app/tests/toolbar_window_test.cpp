// The toolbar in the main window: its commands reach the window, the host
// and the player; its keys run the shortcuts or go on to the window; the
// buttons follow the book (store or not, view kind), the single-page
// setting, the wide view and the compact width; the device copy lands in a
// configured "device" folder; and the settings dialogs adapt to the book.
// Screenshots of the toolbar (normal, compact, wide) go to the shots folder.
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <filesystem>

#include "platform/file_bytes.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "reader_settings/setting_dlg.h"
#include "reader_settings/setting_pdf_dlg.h"
#include "reader_settings/show_settings.h"
#include "reader_toolbar/child_dlg.h"
#include "ui/bitmap_button_trans.h"
#include "ui/widget_png.h"
#include "window_fixture.h"

namespace Qorin::testing {
namespace {

namespace fs = std::filesystem;

// Adds shorthand for the toolbar to the shared window fixture. A test starts a window first, sends
// the toolbar commands or keys, and then reads the outcome from the player's recorded actions, the
// dialogs' record or the window itself.
class ToolbarWindowTest : public WindowTest {
 protected:
  // Looks the toolbar up anew on each call, so tests that replace the window inside a loop get the
  // new one's. A window must exist by then.
  CChildDlg& toolbar() { return *window->Toolbar(); }
  // Qt reports a child as not visible while its parent is hidden, so a true result also means that
  // the bar and the window are showing.
  bool shown(int id) { return toolbar().Button(id)->isVisible(); }
  // Delivers the press synchronously and sends no release, so its effect can be checked on the
  // next line.
  void Key(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
  }
  void SaveShot(QWidget& widget, const char* name) {
    QDir().mkpath(QStringLiteral(LUMENO_SHOT_DIR));
    EXPECT_TRUE(lumeno::ui::SaveWidgetPng(widget, QStringLiteral(LUMENO_SHOT_DIR "/%1.png").arg(name)));
  }
  // Compares whole recorded strings, arguments included; a name alone does not match an action
  // recorded with an argument.
  bool Has(const std::string& action) const {
    return std::find(player->actions.begin(), player->actions.end(), action) != player->actions.end();
  }
};

TEST_F(ToolbarWindowTest, CommandsReachTheWindowAndThePlayer) {
  StartWindow("book.epub");
  struct Case {
    int command;
    std::string action;  // of the player, or "Settings" of the dialogs
  } cases[] = {
      {IDC_TB_CONTENTS, "ShowContents"}, {IDC_TB_SEARCH, "ShowSearch ''"}, {IDC_TB_BOOKMARK, "AddBookmark"},
      {IDC_TB_SCRAPS, "ShowScrapList"},  {IDC_TB_SETTINGS, "Settings"},    {IDC_TB_LIBRARY, "HideFlash"},
  };
  // The records are not cleared between rows, so each row must name an action that no earlier row
  // causes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    toolbar().OnCommand(c.command);
    EXPECT_TRUE(Has(c.action) || dialogs.Has(c.action));
  }
  // A book that is no store purchase leaves only the reader's state behind.
  EXPECT_EQ(config->lastReaderState, 1);
  // The bookmark and scraps wait for a log-in the store refused.
  player->actions.clear();
  window->ClearLoggedIn();
  toolbar().OnCommand(IDC_TB_SCRAPS);
  // The loop above already recorded this action; it can be absent here only because the player's
  // list was cleared first.
  EXPECT_FALSE(Has("ShowScrapList"));

  toolbar().OnCommand(IDC_TB_CLOSE);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(ToolbarWindowTest, BeforeAnyBookViewsOnlyExplainAndTheCloseCloses) {
  // No book to open: the window is up, its open failed, and it has not yet
  // closed itself.
  window = std::make_unique<CLumenoDlg>(*host, dialogs);
  // The window is set up by hand because StartWindow would open a book.
  window->OnInitDialog();
  window->show();
  const struct Case {
    int command;
    int message;
  } cases[] = {{IDC_TB_MAXIMISE, 41}, {IDC_TB_SINGLE_PAGE, 24}, {IDC_TB_WIDE, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Cleared for each row, so the comparison below demands exactly one message per command, not
    // merely that the right one is among them.
    messages.clear();
    toolbar().OnCommand(c.command);
    EXPECT_EQ(messages, std::vector<std::u16string>{config->messages.FormatMessage(0, c.message)});
  }
  EXPECT_FALSE(window->IsWideView());
  EXPECT_FALSE(window->IsMaximised());
  EXPECT_TRUE(window->isVisible());
  messages.clear();
  // The close is the exception: it must act without any message, hence the fresh list.
  toolbar().OnCommand(IDC_TB_CLOSE);
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(window->isVisible());
}

TEST_F(ToolbarWindowTest, KeysRunShortcutsOrGoToTheWindow) {
  // With one page to a view, the Right key and the wheel below each move the shown page by exactly
  // one: 0, 1, 2.
  UseOnePageView();
  StartWindow("book.epub");
  QWidget* button = toolbar().Button(IDC_TB_SEARCH);
  Key(button, Qt::Key_F);
  // Checked before the press with Ctrl, since a recorded action stays in the list.
  EXPECT_FALSE(Has("ShowSearch ''"));
  Key(button, Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(Has("ShowSearch ''"));
  Key(&toolbar(), Qt::Key_M, Qt::ControlModifier);
  EXPECT_TRUE(Has("ShowContents"));
  Key(&toolbar(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(dialogs.Has("Settings"));
  Key(&toolbar(), Qt::Key_Escape);
  EXPECT_EQ(Shown(), 0);
  Key(button, Qt::Key_Right);
  EXPECT_EQ(Shown(), 1);
  Wheel(&toolbar(), -120);
  EXPECT_EQ(Shown(), 2);
}

TEST_F(ToolbarWindowTest, LibraryOrDeviceButtonFollowsTheBookThroughTheWideView) {
  StartWindow("book.qzb", 12, kViewQzxText);
  EXPECT_TRUE(shown(IDC_TB_DEVICE_COPY));
  EXPECT_FALSE(shown(IDC_TB_LIBRARY));
  window->resize(1024, 755);
  SaveShot(toolbar(), "toolbar_normal");

  toolbar().OnCommand(IDC_TB_WIDE);
  EXPECT_TRUE(window->IsWideView());
  EXPECT_FALSE(toolbar().isVisible());
  Move(QPoint(300, 10), false);  // the mouse at the top brings it down
  ASSERT_TRUE(toolbar().isVisible());
  // In the wide view the bar fills the full width from the corner and is 51 high. Outside it, the
  // check further down expects a one-pixel inset and a height of 88: a 1024 wide window gives a
  // bar 1021 wide.
  EXPECT_EQ(toolbar().geometry(), QRect(0, 0, window->width(), 51));
  EXPECT_TRUE(shown(IDC_TB_BOOKMARK));
  EXPECT_FALSE(shown(IDC_TB_DEVICE_COPY));
  EXPECT_EQ(toolbar().TitleLabel()->text(), QStringLiteral("fake"));
  SaveShot(toolbar(), "toolbar_wide");
  // The title is white lettering on the bar: without it only its letters'
  // pixels change, and no box of its own.
  const QImage withTitle = toolbar().grab().toImage();
  // Only the label changes between the two grabs, so a pixel that differs belongs to the title. It
  // is shown again before the later checks.
  toolbar().TitleLabel()->hide();
  const QImage withoutTitle = toolbar().grab().toImage();
  toolbar().TitleLabel()->show();
  int changed = 0, white = 0;
  for (int y = 0; y < withTitle.height(); ++y) {
    for (int x = 0; x < withTitle.width(); ++x) {
      if (withTitle.pixel(x, y) == withoutTitle.pixel(x, y)) continue;
      ++changed;
      // Counts white only among the changed pixels, so white elsewhere on the bar does not help
      // the check pass.
      if (withTitle.pixel(x, y) == qRgb(255, 255, 255)) ++white;
    }
  }
  EXPECT_GT(white, 0);
  const QSize title = toolbar().TitleLabel()->size();
  // An opaque box would change nearly the whole label. For a label of 200 by 20, fewer than 2000
  // of its 4000 pixels may differ.
  EXPECT_LT(changed, title.width() * title.height() / 2);
  Move(QPoint(300, 300), false);
  EXPECT_FALSE(toolbar().isVisible());

  toolbar().OnCommand(IDC_TB_WIDE);
  EXPECT_FALSE(window->IsWideView());
  EXPECT_TRUE(toolbar().isVisible());
  EXPECT_EQ(toolbar().geometry(), QRect(1, 1, window->width() - 3, 88));
  EXPECT_TRUE(shown(IDC_TB_DEVICE_COPY));
  EXPECT_FALSE(shown(IDC_TB_LIBRARY));

  player->storePurchase = true;
  // The flag is set directly on the player, so the toolbar is told to follow it.
  toolbar().UpdateForPlayer();
  EXPECT_TRUE(shown(IDC_TB_LIBRARY));
  EXPECT_FALSE(shown(IDC_TB_DEVICE_COPY));
}

TEST_F(ToolbarWindowTest, SinglePageFlipsTheTwoPageSettingOfTheBooksKind) {
  // Pointers to members let each row name the setting that must flip and the one that must stay:
  // text kinds use one, PDF and image kinds the other.
  struct Case {
    const char* book;
    int32_t viewKind;
    bool ViewSettings::*flipped;
    bool ViewSettings::*kept;
  } cases[] = {
      {"book.epub", kViewEpub, &ViewSettings::twoPageView, &ViewSettings::imageTwoPageView},
      {"book.qzb", kViewQzxText, &ViewSettings::twoPageView, &ViewSettings::imageTwoPageView},
      {"book.bpdf", kViewPdf, &ViewSettings::imageTwoPageView, &ViewSettings::twoPageView},
      {"book.bii", kViewQzxImage, &ViewSettings::imageTwoPageView, &ViewSettings::twoPageView},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.book);
    // The previous row's window goes before the settings are reset and the next book starts.
    window.reset();
    UseOnePageView();
    StartWindow(c.book, 12, c.viewKind);
    EXPECT_EQ(toolbar().SinglePageState(), 1);
    EXPECT_EQ(toolbar().Button(IDC_TB_SINGLE_PAGE)->CurrentBitmap(), 155);
    toolbar().OnCommand(IDC_TB_SINGLE_PAGE);
    EXPECT_TRUE(config->view.*c.flipped);
    EXPECT_FALSE(config->view.*c.kept);
    EXPECT_TRUE(window->IsTwoPage());
    EXPECT_EQ(toolbar().SinglePageState(), 0);
    EXPECT_EQ(toolbar().Button(IDC_TB_SINGLE_PAGE)->CurrentBitmap(), 144);
    // The second press must undo the first, so the state and both settings end where the row
    // began.
    toolbar().OnCommand(IDC_TB_SINGLE_PAGE);
    EXPECT_FALSE(config->view.*c.flipped);
    EXPECT_FALSE(window->IsTwoPage());
    EXPECT_EQ(toolbar().SinglePageState(), 1);
  }
}

TEST_F(ToolbarWindowTest, TheNarrowestWindowGetsTheCompactButtons) {
  StartWindow("book.epub");
  // Tests both sides of the limit: this width is still compact, and one pixel more is not.
  window->resize(kCompactWindowWidth, 600);
  EXPECT_TRUE(toolbar().IsCompact());
  EXPECT_EQ(toolbar().Button(IDC_TB_SEARCH)->width(), 30);
  // QRect's right() is the last pixel inside, so adding 1 gives the outer edge. With the wide
  // button at x 500, the settings button must end at 500 - 74 + 30 = 456.
  EXPECT_EQ(toolbar().Button(IDC_TB_SETTINGS)->geometry().right() + 1,
            toolbar().Button(IDC_TB_WIDE)->x() - 74 + 30);
  SaveShot(toolbar(), "toolbar_compact");
  window->resize(kCompactWindowWidth + 1, 600);
  EXPECT_FALSE(toolbar().IsCompact());
  EXPECT_EQ(toolbar().Button(IDC_TB_SEARCH)->width(), 70);
  // The maximise button shows the window's state.
  toolbar().OnCommand(IDC_TB_MAXIMISE);
  EXPECT_EQ(toolbar().Button(IDC_TB_MAXIMISE)->CurrentBitmap(), 364);
  toolbar().OnCommand(IDC_TB_MAXIMISE);
  EXPECT_EQ(toolbar().Button(IDC_TB_MAXIMISE)->CurrentBitmap(), 140);
}

TEST_F(ToolbarWindowTest, CopiesTheBookToTheDeviceFolder) {
  const fs::path device = home.path() / "device" / "Book";
  // Switching off rewrites the registry value but removes no folder, so the disconnected case has
  // to run first for the check that the folder does not exist.
  auto connect = [&](bool on) {
    if (on) fs::create_directories(device);
    lumeno::writeRegistryValue(lumeno::RegistryRoot::CurrentUser, u"Software\\Lumeno\\W618", u"DeviceFolders",
                               lumeno::RegistryValue::string(on ? lumeno::fromNativePath(device) : u""));
  };
  StartWindow("book.txt", 12, kViewQzxText);
  connect(false);
  toolbar().OnCommand(IDC_TB_DEVICE_COPY);
  EXPECT_TRUE(dialogs.Has("Box 단말기(W-618) 연결상태를 확인해 주세요.\r\n\r\n단말기에서 Book 폴더 경로를 찾지 못했습니다."));
  EXPECT_FALSE(fs::exists(device));

  connect(true);
  toolbar().OnCommand(IDC_TB_DEVICE_COPY);
  EXPECT_TRUE(dialogs.Has("Box 단말기(W-618) Book폴더에\r\n\r\nbook.txt 파일을 복사 완료 하였습니다."));
  // Compares the copied bytes, so a file of the right name with other contents fails.
  EXPECT_EQ(lumeno::readFileBytes(device / "book.txt"), std::optional<std::string>("book"));
}

TEST_F(ToolbarWindowTest, APdfCannotGoToTheDevice) {
  StartWindow("book.bpdf", 12, kViewPdf);
  // No device folder is set up here, yet the expected answer is the refusal and not the connection
  // message that the text book gets.
  toolbar().OnCommand(IDC_TB_DEVICE_COPY);
  EXPECT_TRUE(dialogs.Has("Box W-618 파일 복사 기능을 사용하실 수 없습니다."));
}

// ---- The settings dialogs for the book on screen ---------------------------

TEST_F(ToolbarWindowTest, TextSettingsHideWhatTheBookCannotUse) {
  // The .epub and .kpub rows share a view kind but differ in themes, so the view kind alone does
  // not decide what is hidden.
  struct Case {
    const char* book;
    int32_t viewKind;
    bool themes, alignment;
  } cases[] = {
      {"book.epub", kViewEpub, true, true},
      {"book.qzb", kViewQzxText, false, false},
      {"book.kpub", kViewEpub, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.book);
    window.reset();
    StartWindow(c.book, 12, c.viewKind);
    // Lives on the stack with the window as its parent, so it must be destroyed before the window.
    // Leaving the loop body does that ahead of the next row's reset.
    CSettingDlg settings(window.get(), *host, [](const std::u16string&) { return true; });
    // Needed before the checks, because controls of an unshown dialog report themselves as not
    // visible.
    settings.show();
    for (int id : {IDC_SET_THEME_WHITE, IDC_SET_THEME_DGRAY, IDC_SET_THEME_DEFAULT, IDC_SET_THEME_BLACK}) {
      EXPECT_EQ(settings.Control(id)->isVisible(), c.themes);
    }
    EXPECT_EQ(settings.Control(IDC_SET_ALIGN_DEFAULT)->isVisible(), c.alignment);
    EXPECT_EQ(settings.Control(IDC_SET_ALIGN_JUSTIFIED)->isVisible(), c.alignment);
  }
}

TEST_F(ToolbarWindowTest, ImageSettingsKeepThePageTurnChoiceAfterCancel) {
  // Starts from the other choice, so the 1 expected at the end can only come from the click.
  config->view.nextPageScale = 0;
  StartWindow("book.bpdf", 12, kViewPdf);
  const bool twoPages = config->view.imageTwoPageView;
  // Queued before the modal dialog opens and run by that dialog's own event loop.
  // ShowSettingsDialogs blocks until the cancel sent here closes the dialog.
  QTimer::singleShot(0, [] {
    auto* dialog = dynamic_cast<CSettingPdfDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    static_cast<QRadioButton*>(dialog->Control(IDC_PDF_FIT_SCALE))->click();
    dialog->OnCommand(IDC_PDF_CANCEL);
  });
  ShowSettingsDialogs(window.get(), *host, [&] { window->ApplyPendingAfterZoom(); },
                      [](const std::u16string&) { return true; });
  // The page-turn choice outlives the cancel, while the two-page setting must equal the value read
  // before the dialog opened.
  EXPECT_EQ(config->view.nextPageScale, 1);
  EXPECT_EQ(config->view.imageTwoPageView, twoPages);
}

}  // namespace
}  // namespace Qorin::testing
