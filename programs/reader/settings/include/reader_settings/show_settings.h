// The main window's settings command: the image/PDF settings for image
// books and PDF, the text settings for everything else; on OK the pending
// settings are committed and shown, on Cancel they go back to the
// configuration's.  What the image dialog changes at once stays either way.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace Qorin {

class ReaderHost;

// `applyPending` commits the pending settings and, when any changed, shows
// them; `ask` asks a yes/no question.
void ShowSettingsDialogs(QWidget* window, ReaderHost& host, const std::function<void()>& applyPending,
                         const std::function<bool(const std::u16string&)>& ask);

}  // namespace Qorin
