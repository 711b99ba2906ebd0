// The test driver's program side (automation.h): the connection to the
// harness, the reading of command lines, and the commands themselves.
#include "ui/automation.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QVariant>
#include <QWheelEvent>
#include <QWidget>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "ui/widget_png.h"

namespace lumeno::ui {
namespace {

// Written by the driver in the GUI thread and read through AutomationConnected from whichever
// thread asks, hence the atomic. It turns true in the driver's constructor and false at the first
// failed read or when the driver is destroyed.
std::atomic<bool> harnessConnected{false};

QString visibleFlag(const QWidget* widget) { return widget->isVisible() ? QStringLiteral("1") : QStringLiteral("0"); }

QString geometryText(const QRect& rect) {
  return QStringLiteral("%1 %2 %3 %4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// A child's own geometry is relative to its parent, so the origin is mapped to the screen.
QRect globalGeometry(const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }

// The "-" holds the place of an empty name, so the fields after it keep their positions in a line
// split at spaces. It is no way back to the widget: as a target, "-" means the keyboard focus.
QString nameOf(const QObject* object) { return object->objectName().isEmpty() ? QStringLiteral("-") : object->objectName(); }

// What a widget shows as its text: its caption for a window, else its
// "text" property where it has one.
QString shownText(const QWidget* widget) {
  if (widget->isWindow()) return widget->windowTitle();
  const QVariant text = widget->property("text");
  // Replies are read line by line, so a line break inside a label must not end its data line
  // early.
  return text.isValid() ? text.toString().replace(QLatin1Char('\n'), QLatin1Char(' ')) : QString();
}

bool matches(const QWidget* widget, const QString& target) {
  // inherits() walks the meta-object chain, so ".QAbstractButton" also matches a QPushButton. A
  // widget whose objectName itself starts with a dot cannot be reached by name.
  if (target.startsWith(QLatin1Char('.'))) return widget->inherits(target.mid(1).toLatin1().constData());
  return widget->objectName() == target;
}

// The widget a target names: visible ones first, top-level windows before
// the widgets inside them.
QWidget* findTarget(const QString& target) {
  if (target == QLatin1String("-")) {
    if (QWidget* focus = QApplication::focusWidget()) return focus;
    // May be null when no window of the program is active; the command is then answered with "err
    // none".
    return QApplication::activeWindow();
  }
  // The first hidden match is only remembered while both passes run on, so a visible child wins
  // over a hidden window of the same name. It is returned when nothing visible matches.
  QWidget* hidden = nullptr;
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (QWidget* window : windows) {
    if (!matches(window, target)) continue;
    if (window->isVisible()) return window;
    if (!hidden) hidden = window;
  }
  for (QWidget* window : windows) {
    for (QWidget* child : window->findChildren<QWidget*>()) {
      if (!matches(child, target)) continue;
      if (child->isVisible()) return child;
      if (!hidden) hidden = child;
    }
  }
  return hidden;
}

// Mouse input as the window system delivers it: to the deepest widget
// under the point, which passes on what it does not take.
class MouseInput {
 public:
  // childAt gives null where no child lies under the point; the target then takes the events
  // itself.
  MouseInput(QWidget* target, QPoint point) : receiver_(target->childAt(point)) {
    if (!receiver_) receiver_ = target;
    global_ = target->mapToGlobal(point);
  }
  void send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons) {
    // The local position is worked out from the global one at each send, so it stays right if a
    // handler moved the widget in between.
    QMouseEvent event(type, QPointF(receiver_->mapFromGlobal(global_)), QPointF(global_), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(receiver_, &event);
  }
  void moveTo(QWidget* target, QPoint point) { global_ = target->mapToGlobal(point); }
  QWidget* receiver() const { return receiver_; }

 private:
  QWidget* receiver_;
  QPoint global_;
};

void click(QWidget* target, QPoint point, Qt::MouseButton button, bool twice) {
  MouseInput input(target, point);
  // A handler may delete the widget, as a press that closes a dialog can. The QPointer turns null
  // then, and the remaining events are left out.
  QPointer<QWidget> receiver = input.receiver();
  input.send(QEvent::MouseButtonPress, button, button);
  if (receiver) input.send(QEvent::MouseButtonRelease, button, Qt::NoButton);
  if (!twice || !receiver) return;
  // Qt's order for a double click is press, release, double click, release: the second press
  // arrives as MouseButtonDblClick, not as another MouseButtonPress.
  input.send(QEvent::MouseButtonDblClick, button, button);
  if (receiver) input.send(QEvent::MouseButtonRelease, button, Qt::NoButton);
}

// A drag as a hand makes it: the press, then moves a little apart in time
// (long presses and drag selections count timer ticks while the button is
// held), then the release.
void drag(QWidget* target, QPoint from, QPoint to) {
  constexpr int kSteps = 8;
  constexpr int kStepMs = 60;
  auto input = std::make_shared<MouseInput>(target, from);
  QPointer<QWidget> receiver = input->receiver();
  input->send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
  for (int step = 1; step <= kSteps; ++step) {
    // The timers are all started now, at 60, 120 … 480 ms, so drag returns right after the press.
    // With target as their context, those still waiting are dropped if it is destroyed.
    QTimer::singleShot(step * kStepMs, target, [=] {
      if (!receiver) return;
      // Each point is taken from the start, so rounding does not add up: from x 10 to x 50 the
      // moves go to 15, 20 … 50, and the last lands exactly on the end.
      input->moveTo(target, from + (to - from) * step / kSteps);
      // A move reports no button of its own, but the left one among those held; handlers tell a
      // drag from hovering by that.
      input->send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
      if (step == kSteps && receiver) input->send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    });
  }
}

void wheel(QWidget* target, int delta) {
  const QPoint point = target->rect().center();
  const QPoint global = target->mapToGlobal(point);
  // Qt hands a wheel event the program sends to its receiver only; a real
  // one that the widget under the pointer ignores goes on to its parents.
  for (QPointer<QWidget> receiver = target->childAt(point) ? target->childAt(point) : target; receiver;
       receiver = receiver->isWindow() || receiver->testAttribute(Qt::WA_NoMousePropagation)
                      ? nullptr
                      : receiver->parentWidget()) {
    // A fresh event for each receiver, since the local position differs and the accepted state
    // must start anew.
    QWheelEvent event(QPointF(receiver->mapFromGlobal(global)), QPointF(global), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(receiver, &event);
    if (event.isAccepted()) return;
  }
}

void pressKey(QWidget* target, QKeyCombination key, const QString& text) {
  QPointer<QWidget> receiver = target;
  QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers(), text);
  QApplication::sendEvent(receiver, &press);
  // The press may have destroyed the widget, for instance Escape in a dialog deleted on closing;
  // there is nothing left to release the key on.
  if (!receiver) return;
  QKeyEvent release(QEvent::KeyRelease, key.key(), key.keyboardModifiers(), text);
  QApplication::sendEvent(receiver, &release);
}

// The text a key of a sequence types, for the keys that type one.
QString typedText(QKeyCombination key) {
  // Combinations with Ctrl, Alt or Meta are shortcuts and carry no text.
  if (key.keyboardModifiers() & ~Qt::ShiftModifier) return {};
  if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) return QStringLiteral("\r");
  if (key.key() == Qt::Key_Space) return QStringLiteral(" ");
  const QString name = QKeySequence(key).toString();
  // A one-character name is the character itself: "A" types "A", while "Right" has five letters
  // and so types nothing.
  return name.size() == 1 ? name : QString();
}

void listTree(QWidget* widget, int depth, QStringList& lines) {
  // The texts go into one arg() call, which fills their places in a single pass; chained calls
  // would replace a "%1" that happens to stand in a caption.
  lines << QStringLiteral("%1 %2 %3 %4 %5 %6")
               .arg(depth)
               .arg(QString::fromLatin1(widget->metaObject()->className()), nameOf(widget), visibleFlag(widget),
                    geometryText(globalGeometry(widget)), shownText(widget));
  for (QObject* child : widget->children()) {
    // A dialog can be a child object of a widget yet a window of its own; it is left out here and
    // appears under "windows".
    if (auto* childWidget = qobject_cast<QWidget*>(child); childWidget && !childWidget->isWindow())
      listTree(childWidget, depth + 1, lines);
  }
}

// Serves one connection from the GUI thread's event loop: the notifier wakes readCommands, which
// cuts the bytes into lines, and run answers each line in turn. It owns the socket and, as a child
// of the application object, lives as long as that does.
class AutomationDriver : public QObject {
 public:
  AutomationDriver(int socket, QObject* parent) : QObject(parent), socket_(socket) {
    notifier_ = new QSocketNotifier(socket_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readCommands(); });
    // Set before the greeting goes out, so a harness that has read "hello" can count on
    // AutomationConnected being true.
    harnessConnected = true;
    writeLine(QStringLiteral("hello %1 %2").arg(QCoreApplication::applicationName()).arg(getpid()));
  }
  ~AutomationDriver() override {
    harnessConnected = false;
    ::close(socket_);
  }

 private:
  void readCommands() {
    char buffer[4096];
    // One read per wake-up: the notifier has reported data, so the call does not block, and
    // whatever exceeds the buffer wakes it again.
    const ssize_t count = ::read(socket_, buffer, sizeof buffer);
    if (count <= 0) {
      if (count < 0 && errno == EINTR) return;
      // The harness went away: the program goes on as if never driven.
      harnessConnected = false;
      // A closed connection stays readable for good, so the notifier would otherwise fire without
      // end. The descriptor itself is closed in the destructor.
      notifier_->setEnabled(false);
      return;
    }
    pending_.append(buffer, count);
    // A read may end mid-line or hold several lines: after "cli" and then "ck ok\nfind", "click
    // ok" runs and "find" waits for the rest. Decoding whole lines only also keeps a UTF-8
    // character split between reads intact.
    for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
      const QString line = QString::fromUtf8(pending_.data(), static_cast<qsizetype>(end));
      pending_.erase(0, end + 1);
      run(line);
    }
  }

