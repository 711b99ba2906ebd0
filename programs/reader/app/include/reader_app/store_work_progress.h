// Store work (a request, a purchase, a book's download) run on a worker
// thread while a modal progress dialog over the window shows how far it got
// and offers to cancel it.
//
// While the dialog is up the window takes no input, so no page turn can
// start a second piece of store work over the same store context.  A cancel
// (the dialog's button, or the window's close, which ends the dialogs over
// it) reaches the work at once through the store activity, and the dialog
// stays up, telling that it cancels, until the worker has returned: the
// window takes input again only once the work is over.  Only a click on
// 취소 or Escape cancels: the page keys a person may hold at a book's end
// press nothing in the dialog.
#pragma once

#include <functional>

class QWidget;

namespace Qorin {

class StoreActivity;

// Runs `work` off the window's thread and answers its result.  `activity`
// is begun first; its progress feeds the dialog and a cancel cancels it.
bool RunStoreWorkWithProgress(QWidget& owner, StoreActivity& activity, const std::function<bool()>& work);

}  // namespace Qorin
