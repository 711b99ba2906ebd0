// The settings dialogs over a reading host without a book: every control
// steps the host's pending settings and the preview, Cancel leaves the
// configuration as it was, OK with the force box clear asks first, "초기화"
// restores the defaults, the preview is drawn by the book text renderer, and
// the image dialog's page-turn choice stays after Cancel.  Screenshots of
// both dialogs go to the shots folder.
#include "reader_settings/setting_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QRadioButton>
#include <QTimer>
#include <memory>

#include "platform/text.h"
#include "reader/costra.h"
#include "reader/reader_config.h"
#include "reader/reader_host.h"
#include "reader_settings/preview_dlg.h"
#include "reader_settings/setting_pdf_dlg.h"
#include "reader_settings/show_settings.h"
#include "testing/scratch.h"
#include "ui/widget_png.h"
#include "ui/window_tasks.h"

namespace Qorin {
namespace {

QApplication& application() {
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "reader_settings_tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *app;
}

void saveShot(QWidget& widget, const char* name) {
  QDir().mkpath(QStringLiteral(LUMENO_SHOT_DIR));
  EXPECT_TRUE(lumeno::ui::SaveWidgetPng(widget, QStringLiteral(LUMENO_SHOT_DIR "/%1.png").arg(name)));
}

// The pixels of `image` inside `area` that are not the paper colour.
int inkPixels(const QImage& image, const QRect& area, QRgb paper) {
  int count = 0;
  for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y) {
    for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
      if ((image.pixel(x, y) & 0xFFFFFF) != (paper & 0xFFFFFF)) ++count;
    }
  }
  return count;
}

