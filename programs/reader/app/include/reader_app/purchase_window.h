// The main window's side of buying the next or previous volume: the
// next-volume check after a store book opened, and the adjacent-volume
// flow when the reader turns past the last (or first) page.
//
// The flow's decisions live in the store module; here they meet the
// window: message boxes and questions through ReaderDialogs, the alert
// popup, the three purchase dialogs, and store work (requests, the
// download) run on a worker thread while a progress dialog keeps the
// window responsive.  The worker never touches a widget: what the store
// context wants to tell the user is collected and shown once the work is
// done, on the window's thread.
#pragma once

#include <cstdint>

namespace Qorin {

class CLumenoDlg;
class ReaderDialogs;
struct ReaderServices;

// Puts in the services the maker of the players' store contexts, which
// report to the purchase windows; the program calls it once at start-up.
void RegisterPurchaseContexts(ReaderServices& services);

void RunNextVolumeCheck(CLumenoDlg& window, ReaderDialogs& dialogs);
void RunAdjacentVolumeFlow(CLumenoDlg& window, ReaderDialogs& dialogs, int32_t direction);

}  // namespace Qorin
