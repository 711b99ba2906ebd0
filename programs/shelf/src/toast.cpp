// The toast notice; see toast.h.
#include "toast.h"

#include <QPainter>
#include <QPainterPath>

#include "shelf_skin.h"
#include "shelfapp/text_fitting.h"

namespace lumeno::shelfapp {

namespace {

// The owner's rectangle on the screen: a window's frame, or a view's own box
// inside its window (whose geometry counts from that window, not the screen).
QRect screenRectOf(const QWidget& owner) {
  return owner.isWindow() ? owner.frameGeometry() : QRect(owner.mapToGlobal(QPoint(0, 0)), owner.size());
}

}  // namespace

CToast::CToast(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TranslucentBackground);
  QRect place(QPoint(0, 0), QSize(toastWidth(owner->width()), kToastBaseHeight));
  place.moveCenter(screenRectOf(*owner).center());
  setGeometry(place);
  // A coarse timer may end a notice a twentieth early.
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &CToast::expire);
}

void CToast::setToastText(const QString& text) {
  lines_ = splitToastLines(text.toStdU16String());
  // Never drawn (the box has no frame), but it names the box to tools that
  // list windows, such as the test driver.
  setWindowTitle(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
  resize(width(), toastHeight(lines_.size()));
  update();
}

void CToast::showNotice(CToast*& toast, QWidget* owner, const QString& text, int milliseconds) {
  if (!toast) toast = new CToast(owner);
  if (toast->isVisible()) toast->hide();
  if (milliseconds != 0) toast->setDuration(milliseconds);
  toast->setToastText(text);
  toast->show();
  // Shown again at once, the window may not be exposed anew, and the text
  // set while it was hidden asked for no painting: without one the new
  // notice would keep the old one's picture and end with the old one's timer.
  toast->update();
  toast->raise();
}

void CToast::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath box;
  box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
  painter.fillPath(box, QColor(83, 83, 96));
  painter.setPen(QColor(48, 48, 73));
  painter.drawPath(box);
  painter.setPen(Qt::white);
  painter.setFont(ShelfFont(13, false));
  for (size_t i = 0; i < lines_.size(); ++i) {
    QString line = QString::fromStdU16String(lines_[i]);
    while (line.endsWith(u'\n') || line.endsWith(u'\r')) line.chop(1);
    const int top = 14 + 19 * static_cast<int>(i);
    painter.drawText(QRect(21, top, width() - 42, 15), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
  }
  // The notice stays its duration after the last time it was seen drawn.
  // A negative duration keeps it up until it is hidden (a busy notice).
  if (duration_ >= 0) {
    timer_.start(duration_);
  } else {
    timer_.stop();
  }
}

void CToast::expire() {
  duration_ = kDefaultDuration;
  timer_.stop();
  hide();
}

}  // namespace lumeno::shelfapp
