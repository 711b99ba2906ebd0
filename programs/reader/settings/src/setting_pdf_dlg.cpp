// The image and PDF settings dialog (setting_pdf_dlg.h).
#include "reader_settings/setting_pdf_dlg.h"

#include <QGuiApplication>
#include <QRadioButton>

#include "reader/reader_host.h"
#include "settings_skin.h"

namespace Qorin {
namespace {

// Zooms the page while the dialog is open and chooses the scale for page turns. Buttons and radio
// buttons all lead to OnCommand, which acts on the host at once, so OK and Cancel differ only in
// the result the caller sees. The two callbacks let the caller apply and repaint after a zoom;
// both must be set, since they are called unchecked.
constexpr int kWidth = 326, kHeight = 267;

constexpr SettingsButtonPlace kButtons[] = {
    {IDC_PDF_CLOSE, 292, 14, 16, 16, IDB_SETTINGS_CLOSE},
    {IDC_PDF_OK, 105, 215, 55, 30, IDB_SETTINGS_OK},
    {IDC_PDF_CANCEL, 167, 215, 55, 30, IDB_SETTINGS_CANCEL},
    {IDC_PDF_ZOOM_OUT, 18, 81, 80, 30, IDB_SETTINGS_SMALLER},
    {IDC_PDF_ZOOM_IN, 108, 81, 80, 30, IDB_SETTINGS_LARGER},
};

}  // namespace

CSettingPdfDlg::CSettingPdfDlg(QWidget* owner, ReaderHost& host, std::function<void()> afterZoomIn,
                               std::function<void()> repaintWindow)
    // Beside where a dialog would stand, so the page it zooms stays in view.
    : SkinnedNoteDialog(owner, IDB_SETTINGS_PDF_BACKGROUND, kWidth, kHeight, QPoint(kWidth, 99)),
      host_(host),
      afterZoomIn_(std::move(afterZoomIn)),
      repaintWindow_(std::move(repaintWindow)) {
  SetDragBand(QRect(QPoint(1, 1), QPoint(279, 41)));
  SetEdgeFrame(QColor(70, 71, 75), 3);
  for (const SettingsButtonPlace& place : kButtons) {
    auto* button = AddSettingsButton(*this, place);
    connect(button, &QAbstractButton::clicked, this, [this, id = place.id] {
      // The clicked signal carries no modifiers, so Ctrl is read from the keyboard at the time of
      // the click.
      OnCommand(id, QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
    });
    controls_[place.id] = button;
  }
  const int rows[] = {154, 181};
  for (int id : {IDC_PDF_KEEP_SCALE, IDC_PDF_FIT_SCALE}) {
    auto* radio = new QRadioButton(this);
    // Relies on the two ids being consecutive: keep gives row 0 at 154, fit gives row 1 at 181.
    radio->setGeometry(18, rows[id - IDC_PDF_KEEP_SCALE], 18, 18);
    radio->setAutoFillBackground(true);
    radio->setStyleSheet(QStringLiteral("background: white;"));
    connect(radio, &QRadioButton::clicked, this, [this, id] { OnCommand(id); });
    controls_[id] = radio;
  }
  const bool fit = host.Config().view.nextPageScale == 1;
  // setChecked does not emit clicked, so showing the stored choice does not write it back. A
  // stored value other than 1 shows as keep.
  static_cast<QRadioButton*>(controls_[fit ? IDC_PDF_FIT_SCALE : IDC_PDF_KEEP_SCALE])->setChecked(true);
}

QWidget* CSettingPdfDlg::Control(int id) const {
  auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second;
}

void CSettingPdfDlg::OnCommand(int id, bool ctrl) {
  // Ctrl makes the fine step: a factor of 1.01 in place of 1.1.
  const double factor = ctrl ? 1.01 : 1.1;
  switch (id) {
    case IDC_PDF_KEEP_SCALE:
    case IDC_PDF_FIT_SCALE: {
      // The choice is the configuration's at once, whatever the dialog's end.
      auto* radio = static_cast<QRadioButton*>(controls_[id]);
      // Needed when the command comes from code and not from a click; Qt then clears the other
      // radio button of the same parent.
      radio->setChecked(true);
      const int32_t scale = id == IDC_PDF_FIT_SCALE ? 1 : 0;
      host_.ChangeSettingsNow([scale](ViewSettings& view) { view.nextPageScale = scale; });
      // An open book is told directly as well, besides the configuration.
      if (COstra* player = host_.CurrentPlayer()) player->SetNextPageScale(scale);
      break;
    }
    case IDC_PDF_ZOOM_IN:
      host_.Zoom(true, factor);
      // Runs before the repaint, so the window is drawn after what it applies. Zooming out only
      // repaints.
      afterZoomIn_();
      repaintWindow_();
      break;
    case IDC_PDF_ZOOM_OUT:
      host_.Zoom(false, factor);
      repaintWindow_();
      break;
    case IDC_PDF_OK: accept(); break;
    case IDC_PDF_CANCEL: case IDC_PDF_CLOSE: reject(); break;
    default: break;
  }
}

}  // namespace Qorin