QRgb toQRgb(COLORREF colour) { return qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

class SettingDlgTest : public ::testing::Test {
 protected:
  SettingDlgTest() {
    config = std::make_unique<ReaderConfig>();
    host = std::make_unique<ReaderHost>(*config, players, lumeno::ui::WindowPoster(&poster));
  }
  std::unique_ptr<CSettingDlg> dialog() {
    return std::make_unique<CSettingDlg>(&owner, *host, [this](const std::u16string& question) {
      questions.push_back(question);
      return answerYes;
    }, [] { return std::vector<std::u16string>{u"나눔고딕", u"나눔명조", u"나눔바른고딕"}; });
  }
  // The configuration's text settings, to see that they did not move.
  std::tuple<std::u16string, int32_t, int32_t, int32_t, int32_t, int32_t, std::u16string, bool> configured() const {
    return {config->view.defaultFont, config->view.defaultFontSize, config->view.lineSpace, config->view.heightMargin,
            config->view.widthMargin, config->view.textAlign, config->view.bgName, config->view.useSameFont};
  }
  std::tuple<std::u16string, int32_t, int32_t, int32_t, int32_t, int32_t, std::u16string, bool> pending() const {
    const ViewSettings& p = host->pending;
    return {p.defaultFont, p.defaultFontSize, p.lineSpace, p.heightMargin, p.widthMargin, p.textAlign, p.bgName,
            p.useSameFont};
  }

  // The application exists before the first widget member.
  struct Application {
    Application() { application(); }
  } app;
  lumeno::testing::TemporaryHome home;
  QObject poster;
  QWidget owner;
  ReaderServices services;
  PlayerCache players{services};
  std::unique_ptr<ReaderConfig> config;
  std::unique_ptr<ReaderHost> host;
  std::vector<std::u16string> questions;
  bool answerYes = false;
};

TEST_F(SettingDlgTest, ControlsStepThePendingSettings) {
  config->view.defaultFont = u"나눔명조";
  config->view.defaultFontSize = 18;
  config->view.lineSpace = 16;
  config->view.heightMargin = config->view.widthMargin = 0;
  config->view.textAlign = 0;
  auto settings = dialog();
  EXPECT_EQ(static_cast<QComboBox*>(settings->Control(IDC_SET_FONT_LIST))->currentText(), QStringLiteral("나눔명조"));
  struct Case {
    int command;
    int32_t ViewSettings::*value;
    int32_t expected;
  } cases[] = {
      {IDC_SET_SIZE_UP, &ViewSettings::defaultFontSize, 20},
      {IDC_SET_SIZE_DOWN, &ViewSettings::defaultFontSize, 18},
      {IDC_SET_SIZE_DOWN, &ViewSettings::defaultFontSize, 17},
      {IDC_SET_SPACING_UP, &ViewSettings::lineSpace, 20},
      {IDC_SET_SPACING_DOWN, &ViewSettings::lineSpace, 16},
      {IDC_SET_HEIGHT_DOWN, &ViewSettings::heightMargin, -5},
      {IDC_SET_HEIGHT_UP, &ViewSettings::heightMargin, 0},
      {IDC_SET_WIDTH_UP, &ViewSettings::widthMargin, 5},
      {IDC_SET_WIDTH_DOWN, &ViewSettings::widthMargin, 0},
      {IDC_SET_ALIGN_JUSTIFIED, &ViewSettings::textAlign, 8},
      {IDC_SET_ALIGN_DEFAULT, &ViewSettings::textAlign, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    settings->OnCommand(c.command);
    EXPECT_EQ(host->pending.*c.value, c.expected);
  }
  // The preview follows the margins and the spacing.
  settings->OnCommand(IDC_SET_WIDTH_UP);
  settings->OnCommand(IDC_SET_HEIGHT_DOWN);
  const QRect line1 = settings->Preview()->Line(0);
  EXPECT_EQ(line1.topLeft(), QPoint(25, 15));
  EXPECT_EQ(settings->Preview()->Line(1).top() - line1.top(), std::max(16, line1.height() - 2));

  settings->OnCommand(IDC_SET_THEME_BLACK);
  EXPECT_EQ(host->pending.bgName, u"black");
  EXPECT_EQ(settings->Preview()->BackgroundName(), u"black");
  static_cast<QComboBox*>(settings->Control(IDC_SET_FONT_LIST))->activated(2);
  EXPECT_EQ(host->pending.defaultFont, u"나눔바른고딕");
  static_cast<QCheckBox*>(settings->Control(IDC_SET_SAME_FONT))->setChecked(!config->view.useSameFont);
  EXPECT_EQ(host->pending.useSameFont, !config->view.useSameFont);
}

TEST_F(SettingDlgTest, ResetRestoresTheDefaults) {
  config->view.defaultFont = u"나눔고딕";
  config->view.defaultFontSize = 36;
  config->view.lineSpace = 45;
  config->view.heightMargin = -20;
  config->view.widthMargin = 15;
  config->view.textAlign = 8;
  config->view.bgName = u"black";
  auto settings = dialog();
  settings->OnCommand(IDC_SET_RESET);
  const ViewSettings& p = host->pending;
  EXPECT_EQ(p.defaultFont, u"나눔명조");
  EXPECT_EQ(p.bgName, u"default");
  EXPECT_EQ(std::tuple(p.defaultFontSize, p.lineSpace, p.textAlign, p.heightMargin, p.widthMargin),
            std::tuple(11, 20, 0, 0, 0));
  EXPECT_EQ(static_cast<QComboBox*>(settings->Control(IDC_SET_FONT_LIST))->currentText(), QStringLiteral("나눔명조"));
}

TEST_F(SettingDlgTest, OkWithTheForceBoxClearAsksFirst) {
  config->view.useSameFont = false;
  auto settings = dialog();
  settings->show();
  answerYes = false;
  settings->OnCommand(IDC_SET_OK);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], kUncheckedSameFontQuestion);
  EXPECT_TRUE(settings->isVisible());  // No keeps the dialog
  answerYes = true;
  settings->OnCommand(IDC_SET_OK);
  EXPECT_EQ(settings->result(), QDialog::Accepted);
  EXPECT_FALSE(settings->isVisible());

  // With the box checked OK asks nothing.
  questions.clear();
  config->view.useSameFont = true;
  auto checked = dialog();
  checked->show();
  checked->OnCommand(IDC_SET_OK);
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(checked->result(), QDialog::Accepted);
}

// Runs the settings command; `drive` works the dialog once it is up.
void runSettings(QWidget& window, ReaderHost& host, std::function<void(QDialog&)> drive, int& applied) {
  QTimer::singleShot(0, [drive] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    drive(*dialog);
  });
  ShowSettingsDialogs(&window, host, [&] {
    ++applied;
    if (host.CommitSettingsChanged()) host.ApplySettings();
  }, [](const std::u16string&) { return true; });
}

