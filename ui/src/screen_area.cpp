// Screen areas; see screen_area.h.
#include "ui/screen_area.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace lumeno::ui {

// Fits a window frame into a screen's available area by moving it, never resizing it.
QRect MovedInside(QRect frame, const QRect& area) {
  if (frame.right() > area.right()) frame.moveRight(area.right());
  if (frame.bottom() > area.bottom()) frame.moveBottom(area.bottom());
  // Left and top go last, so they win for an oversized frame: 1000 wide in 0..799, it moves to
  // -200, then back to 0.
  if (frame.left() < area.left()) frame.moveLeft(area.left());
  if (frame.top() < area.top()) frame.moveTop(area.top());
  return frame;
}

QRect ScreenAreaOf(const QWidget& window, const QRect& fallback) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : fallback;
}

}  // namespace lumeno::ui
