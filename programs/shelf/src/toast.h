// `CToast`: the shelf's transient notice, a dark box of white lines over
// its owner window that hides itself a while after it was last painted.
// The main window and the log-in window each own one and show their notices
// through it: hidden, given a duration (or keeping its own), a text, shown.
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

  // Creates the toast centred over `owner` (a window, or a view inside one)
  // as it is on the screen now; it keeps that place.
  explicit CToast(QWidget* owner);

  void setDuration(int milliseconds) { duration_ = milliseconds; }
  int duration() const { return duration_; }
  // Splits the text into lines and sizes the box to them.
  void setToastText(const QString& text);
  const std::vector<std::u16string>& lines() const { return lines_; }
  bool timerActive() const { return timer_.isActive(); }
  int timerRemaining() const { return timer_.remainingTime(); }

  // The owners' one routine: hide when shown, set the duration unless 0,
  // set the text, show.
  static void showNotice(CToast*& toast, QWidget* owner, const QString& text, int milliseconds);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void expire();

  std::vector<std::u16string> lines_;
  int duration_ = kDefaultDuration;
  QTimer timer_;
};

}  // namespace lumeno::shelfapp
