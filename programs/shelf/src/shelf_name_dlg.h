// `CShelfDlg`: the small framed window in which the user types the name of
// a new bookshelf ("책장 추가") or a shelf's new name ("책장 편집").  It
// ends with 1 for OK, 2 for Cancel and 0 for its close box; the typed name
// is kept whenever the edit box loses the focus and when the dialog ends.
#pragma once

#include "framed_dialog.h"

class QLineEdit;

namespace lumeno::ui {
class StripButton;
}

namespace lumeno::shelfapp {

class CShelfDlg : public FramedDialog {
  Q_OBJECT
 public:
  explicit CShelfDlg(QWidget* owner);
  void setCaption(const QString& caption) { setFrameTitle(caption); }
  void setName(const QString& name);
  QString getName() const { return name_; }
  QLineEdit* nameEdit() const { return edit_; }
  ui::StripButton* okButton() const { return okButton_; }
  ui::StripButton* cancelButton() const { return cancelButton_; }

  void done(int result) override;

 protected:
  void showEvent(QShowEvent*) override;

 private:
  QString name_;
  QLineEdit* edit_;
  ui::StripButton* okButton_;
  ui::StripButton* cancelButton_;
};

}  // namespace lumeno::shelfapp