TEST_F(SettingDlgTest, CancelLeavesTheConfigurationAsItWas) {
  config->view.useSameFont = true;
  const auto before = configured();
  int applied = 0;
  runSettings(owner, *host, [](QDialog& dialog) {
    auto& settings = static_cast<CSettingDlg&>(dialog);
    for (int id : {IDC_SET_SIZE_UP, IDC_SET_SPACING_UP, IDC_SET_HEIGHT_DOWN, IDC_SET_WIDTH_UP,
                   IDC_SET_ALIGN_JUSTIFIED, IDC_SET_THEME_DGRAY, IDC_SET_RESET, IDC_SET_SIZE_UP}) {
      settings.OnCommand(id);
    }
    static_cast<QCheckBox*>(settings.Control(IDC_SET_SAME_FONT))->setChecked(false);
    settings.OnCommand(IDC_SET_CANCEL);
  }, applied);
  EXPECT_EQ(applied, 0);
  EXPECT_EQ(configured(), before);
  EXPECT_EQ(pending(), before);  // the host's pending settings went back too

  // OK commits what the dialog changed.
  runSettings(owner, *host, [](QDialog& dialog) {
    auto& settings = static_cast<CSettingDlg&>(dialog);
    settings.OnCommand(IDC_SET_SIZE_UP);
    settings.OnCommand(IDC_SET_THEME_WHITE);
    settings.OnCommand(IDC_SET_OK);
  }, applied);
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(config->view.defaultFontSize, StepFontSize(std::get<1>(before), true));
  EXPECT_EQ(config->view.bgName, u"white");
}

TEST_F(SettingDlgTest, PreviewIsDrawnByTheBookTextRenderer) {
  config->view.defaultFontSize = 11;
  config->view.lineSpace = 20;
  config->view.heightMargin = config->view.widthMargin = 0;
  auto settings = dialog();
  CPreviewDlg& preview = *settings->Preview();
  const QRgb paper = toQRgb(preview.Colours().paper);
  QImage small = preview.Render().copy();
  const QRect line1 = preview.Line(0), line2 = preview.Line(1);
  EXPECT_GT(inkPixels(small, line1, paper), 50);
  EXPECT_GT(inkPixels(small, line2, paper), 50);
  // Nothing above the first line or left of the text.
  EXPECT_EQ(inkPixels(small, QRect(0, 0, kPreviewWidth, line1.top()), paper), 0);
  EXPECT_EQ(inkPixels(small, QRect(0, 0, line1.left(), kPreviewHeight), paper), 0);

  // A larger size draws taller glyphs; the black theme inverts the colours
  // of an EPUB-kind preview only, so without a book the paper stays.
  for (int press = 0; press < 4; ++press) settings->OnCommand(IDC_SET_SIZE_UP);
  QImage large = preview.Render().copy();
  EXPECT_GT(inkPixels(large, QRect(0, 0, kPreviewWidth, kPreviewHeight), paper),
            inkPixels(small, QRect(0, 0, kPreviewWidth, kPreviewHeight), paper));
  settings->OnCommand(IDC_SET_THEME_BLACK);
  EXPECT_EQ(preview.Colours().paper, RGB(252, 250, 242));

  // At the largest sizes the lines keep whole words inside the preview:
  // nothing is drawn in the strip at its right edge.
  for (int press = 0; press < 40; ++press) settings->OnCommand(IDC_SET_SIZE_UP);
  const QImage largest = preview.Render().copy();
  EXPECT_GT(inkPixels(largest, QRect(0, 0, kPreviewWidth, kPreviewHeight), paper), 50);
  EXPECT_EQ(inkPixels(largest, QRect(kPreviewWidth - 15, 0, 15, kPreviewHeight), paper), 0);

  settings->OnCommand(IDC_SET_RESET);
  settings->show();
  saveShot(*settings, "settings_dialog");
  saveShot(preview, "settings_preview");
}

