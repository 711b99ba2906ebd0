// The reading dialogs' test bench; see dialog_bench.h.
#include "dialog_bench.h"

#include <QKeyEvent>
#include <QWidget>

namespace Qorin::testing {

void PressKey(QWidget& widget, int key, Qt::KeyboardModifiers modifiers) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(&widget, &press);
}

}  // namespace Qorin::testing
