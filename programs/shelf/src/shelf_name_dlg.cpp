// The shelf-name window; see shelf_name_dlg.h.
#include "shelf_name_dlg.h"

#include <QLineEdit>

#include "shelf_skin.h"
#include "ui/strip_button.h"

namespace lumeno::shelfapp {

// Lets the user edit a shelf name and ends with a code for the button pressed. `setName` fills the
// box, and `getName` returns the copy that `done` takes last.
CShelfDlg::CShelfDlg(QWidget* owner) : FramedDialog(owner, PopupFrameLook()) {
  edit_ = new QLineEdit(this);
  edit_->setFont(ShelfFont(13, false));
  edit_->setGeometry(clientRectAt(15, 35, 285, 60));
  okButton_ = new ui::StripButton(this, kSkinProgram, 261, 3);
  cancelButton_ = new ui::StripButton(this, kSkinProgram, 260, 3);
  okButton_->setGeometry(clientRectAt(91, 95, 146, 125));
  cancelButton_->setGeometry(clientRectAt(153, 95, 208, 125));
  connect(edit_, &QLineEdit::editingFinished, this, [this] { name_ = edit_->text(); });
  connect(okButton_, &QAbstractButton::clicked, this, [this] { done(1); });
  connect(cancelButton_, &QAbstractButton::clicked, this, [this] { done(2); });
}

void CShelfDlg::setName(const QString& name) {
  name_ = name;
  edit_->setText(name);
}

// Reads the box directly, so the name is current even if the edit never reported that it was
// finished. It is stored for a cancel as well, so callers must check the result before using it.
void CShelfDlg::done(int result) {
  name_ = edit_->text();
  FramedDialog::done(result);
}

void CShelfDlg::showEvent(QShowEvent* event) {
  FramedDialog::showEvent(event);
  placeCentred(true);
  edit_->setFocus();
}

}  // namespace lumeno::shelfapp
