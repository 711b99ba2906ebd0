// ToolbarOwner: what the toolbar asks of the main window it sits in.  The
// reader's main window implements it; the toolbar knows nothing else of it.
#pragma once

#include <QPoint>
#include <string>

class QEvent;
class QWidget;

namespace Qorin {

class ReaderHost;

class ToolbarOwner {
 public:
  virtual ~ToolbarOwner() = default;

  virtual QWidget* OwnerWindow() = 0;
  virtual ReaderHost& Host() = 0;
  // Whether a book has been opened and shown.
  virtual bool BookOpened() const = 0;
  virtual bool IsWideView() const = 0;
  virtual bool IsMaximised() const = 0;

  virtual void ToggleMaximise() = 0;
  virtual void ToggleWideView() = 0;
  // Saves the positions, closes the book and ends the reader.
  virtual void OnCancel() = 0;
  virtual void ShowSearch() = 0;
  virtual void ShowContents() = 0;
  virtual void ShowSettings() = 0;
  virtual void AddBookmarkHere() = 0;
  virtual bool RequireLogin() = 0;
  virtual void SetSinglePage(bool onePage) = 0;
  virtual void UpdatePageControls() = 0;
  // The bookmark mark follows whether the page on screen is bookmarked.
  virtual void ShowMarkForPage() = 0;
  virtual void ShowMessageBox(const std::u16string& text) = 0;
  // Keys and wheel turns the toolbar does not use; yes when consumed.
  virtual bool HandleReaderKey(QEvent* event) = 0;
  // The mouse moved over the toolbar, at `point` in the window's coordinates.
  virtual void ToolbarMouseMove(QPoint point, bool leftHeld) = 0;
};

}  // namespace Qorin
