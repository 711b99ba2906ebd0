// Relaying window messages to the UI thread; see window_message_relay.h.
#include "ui/window_message_relay.h"

#include <QCoreApplication>

#include "platform/text.h"

namespace lumeno::ui {

const QEvent::Type WindowMessageEvent::kType = QEvent::Type(QEvent::registerEventType());

WindowMessageRelay::WindowMessageRelay(std::u16string_view caption, QObject* target, bool acceptsCommandLines) {
  // postEvent is safe from any thread; the window owns the relay and
  // destroys it (joining its thread) before it goes itself.  The payload's
  // length was checked by the frame decoder; the text is converted within
  // that length only.
  server_ = std::make_unique<WindowMessageServer>(
      caption, [target, acceptsCommandLines](WindowMessage id, std::string_view payload) -> uint32_t {
        if (id == WindowMessage::CommandLine) {
          if (!acceptsCommandLines) return 0;
          QCoreApplication::postEvent(target, new WindowMessageEvent(id, utf8ToUtf16(payload)));
          return 1;
        }
        QCoreApplication::postEvent(target, new WindowMessageEvent(id));
        return 0;
      });
}

}  // namespace lumeno::ui