  void writeLine(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    for (qsizetype written = 0; written < bytes.size();) {
      // A harness that went away must not end the program with SIGPIPE.
      const ssize_t count =
          ::send(socket_, bytes.constData() + written, static_cast<size_t>(bytes.size() - written), MSG_NOSIGNAL);
      if (count < 0 && errno == EINTR) continue;
      // The rest of the line is dropped without a report; the loss of the connection is dealt with
      // in readCommands.
      if (count <= 0) return;
      written += count;
    }
  }

  void reply(const QStringList& lines, const QString& status) {
    for (const QString& line : lines) writeLine(line);
    writeLine(status);
  }

  // Answers at once and delivers `input` from the event loop (see the header).
  void deliverLater(QWidget* target, std::function<void(QWidget*)> input) {
    reply({}, QStringLiteral("ok"));
    // The target is the timer's context, so the input is dropped if the widget dies first.
    // Commands that arrive in one read are all answered before any of their inputs run: with
    // "click a" and "find b" sent together, find still sees the state before the click.
    QTimer::singleShot(0, target, [target, input = std::move(input)] { input(target); });
  }

  // Each line gets exactly one status. The target is looked up before the command is recognised,
  // so an unknown command with a missing target yields "err none"; a known one with the wrong
  // number of words falls through to "err unknown command".
  void run(const QString& line) {
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) return reply({}, QStringLiteral("err empty"));
    const QString& command = words[0];
    if (command == QLatin1String("windows")) {
      QStringList lines;
      for (QWidget* window : QApplication::topLevelWidgets()) {
        lines << QStringLiteral("window %1 %2 %3 %4 %5")
                     .arg(QString::fromLatin1(window->metaObject()->className()), nameOf(window), visibleFlag(window),
                          geometryText(window->geometry()), window->windowTitle());
      }
      return reply(lines, QStringLiteral("ok"));
    }
    if (words.size() < 2) return reply({}, QStringLiteral("err no target"));
    QWidget* target = findTarget(words[1]);
    if (!target) return reply({}, QStringLiteral("err none"));
    // The rest of the line after the command and the target.
    const auto restAfter = [&](int wordCount) {
      qsizetype at = 0;
      for (int i = 0; i < wordCount; ++i) {
        at = line.indexOf(words[i], at) + words[i].size();
      }
      return line.mid(at + 1);
    };
    // Both coordinates must be present and numeric, else the fallback counts: "click ok 5 7" gives
    // (5, 7), "click ok 5" the centre.
    const auto pointAt = [&](int first, QPoint fallback) {
      bool xOk = false, yOk = false;
      if (words.size() <= first + 1) return fallback;
      const QPoint point(words[first].toInt(&xOk), words[first + 1].toInt(&yOk));
      return xOk && yOk ? point : fallback;
    };
    const QPoint centre = target->rect().center();

