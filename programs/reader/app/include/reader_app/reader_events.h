// The reader's window messages as Qt events: each is a QEvent whose type is
// the message's number, carrying the message's two values, except a move of
// the book, which carries its destination.  Players' dialogs, the page
// slider and the window itself post them to the main window (or the
// annotation window posts them to itself); the main window sends itself the
// open results so they are handled before the progress report returns.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <cstdint>
#include <utility>

#include "reader/destination.h"

namespace Qorin {

enum ReaderMessage : int {
  WM_OPEN_DONE = 2025,
  WM_OPEN_FAILED = 2026,
  WM_SERVER_PAGE_FOUND = 2027,
  WM_HIDE_TOOLTIP = 2028,
  WM_NOTES_CHANGED = 2029,
  WM_ANNOTATION_PREV_PAGE = 6024,
  WM_ANNOTATION_NEXT_PAGE = 6025,
};

// Not a ReaderMessage: a move travels as a NavigateEvent only.
inline constexpr int WM_PLAYER_NAVIGATE = 10024;

class ReaderEvent : public QEvent {
 public:
  ReaderEvent(ReaderMessage message, int32_t wParam = 0, int32_t lParam = 0)
      : QEvent(QEvent::Type(message)), wParam(wParam), lParam(lParam) {}
  const int32_t wParam;
  const int32_t lParam;
};

// Whether an event is one of the reader's messages.
inline const ReaderEvent* AsReaderEvent(const QEvent* event) {
  switch (int(event->type())) {
    case WM_OPEN_DONE: case WM_OPEN_FAILED: case WM_SERVER_PAGE_FOUND: case WM_HIDE_TOOLTIP:
    case WM_NOTES_CHANGED: case WM_ANNOTATION_PREV_PAGE: case WM_ANNOTATION_NEXT_PAGE:
      return static_cast<const ReaderEvent*>(event);
    default:
      return nullptr;
  }
}

// The move of the book a dialog or the page slider asks the main window for.
class NavigateEvent : public QEvent {
 public:
  explicit NavigateEvent(Destination destination)
      : QEvent(QEvent::Type(WM_PLAYER_NAVIGATE)), destination(std::move(destination)) {}
  const Destination destination;
};

inline const NavigateEvent* AsNavigateEvent(const QEvent* event) {
  return int(event->type()) == WM_PLAYER_NAVIGATE ? static_cast<const NavigateEvent*>(event) : nullptr;
}

// Queues a move of the book for `target` (the main window).
inline void PostNavigateEvent(QObject* target, Destination destination) {
  QCoreApplication::postEvent(target, new NavigateEvent(std::move(destination)));
}

// Queues a message for `target`; safe from any thread.
inline void PostReaderMessage(QObject* target, ReaderMessage message, int32_t wParam = 0, int32_t lParam = 0) {
  QCoreApplication::postEvent(target, new ReaderEvent(message, wParam, lParam));
}

// Handles a message on `target` before returning (window thread only).
inline void SendReaderMessage(QObject* target, ReaderMessage message, int32_t wParam = 0, int32_t lParam = 0) {
  ReaderEvent event(message, wParam, lParam);
  QCoreApplication::sendEvent(target, &event);
}

}  // namespace Qorin
