// Relaying window messages to the UI thread; see window_message_relay.h.
#include "window_message_relay.h"

#include <QCoreApplication>

namespace lumeno::sonaro {

const QEvent::Type WindowMessageEvent::kType = QEvent::Type(QEvent::registerEventType());

WindowMessageRelay::WindowMessageRelay(std::u16string_view caption, QWidget* target) {
  // postEvent is safe from any thread; the window owns the relay and
  // destroys it (joining its thread) before it goes itself.
  server_ = std::make_unique<WindowMessageServer>(caption, [target](WindowMessage id, std::string_view) -> uint32_t {
    if (id == WindowMessage::Close || id == WindowMessage::Raise)
      QCoreApplication::postEvent(target, new WindowMessageEvent(id));
    return 0;
  });
}

}  // namespace lumeno::sonaro
