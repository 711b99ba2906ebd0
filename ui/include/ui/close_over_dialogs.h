// A main window's close while its dialogs are open: the close goes through
// and takes the dialogs with it.
//
// A dialog run with exec() is modal: its event loop runs below every event
// until it ends, and Qt drops the input and the window manager's close of
// the window it blocks, so a reader whose contents panel was open ignored
// the ✕ of its own title bar, and a close by signal left the panel (and the
// program) running.  The window's close button and the window manager's
// close instead reach the window while a dialog blocks it, and a close that
// comes while dialogs run ends them first and closes the window once their
// event loops have returned, so nothing the close frees is still in use by
// a dialog's code below it.
#pragma once

#include <QPoint>
#include <functional>

class QAbstractButton;
class QCloseEvent;
class QWidget;

namespace lumeno::ui {

// A window's own close control: whether a point of the screen is over it,
// and what a click on it does.
struct CloseControl {
  std::function<bool(QPoint screenPoint)> under;
  std::function<void()> click;
};

// For the program's main window and its own close button: a click on the
// button (a left-button press and release, once however the server tells
// it) and the window manager's close request (an X11 WM_DELETE_WINDOW)
// work while a modal dialog blocks the window, as they do without one.
// Without X11 nothing is installed.
void HonourCloseUnderDialogs(QWidget* window, QAbstractButton* closeButton);
// The same for a close control drawn on the window rather than a button.
void HonourCloseUnderDialogs(QWidget* window, CloseControl closeControl);

// Message boxes count as dialogs: their exec() is as much below the close.
//
// Whether a modal dialog is open (and its event loop runs), or a close put
// off for one has not come yet.
bool ModalDialogsOpen();

// Whether a close of `window` put off for its dialogs (PutCloseAfterDialogs)
// has not come yet: a dialog that ended meanwhile was ended by that close,
// not answered.
bool CloseWaitsForDialogs(const QWidget& window);

// Called first in the window's closeEvent: when modal dialogs are open they
// are rejected, the event is ignored and the window's close comes again
// once their event loops have returned; true then, and for every other
// close of the window until that one comes.  False when no dialog runs: the
// close goes on now.
bool PutCloseAfterDialogs(QWidget& window, QCloseEvent& event);

// Closes every visible window the window owns (modeless dialogs, viewers),
// for the window's own close.
void CloseOwnedWindows(QWidget& window);

}  // namespace lumeno::ui
