// The toast notice; see toast.h.
#include "toast.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "shelf_skin.h"
#include "shelfapp/text_fitting.h"

namespace lumeno::shelfapp {

namespace {

// Where a line's text stands inside the box.
constexpr int kTextLeft = 21;
constexpr int kFirstLineTop = 14;
constexpr int kLineTextHeight = 15;

QFont toastFont() { return ShelfFont(13, false); }

// The line as drawn: without its line feed.
QString drawnLine(const std::u16string& line) {
  QString text = QString::fromStdU16String(line);
  while (text.endsWith(u'\n') || text.endsWith(u'\r')) text.chop(1);
  return text;
}

// The owner's rectangle on the screen: a window's frame, or a view's own box
// inside its window (whose geometry counts from that window, not the screen).
QRect screenRectOf(const QWidget& owner) {
  return owner.isWindow() ? owner.frameGeometry() : QRect(owner.mapToGlobal(QPoint(0, 0)), owner.size());
}

}  // namespace

CToast::CToast(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), owner_(owner) {
  setObjectName(QStringLiteral("toast"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TranslucentBackground);
  resize(toastWidth(owner->width()), kToastBaseHeight);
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
  setGeometry(box());
  update();
}

QRect CToast::box() const {
  const QFontMetrics metrics(toastFont());
  int widest = 0;
  for (const auto& line : lines_) widest = std::max(widest, metrics.horizontalAdvance(drawnLine(line)));
  // As wide as its widest line, but never past its owner's edges: a longer
  // line is cut with "..." where it is drawn.
  int width = std::max(toastWidth(owner_->width()), widest + 2 * kTextLeft);
  if (owner_->width() > 2 * kToastOwnerMargin) width = std::min(width, owner_->width() - 2 * kToastOwnerMargin);
  QRect place(QPoint(0, 0), QSize(width, toastHeight(lines_.size())));
  if (placed_) {
    place.moveCenter(QPoint(centreX_, 0));
    place.moveTop(top_);
  }
  return place;
}

void CToast::showNotice(CToast*& toast, QWidget* owner, const QString& text, int milliseconds) {
  if (!toast) toast = new CToast(owner);
  if (milliseconds != 0) toast->setDuration(milliseconds);
  toast->setToastText(text);
  toast->showOverOwner();
}

void CToast::showOverOwner() {
  QWidget* window = owner_->window();
  if (!window->isVisible()) {
    // Placed now, it would stand where the owner's window is not yet (the
    // screen's corner) and as narrow as an owner not laid out.
    if (!waitingForOwner_) window->installEventFilter(this);
    waitingForOwner_ = true;
    return;
  }
  if (waitingForOwner_) window->removeEventFilter(this);
  waitingForOwner_ = false;
  if (!placed_) {
    QRect place(QPoint(0, 0), QSize(box().width(), kToastBaseHeight));
    place.moveCenter(screenRectOf(*owner_).center());
    centreX_ = place.center().x();
    top_ = place.top();
    placed_ = true;
  }
  // Its new size and place are asked before it shows, and a notice
  // replacing a shown one keeps the window up: a window hidden and shown
  // again at once may be shown by the window manager at its old size.
  setGeometry(box());
  if (!isVisible()) show();
  // The window may not be exposed anew, and without a painting the new
  // notice would keep the old one's picture and end with the old one's timer.
  update();
  raise();
}

bool CToast::eventFilter(QObject* watched, QEvent* event) {
  if (waitingForOwner_ && event->type() == QEvent::Paint && watched == owner_->window()) {
    // Drawn, the window has its place on the screen (a window manager
    // places it only as it maps it) and its views are laid out.
    QMetaObject::invokeMethod(this, &CToast::showOverOwner, Qt::QueuedConnection);
  }
  return QWidget::eventFilter(watched, event);
}

void CToast::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
  painter.fillPath(shape, QColor(83, 83, 96));
  painter.setPen(QColor(48, 48, 73));
  painter.drawPath(shape);
  painter.setPen(Qt::white);
  painter.setFont(toastFont());
  const QFontMetrics metrics(painter.font());
  const int room = width() - 2 * kTextLeft;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const QString line = QString::fromStdU16String(ellipsizeText(
        drawnLine(lines_[i]).toStdU16String(), room,
        [&](std::u16string_view text) { return metrics.horizontalAdvance(QString::fromUtf16(text.data(), text.size())); }));
    const int top = kFirstLineTop + kToastLineHeight * static_cast<int>(i);
    painter.drawText(QRect(kTextLeft, top, room, kLineTextHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     line);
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
