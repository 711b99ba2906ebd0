// `CPopupDlg`: the shelf's own message box, a drawn frame with a title, a
// centred message and a confirm button, with or without a cancel button.
// It answers 1 for confirm (or Enter), 2 for cancel (or Esc) and 0 for its
// close box.
#pragma once

#include "framed_dialog.h"

namespace lumeno::ui {
class StripButton;
}

namespace lumeno::shelfapp {

class CPopupDlg : public FramedDialog {
  Q_OBJECT
 public:
  explicit CPopupDlg(QWidget* owner);
  void setTitle(const QString& title) { setFrameTitle(title); }
  void setMessage(const QString& message);
  const QString& message() const { return message_; }
  void setSingleButton(bool single);
  ui::StripButton* okButton() const { return okButton_; }
  ui::StripButton* cancelButton() const { return cancelButton_; }
  // The box the message is drawn in (centred across, from its top), in
  // window coordinates.
  QRect messageRect() const;

 protected:
  void paintClient(QPainter&) override;
  void showEvent(QShowEvent*) override;

 private:
  void placeButtons();

  QString message_;
  bool singleButton_ = false;
  ui::StripButton* okButton_;
  ui::StripButton* cancelButton_;
};

// A notice with one button over `owner`, or in an unattended run the line
// "title: message" on the standard error.
void ShowNotice(QWidget* owner, const QString& title, const QString& message);

}  // namespace lumeno::shelfapp
