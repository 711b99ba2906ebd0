// What the contents, search, image and clip dialogs ask of the main window
// that opens them: its messages (hide the selection tool-tip, move the
// book), a message box, the desktop's browser, and the current book's
// details.  The reader's main window answers them; tests give a recording
// fake.
#pragma once

#include <cstdint>
#include <string>

#include "reader/destination.h"

namespace Qorin {

// The details the contents dialogs show of the current book; every text is
// empty when no book is current.
struct BookDetails {
  std::u16string title, author, publisher, isbn, listPrice;
};

class ReadingDialogHost {
 public:
  virtual ~ReadingDialogHost() = default;

  // Posted to the main window: move the book; hide the selection tool-tip.
  virtual void PostNavigate(const Destination& destination) = 0;
  virtual void PostHideToolTip() = 0;
  // A message box with one OK button.
  virtual void ShowMessageBox(const std::u16string& text) = 0;
  // Opens a web address in the user's browser.
  virtual void OpenAddress(const std::u16string& address) = 0;
  virtual BookDetails CurrentBookDetails() = 0;
};

}  // namespace Qorin
