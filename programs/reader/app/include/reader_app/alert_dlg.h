// `CAlertDlg`: the reader's one-line toast.  A translucent, rounded dark
// panel (380 x 50) with white text that the main window shows over its
// bottom edge for a moment (hints, refusals, purchase messages).  It is a
// child of the main window laid over the page, so it always lies where the
// main window is; keys and the wheel that reach it go to the main window.
#pragma once

#include <string>

#include "ui/toast_panel.h"

namespace Qorin {

class CLumenoDlg;

class CAlertDlg : public lumeno::ui::ToastPanel {
 public:
  explicit CAlertDlg(CLumenoDlg& main);

  // The main window's size, stored before each display.
  void SetMainSize(int width, int height);
  void SetText(const std::u16string& text);
  // Places the window over the main window's bottom edge with the text.
  void PlaceAndShowText();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CLumenoDlg& main_;
  std::u16string text_;
  int mainWidth_ = 0, mainHeight_ = 0;
};

}  // namespace Qorin
