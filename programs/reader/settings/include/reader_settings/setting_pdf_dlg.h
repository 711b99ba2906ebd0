// `CSettingPdfDlg`: the view settings of image books and PDF: zoom the page
// out or in at once, and choose whether a page turn keeps the enlargement or
// fits the image again.  Both take effect at once and stay when the dialog
// is cancelled.
#pragma once

#include <functional>
#include <map>

#include "reader_notes_dialogs/skinned_note_dialog.h"

class QRadioButton;

namespace Qorin {

class ReaderHost;

enum SettingPdfControl : int {
  IDC_PDF_CLOSE = 1035,
  IDC_PDF_OK = 1032,
  IDC_PDF_CANCEL = 1011,
  IDC_PDF_ZOOM_OUT = 1067,
  IDC_PDF_ZOOM_IN = 1068,
  IDC_PDF_KEEP_SCALE = 1100,
  IDC_PDF_FIT_SCALE = 1101,
};

class CSettingPdfDlg : public SkinnedNoteDialog {
 public:
  // `afterZoomIn` commits and shows what the zoom changed; `repaintWindow`
  // repaints the main window.
  CSettingPdfDlg(QWidget* owner, ReaderHost& host, std::function<void()> afterZoomIn,
                 std::function<void()> repaintWindow);

  // Runs a control's command; `ctrl` says whether Ctrl is held (finer zoom).
  void OnCommand(int id, bool ctrl = false);
  QWidget* Control(int id) const;

 private:
  ReaderHost& host_;
  std::function<void()> afterZoomIn_, repaintWindow_;
  std::map<int, QWidget*> controls_;
};

}  // namespace Qorin
