// The main window's answers to the reading dialogs (contents, search,
// picture and clip): messages posted to the window, the program's message
// box and browser, and the current player's book details.
#pragma once

#include "reading_dialogs/reading_dialog_host.h"

namespace Qorin {

class CLumenoDlg;
class ReaderDialogs;

class ReadingDialogWindowHost : public ReadingDialogHost {
 public:
  ReadingDialogWindowHost(CLumenoDlg& window, ReaderDialogs& dialogs) : window_(window), dialogs_(dialogs) {}

  void PostNavigate(const Destination& destination) override;
  void PostHideToolTip() override;
  void ShowMessageBox(const std::u16string& text) override;
  void OpenAddress(const std::u16string& address) override;
  BookDetails CurrentBookDetails() override;

 private:
  CLumenoDlg& window_;
  ReaderDialogs& dialogs_;
};

}  // namespace Qorin
