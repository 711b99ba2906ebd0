// `COptionDlg`: the shelf's settings window "기본 설정": the program's
// version, the switch for synchronising reading notes with the store, and
// the folder book files are downloaded into (changed through a folder
// chooser or reset to the default after a question).  Every change is
// written to the settings at once.
#pragma once

#include <QLineEdit>
#include <functional>

#include "db/ref_count.h"
#include "framed_dialog.h"
#include "shelf/vantiro_shelf.h"

namespace lumeno::ui {
class StripButton;
}

namespace lumeno::shelfapp {

enum OptionControl : int {
  kIdSyncCheck = 1034,
  kIdChangeFolder = 1037,
  kIdResetFolder = 1038,
  kIdFolderEdit = 1040,
};

// "%d.%d.%d.%d" of the running program's version note; empty without one.
std::u16string getFileVersionText();

class COptionDlg : public FramedDialog {
  Q_OBJECT
 public:
  // Asks for a folder (the current one given); empty when cancelled.
  using FolderChooser = std::function<QString(QWidget* owner, const QString& current)>;
  // Asks the reset question; the popup's answer.
  using ResetQuestion = std::function<int(QWidget* owner)>;

  explicit COptionDlg(QWidget* owner);
  void setShelf(FW::RefPtr<shelf::VantiroShelf> shelf);
  // The system's folder chooser and the popup unless replaced (tests).
  void setFolderChooser(FolderChooser chooser) { chooseFolder_ = std::move(chooser); }
  void setResetQuestion(ResetQuestion question) { askReset_ = std::move(question); }

  ui::StripButton* syncButton() const { return syncButton_; }
  ui::StripButton* changeFolderButton() const { return changeFolderButton_; }
  ui::StripButton* resetFolderButton() const { return resetFolderButton_; }
  QLineEdit* folderEdit() const { return folderEdit_; }

 protected:
  void paintClient(QPainter&) override;
  void showEvent(QShowEvent*) override;

 private:
  void onSyncClicked();
  void onChangeFolder();
  void onResetFolder();
  void showFolder();

  FW::RefPtr<shelf::VantiroShelf> shelf_;
  ui::StripButton* syncButton_;
  ui::StripButton* changeFolderButton_;
  ui::StripButton* resetFolderButton_;
  QLineEdit* folderEdit_;
  QString version_;
  FolderChooser chooseFolder_;
  ResetQuestion askReset_;
};

}  // namespace lumeno::shelfapp
