// ReaderDialogs: everything the main window opens that is not its own
// widget, behind one small interface.  Message boxes and the desktop's
// browser belong to the program; the settings dialog, the memo dialog, the
// highlight and next-volume flows, the full-size image window and the
// audio-clip window are built by their own modules, which override their
// entries when they land (until then those entries do nothing).  Tests
// give the window a recording fake.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Qorin {

class CLumenoDlg;

class ReaderDialogs {
 public:
  virtual ~ReaderDialogs() = default;

  // A message box titled "Lumeno" with an OK button.
  virtual void ShowMessageBox(const std::u16string& text) = 0;
  // A message box with Yes and No; yes when Yes was chosen.
  virtual bool AskYesNo(const std::u16string& text) = 0;
  // The same box for a question only a person's answer may settle: Nothing
  // when the box ended without one (the program closed over it, or nobody
  // is there to answer).
  enum class Answer { Yes, No, Nothing };
  virtual Answer AskForAnswer(const std::u16string& text) { return AskYesNo(text) ? Answer::Yes : Answer::No; }
  // Ends the message boxes still open, unanswered.
  virtual void CloseMessageBoxes() {}
  // Hands a web or mail address of a book's link to the desktop.
  virtual void OpenWebLink(const std::u16string& target) = 0;

  virtual void ShowSettings(CLumenoDlg&) {}
  virtual void RunMemoDialog(CLumenoDlg&, int32_t /*start*/, int32_t /*end*/) {}
  virtual void AddHighlight(CLumenoDlg&) {}
  virtual void ReapplyHighlightMarks(CLumenoDlg&) {}
  // Marks the notes of the list the player holds, once a book has opened.
  virtual void ApplyHighlightMarks(CLumenoDlg&) {}
  virtual void CheckNextVolume(CLumenoDlg&) {}
  // `direction` 1 for the next volume, 0 for the previous one.
  virtual void OpenAdjacentVolume(CLumenoDlg&, int32_t /*direction*/) {}
  virtual void ShowFullSizeImage(CLumenoDlg&, const std::u16string& /*name*/, const std::vector<uint8_t>& /*bytes*/) {}
  // Plays an audio clip written to `path`; no when it cannot be played.
  virtual bool PlayAudioClip(CLumenoDlg&, const std::u16string& /*path*/) { return false; }
};

}  // namespace Qorin
