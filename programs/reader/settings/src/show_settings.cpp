// The main window's settings command (show_settings.h).
#include "reader_settings/show_settings.h"

#include <QWidget>

#include "reader/reader_host.h"
#include "reader_settings/setting_dlg.h"
#include "reader_settings/setting_pdf_dlg.h"

namespace Qorin {

// Runs the dialog that suits the view and settles the pending settings by its result: OK applies
// them, and any other end reloads them, dropping the edits. The image and PDF dialog also runs
// applyPending after each zoom in, before its own result is known.
void ShowSettingsDialogs(QWidget* window, ReaderHost& host, const std::function<void()>& applyPending,
                         const std::function<bool(const std::u16string&)>& ask) {
  const int32_t kind = host.GetViewKind();
  bool accepted = false;
  if (kind == kViewQzxImage || kind == kViewPdf) {
    CSettingPdfDlg dialog(window, host, applyPending, [window] { window->update(); });
    accepted = dialog.exec() == QDialog::Accepted;
  } else {
    CSettingDlg dialog(window, host, ask);
    accepted = dialog.exec() == QDialog::Accepted;
  }
  if (accepted) {
    applyPending();
  } else {
    host.LoadPendingSettings();
  }
  window->update();
}

}  // namespace Qorin
