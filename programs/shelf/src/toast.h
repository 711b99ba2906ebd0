// `CToast`: the shelf's transient notice, a dark box of white lines over
// its owner window that hides itself a while after it was last painted.
// The main window and the log-in window each own one and show their notices
// through it: hidden, given a duration (or keeping its own), a text, shown.
// A notice given before its owner is on the screen (one told while the
// window starts) waits for the owner's window to show, so it is always
// drawn over its owner, never where an owner not laid out yet would put it.
#pragma once

#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

namespace lumeno::shelfapp {

class CToast : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDefaultDuration = 1000;
  // A refusal (a log-in that failed, a file that will not open) stays long
  // enough to be read.
  static constexpr int kRefusalDuration = 2000;

  // Creates the toast for `owner` (a window, or a view inside one).  It is
  // centred over the owner as the owner is on the screen when the toast
  // first shows, and keeps that place.
  explicit CToast(QWidget* owner);

  void setDuration(int milliseconds) { duration_ = milliseconds; }
  int duration() const { return duration_; }
  // Splits the text into lines and sizes the box to them: as tall as its
  // lines and as wide as the widest, within its owner.
  void setToastText(const QString& text);
  const std::vector<std::u16string>& lines() const { return lines_; }
  bool timerActive() const { return timer_.isActive(); }
  int timerRemaining() const { return timer_.remainingTime(); }

  // The owners' one routine: hide when shown, set the duration unless 0,
  // set the text, show (once the owner's window shows, when it has not).
  static void showNotice(CToast*& toast, QWidget* owner, const QString& text, int milliseconds);
  // Whether a notice waits for the owner's window to show.
  bool waitingForOwner() const { return waitingForOwner_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Shows the notice over its owner, or has it wait for the owner's window.
  void showOverOwner();
  // The box of the current lines at the toast's place.
  QRect box() const;
  void expire();

  QWidget* owner_;
  // Where the toast stands once placed: the centre of its width and its top.
  bool placed_ = false;
  int centreX_ = 0;
  int top_ = 0;
  bool waitingForOwner_ = false;
  std::vector<std::u16string> lines_;
  int duration_ = kDefaultDuration;
  QTimer timer_;
};

}  // namespace lumeno::shelfapp