// On every paper of an EPUB book the sample lines are text on the paper:
// the black paper shows as much ink as the white one, not bars of it.
TEST_F(SettingDlgTest, PreviewShowsTheSampleOnEachPaper) {
  CPreviewDlg preview(nullptr, 0, kViewEpub);
  preview.ApplyFont(config->view.defaultFont, 11, 20, 0, 0);
  int whiteInk = 0;
  for (const char16_t* paper : {u"white", u"dgray", u"black"}) {
    SCOPED_TRACE(lumeno::utf16ToUtf8(paper));
    preview.SetBackgroundName(paper);
    const QImage shown = preview.Render().copy();
    const QRgb paperColour = toQRgb(preview.Colours().paper);
    const int ink = inkPixels(shown, preview.Line(0), paperColour) + inkPixels(shown, preview.Line(1), paperColour);
    if (whiteInk == 0) whiteInk = ink;
    EXPECT_GT(ink, 100);
    EXPECT_LT(ink, whiteInk * 3 / 2);
    preview.show();
    saveShot(preview, ("settings_preview_" + lumeno::utf16ToUtf8(paper)).c_str());
  }
}

// Both settings dialogs stand inside the reader's window at the widths it
// allows, each of their controls with them: the text settings move in from
// their usual place as far as the window's side asks, the image settings
// fit at theirs.
TEST_F(SettingDlgTest, TheDialogsStayInsideTheWindowAtEveryWidthItAllows) {
  const struct {
    int width;
    int settingsLeft;  // from the window's left side
    int imageLeft;
  } cases[] = {{665, 20, 326}, {800, 155, 326}};
  QWidget window;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    window.setGeometry(0, 0, c.width, 600);
    window.show();
    const QRect inside(window.mapToGlobal(QPoint(0, 0)), window.size());
    auto allInside = [&](QWidget& dialog) {
      EXPECT_TRUE(inside.contains(dialog.geometry())) << dialog.geometry().x() << "+" << dialog.width();
      for (QWidget* control : dialog.findChildren<QWidget*>()) {
        if (!control->isVisible()) continue;
        const QRect shown(control->mapToGlobal(QPoint(0, 0)), control->size());
        EXPECT_TRUE(inside.contains(shown)) << control->metaObject()->className() << " at " << shown.x();
      }
    };
    CSettingDlg settings(&window, *host, [](const std::u16string&) { return true; },
                         [] { return std::vector<std::u16string>{u"나눔고딕"}; });
    settings.show();
    EXPECT_EQ(settings.x() - inside.x(), c.settingsLeft);
    allInside(settings);
    if (c.width == 665) saveShot(settings, "settings_in_narrowest_window");
    settings.hide();
    CSettingPdfDlg image(&window, *host, [] {}, [] {});
    image.show();
    EXPECT_EQ(image.x() - inside.x(), c.imageLeft);
    allInside(image);
  }
}

TEST_F(SettingDlgTest, ImageDialogChoicesStayAfterCancel) {
  config->view.nextPageScale = 0;
  int afterZoom = 0, repaints = 0;
  {
    CSettingPdfDlg dialog(&owner, *host, [&] { ++afterZoom; }, [&] { ++repaints; });
    auto* keep = static_cast<QRadioButton*>(dialog.Control(IDC_PDF_KEEP_SCALE));
    EXPECT_TRUE(keep->isChecked());
    dialog.show();
    saveShot(dialog, "settings_pdf_dialog");
    dialog.OnCommand(IDC_PDF_FIT_SCALE);
    EXPECT_EQ(config->view.nextPageScale, 1);
    dialog.OnCommand(IDC_PDF_ZOOM_IN);
    dialog.OnCommand(IDC_PDF_ZOOM_OUT, true);
    EXPECT_EQ(afterZoom, 1);  // only the zoom in commits at once
    EXPECT_EQ(repaints, 2);
    dialog.OnCommand(IDC_PDF_CANCEL);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
  }
  host->LoadPendingSettings();  // what Cancel does to the pending settings
  EXPECT_EQ(config->view.nextPageScale, 1);
  CSettingPdfDlg again(&owner, *host, [] {}, [] {});
  EXPECT_TRUE(static_cast<QRadioButton*>(again.Control(IDC_PDF_FIT_SCALE))->isChecked());
}

}  // namespace
}  // namespace Qorin
