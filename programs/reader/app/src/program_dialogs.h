// ProgramDialogs: the reader program's own answers to ReaderDialogs: real
// message boxes (or, in unattended runs, the standard error), the desktop's
// handler for web and mail links, the settings dialogs, and the highlights
// and memo dialog of the notes module.
#pragma once

#include <functional>

#include "reader_dialogs.h"

namespace Qorin {

class ProgramDialogs : public ReaderDialogs {
 public:
  using MessageBox = std::function<void(const std::u16string& text)>;
  // `showMessage` shows (and logs) a message; `unattended` answers every
  // question with No instead of asking.
  ProgramDialogs(MessageBox showMessage, bool unattended);

  void ShowMessageBox(const std::u16string& text) override;
  bool AskYesNo(const std::u16string& text) override;
  void OpenWebLink(const std::u16string& target) override;
  void ShowSettings(CLumenoDlg& window) override;
  void RunMemoDialog(CLumenoDlg& window, int32_t start, int32_t end) override;
  void AddHighlight(CLumenoDlg& window) override;
  void ReapplyHighlightMarks(CLumenoDlg& window) override;

 private:
  MessageBox showMessage_;
  bool unattended_;
};

}  // namespace Qorin
