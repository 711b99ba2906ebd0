// The program's dialogs; see program_dialogs.h.
#include "program_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include "reader_app/lumeno_dlg.h"
#include "reader_app/note_marks.h"
#include "reader_app/purchase_window.h"
#include "reader_settings/show_settings.h"
#include "reading_dialogs/img_dlg.h"
#include "reading_dialogs/mp3_dlg.h"

namespace Qorin {

ProgramDialogs::ProgramDialogs(MessageBox showMessage, bool unattended)
    : showMessage_(std::move(showMessage)), unattended_(unattended) {}

void ProgramDialogs::ShowMessageBox(const std::u16string& text) { showMessage_(text); }

bool ProgramDialogs::AskYesNo(const std::u16string& text) { return AskForAnswer(text) == Answer::Yes; }

ReaderDialogs::Answer ProgramDialogs::AskForAnswer(const std::u16string& text) {
  if (unattended_) return Answer::Nothing;
  QMessageBox box(QMessageBox::Question, QStringLiteral("Lumeno"), QString::fromStdU16String(text),
                  QMessageBox::Yes | QMessageBox::No);
  box.setObjectName(QStringLiteral("question"));
  box.button(QMessageBox::Yes)->setObjectName(QStringLiteral("yesButton"));
  box.button(QMessageBox::No)->setObjectName(QStringLiteral("noButton"));
  // A box rejected by the window's close has no button clicked: its result
  // is neither Yes nor No (Escape and the box's own close click No).
  switch (box.exec()) {
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    default:
      return Answer::Nothing;
  }
}

void ProgramDialogs::CloseMessageBoxes() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) box->reject();
  }
}

void ProgramDialogs::OpenWebLink(const std::u16string& target) {
  // A book's link is outside input: only web pages and mail addresses go to
  // the desktop, never a local file or program.
  const QUrl url(QString::fromStdU16String(target), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
                         scheme != QLatin1String("mailto"))) {
    return;
  }
  if (!unattended_) QDesktopServices::openUrl(url);
}

void ProgramDialogs::ShowSettings(CLumenoDlg& window) {
  ShowSettingsDialogs(&window, window.Host(), [&window] { window.ApplyPendingAfterZoom(); },
                      [this](const std::u16string& question) { return AskYesNo(question); });
}

void ProgramDialogs::RunMemoDialog(CLumenoDlg& window, int32_t start, int32_t end) {
  Qorin::RunMemoDialog(window, *this, start, end);
}

void ProgramDialogs::AddHighlight(CLumenoDlg& window) { AddSelectionHighlight(window, *this); }

void ProgramDialogs::ReapplyHighlightMarks(CLumenoDlg& window) { Qorin::ReapplyHighlightMarks(window); }
void ProgramDialogs::ApplyHighlightMarks(CLumenoDlg& window) { Qorin::ApplyHighlightMarks(window); }

// Unattended runs (screenshots, tests) answer every question No and must
// not wait on a store: the check and the flow are left out there.
void ProgramDialogs::CheckNextVolume(CLumenoDlg& window) {
  if (!unattended_) RunNextVolumeCheck(window, *this);
}

void ProgramDialogs::OpenAdjacentVolume(CLumenoDlg& window, int32_t direction) {
  if (!unattended_) RunAdjacentVolumeFlow(window, *this, direction);
}

void ProgramDialogs::ShowFullSizeImage(CLumenoDlg& window, const std::u16string& name,
                                       const std::vector<uint8_t>& bytes) {
  if (!imageViewer_) imageViewer_ = new CImgDlg(&window);
  imageViewer_->SetPicture(name, bytes);
  imageViewer_->show();
  imageViewer_->raise();
}

bool ProgramDialogs::PlayAudioClip(CLumenoDlg& window, const std::u16string& path) {
  if (!clipPlayer_) clipPlayer_ = new CMp3Dlg(&window);
  if (!clipPlayer_->Play(path)) return false;
  clipPlayer_->show();
  clipPlayer_->raise();
  return true;
}

}  // namespace Qorin
