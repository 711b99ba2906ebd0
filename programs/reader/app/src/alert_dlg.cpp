// The reader's toast; see alert_dlg.h.
#include "reader_app/alert_dlg.h"

#include <QEvent>

#include "reader_app/lumeno_dlg.h"

namespace Qorin {

// Shows a short text over the main window. The size and the text are only stored when set;
// PlaceAndShowText puts both to use, so they must be set before it.
CAlertDlg::CAlertDlg(CLumenoDlg& main) : ToastPanel(&main), main_(main) {
  resize(380, 50);
  installEventFilter(this);
  hide();
}

void CAlertDlg::SetMainSize(int width, int height) {
  mainWidth_ = width;
  mainHeight_ = height;
}

void CAlertDlg::SetText(const std::u16string& text) { text_ = text; }

void CAlertDlg::PlaceAndShowText() {
  // In an 800 by 600 window the panel lands at 210, 520: centred, its lower edge 30 pixels above
  // the window's.
  setGeometry(mainWidth_ / 2 - 190, mainHeight_ - 80, 380, 50);
  ToastPanel::SetText(QString::fromStdU16String(text_));
  raise();
}

bool CAlertDlg::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::Wheel) return main_.HandleReaderKey(event);
  return false;
}

}  // namespace Qorin
