// ProgramDialogs: the reader program's own answers to ReaderDialogs: real
// message boxes (or, in unattended runs, the standard error), the desktop's
// handler for web and mail links, the settings dialogs, the highlights and
// memo dialog of the notes module, the next-volume check and purchase flow,
// and the full-size picture viewer and clip player of the reading dialogs
// (each made once, as a child of the main window).
#pragma once

#include <QPointer>
#include <functional>

#include "reader_app/reader_dialogs.h"

namespace Qorin {

class CImgDlg;
class CMp3Dlg;

class ProgramDialogs : public ReaderDialogs {
 public:
  using MessageBox = std::function<void(const std::u16string& text)>;
  // `showMessage` shows (and logs) a message; `unattended` answers every
  // question with No instead of asking (AskForAnswer with Nothing: nobody
  // answered).
  ProgramDialogs(MessageBox showMessage, bool unattended);

  void ShowMessageBox(const std::u16string& text) override;
  // The question box and its buttons are named "question", "yesButton"
  // and "noButton" for the test driver.
  bool AskYesNo(const std::u16string& text) override;
  Answer AskForAnswer(const std::u16string& text) override;
  void CloseMessageBoxes() override;
  void OpenWebLink(const std::u16string& target) override;
  void ShowSettings(CLumenoDlg& window) override;
  void RunMemoDialog(CLumenoDlg& window, int32_t start, int32_t end) override;
  void AddHighlight(CLumenoDlg& window) override;
  void ReapplyHighlightMarks(CLumenoDlg& window) override;
  void ApplyHighlightMarks(CLumenoDlg& window) override;
  void CheckNextVolume(CLumenoDlg& window) override;
  void OpenAdjacentVolume(CLumenoDlg& window, int32_t direction) override;
  void ShowFullSizeImage(CLumenoDlg& window, const std::u16string& name, const std::vector<uint8_t>& bytes) override;
  bool PlayAudioClip(CLumenoDlg& window, const std::u16string& path) override;

 private:
  MessageBox showMessage_;
  bool unattended_;
  QPointer<CImgDlg> imageViewer_;
  QPointer<CMp3Dlg> clipPlayer_;
};

}  // namespace Qorin