    if (command == QLatin1String("find")) {
      return reply({}, QStringLiteral("ok %1 %2 %3 %4")
                           .arg(QString::fromLatin1(target->metaObject()->className()), nameOf(target),
                                visibleFlag(target), geometryText(globalGeometry(target))));
    }
    if (command == QLatin1String("tree")) {
      QStringList lines;
      listTree(target, 0, lines);
      return reply(lines, QStringLiteral("ok"));
    }
    if (command == QLatin1String("get") && words.size() == 3) {
      const QVariant value = target->property(words[2].toLatin1().constData());
      if (!value.isValid()) return reply({}, QStringLiteral("err no property"));
      return reply({}, QStringLiteral("ok ") + value.toString().replace(QLatin1Char('\n'), QLatin1Char(' ')));
    }
    if (command == QLatin1String("actions")) {
      QStringList lines;
      const auto* menu = qobject_cast<QMenu*>(target);
      const QList<QAction*> actions = target->actions();
      for (qsizetype i = 0; i < actions.size(); ++i) {
        // A menu's places are relative to the menu, so they can serve as points for click. Other
        // widgets report "0 0 0 0".
        const QRect place = menu ? menu->actionGeometry(actions[i]) : QRect();
        lines << QStringLiteral("action %1 %2 %3").arg(i).arg(geometryText(place), actions[i]->text());
      }
      return reply(lines, QStringLiteral("ok"));
    }
    if (command == QLatin1String("click") || command == QLatin1String("rclick") ||
        command == QLatin1String("dclick")) {
      const QPoint point = pointAt(2, centre);
      const Qt::MouseButton button = command == QLatin1String("rclick") ? Qt::RightButton : Qt::LeftButton;
      const bool twice = command == QLatin1String("dclick");
      return deliverLater(target, [point, button, twice](QWidget* widget) { click(widget, point, button, twice); });
    }
    if (command == QLatin1String("drag") && words.size() == 6) {
      const QPoint from = pointAt(2, centre), to = pointAt(4, centre);
      return deliverLater(target, [from, to](QWidget* widget) { drag(widget, from, to); });
    }
    if (command == QLatin1String("wheel") && words.size() == 3) {
      const int delta = words[2].toInt();
      return deliverLater(target, [delta](QWidget* widget) { wheel(widget, delta); });
    }
    if (command == QLatin1String("key") && words.size() == 3) {
      const QKeySequence sequence = QKeySequence::fromString(words[2]);
      // Only the first combination of a sequence is used; one that Qt cannot read is refused here,
      // before "ok" is sent.
      if (sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown) return reply({}, QStringLiteral("err unknown key"));
      const QKeyCombination key = sequence[0];
      return deliverLater(target, [key](QWidget* widget) { pressKey(widget, key, typedText(key)); });
    }
    if (command == QLatin1String("type") && words.size() >= 3) {
      const QString text = restAfter(2);
      return deliverLater(target, [text](QWidget* widget) {
        QPointer<QWidget> receiver = widget;
        for (const QChar character : text) {
          // The character travels as the event's text with no real key code, so text fields insert
          // it but shortcuts do not react. Each is a UTF-16 unit, and all go to the same widget,
          // even if the focus moves meanwhile.
          if (receiver) pressKey(receiver, QKeyCombination(Qt::Key_unknown), QString(character));
        }
      });
    }
    if (command == QLatin1String("grab") && words.size() >= 3) {
      // Drawn and saved before the reply, so unlike the input commands its "ok" reports the
      // outcome.
      return reply({}, SaveWidgetPng(*target, restAfter(2)) ? QStringLiteral("ok") : QStringLiteral("err not written"));
    }
    if (command == QLatin1String("close")) {
      // The widget may refuse to close; "ok" says only that it was found.
      return deliverLater(target, [](QWidget* widget) { widget->close(); });
    }
    reply({}, QStringLiteral("err unknown command"));
  }

  int socket_;
  QSocketNotifier* notifier_;
  // Bytes received after the last line break, waiting for the rest of their line.
  std::string pending_;
};

}  // namespace

void StartAutomationIfRequested() {
  const char* path = std::getenv("LUMENO_AUTOMATION");
  // The driver needs the application object as its parent, so without one nothing is started.
  if (!path || !*path || !qApp) return;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path that fills sun_path leaves no room for the terminating zero; this check is what lets
  // the strcpy below fit.
  if (std::strlen(path) >= sizeof address.sun_path) return;
  std::strcpy(address.sun_path, path);
  // Close-on-exec keeps programs started from this one from inheriting the connection, which would
  // hold it open after this program ends.
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return;
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(socket);
    return;
  }
  // Owned by qApp, which deletes it; no pointer is kept here.
  new AutomationDriver(socket, qApp);
}

bool AutomationConnected() { return harnessConnected; }

}  // namespace lumeno::ui
