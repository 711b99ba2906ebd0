// The download strip; see book_file_down_dlg.h.
#include "book_file_down_dlg.h"

#include <QEvent>
#include <QPainter>

#include "shelf_skin.h"
#include "shelfapp/text_fitting.h"
#include "ui/qt_text.h"
#include "ui/strip_button.h"
#include "ui/window_tasks.h"

namespace lumeno::shelfapp {

namespace {

// The strip is a thin view over the download queue: the buttons pause, resume or cancel it, and
// painting reads its current state afresh instead of keeping a copy. The queue calls back to ask
// for a repaint and, through a second callback, to put the buttons back and hide the strip. An
// accepted job places and shows the strip again. The main window is watched so that the strip
// follows its size.
const QRect kLineOne(30, 11, 342, 13);
const QRect kLineTwo(30, 28, 342, 13);
const QColor kNoticeColour(252, 202, 19);

// The cutting code knows nothing of Qt fonts, so it is handed a function that measures each
// candidate text with the given metrics.
QString ellipsized(const QFontMetrics& metrics, const QString& text, int width) {
  return QString::fromStdU16String(ellipsizeText(text.toStdU16String(), width, [&](std::u16string_view part) {
    return metrics.horizontalAdvance(ui::ToQString(part));
  }));
}

}  // namespace

CBookFileDownDlg::CBookFileDownDlg(QWidget* mainWindow) : QWidget(mainWindow), font_(ShelfFont(13, true)) {
  // Painting starts by filling the whole strip, so Qt need not erase the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setObjectName(QStringLiteral("downloads"));
  stop_ = new ui::StripButton(this, kSkinProgram, kDownStopStrip, 3);
  resume_ = new ui::StripButton(this, kSkinProgram, kDownResumeStrip, 3);
  cancel_ = new ui::StripButton(this, kSkinProgram, kDownCancelStrip, 3);
  stop_->setText(QStringLiteral("중지"));
  resume_->setText(QStringLiteral("다운로드"));
  cancel_->setText(QStringLiteral("취소"));
  // Stop and resume share one rectangle, at 555 - 88 - 65 = 402, because only one of them is
  // visible at a time. Cancel starts at 474, 7 pixels after their right edge.
  stop_->setGeometry(kWidth - 88 - 65, 10, 65, 30);
  resume_->setGeometry(kWidth - 88 - 65, 10, 65, 30);
  cancel_->setGeometry(kWidth - 31 - 50, 10, 50, 30);
  connect(stop_, &QAbstractButton::clicked, this, &CBookFileDownDlg::onStop);
  connect(resume_, &QAbstractButton::clicked, this, &CBookFileDownDlg::onResume);
  connect(cancel_, &QAbstractButton::clicked, this, &CBookFileDownDlg::onCancel);
  showButtons(false);
  // The last callback restores the stop button before hiding. Adding a job does not touch the
  // buttons, so the next showing relies on this.
  queue_ = std::make_unique<BookFileDownQueue>(
      ui::WindowPoster(this), [this] { update(); },
      [this] {
        showButtons(false);
        hide();
      });
  mainWindow->installEventFilter(this);
  place();
  hide();
}

CBookFileDownDlg::~CBookFileDownDlg() {
  // Cancels the transfer under way and joins the worker before the
  // buttons and fonts go.
  queue_.reset();
}

// The book folder is read from the registry at this call, so the shelf must not be null.
void CBookFileDownDlg::setOwner(BookFileDownOwner* owner, const FW::RefPtr<shelf::VantiroShelf>& shelf) {
  queue_->setOwner(owner, shelf->getRegistry()->getBookFolder());
}

// A refused record leaves the strip as it was, hidden or shown.
bool CBookFileDownDlg::addJob(FW::RefPtr<BookDTO> record) {
  if (!queue_->addJob(std::move(record))) return false;
  place();
  show();
  raise();
  return true;
}

// The right and bottom of a QRect are its last pixels, hence the + 1; the further - 1 keeps the
// window's last pixel row free. In a 1000 x 700 window the strip is centred in the 780 pixels
// right of the column: x is 220 + 225 / 2 = 332 and y is 699 - 50 = 649.
void CBookFileDownDlg::place() {
  const QRect owner = parentWidget()->rect();
  const int left = owner.left() + 220;
  const int width = owner.right() + 1 - left;
  const int bottom = owner.bottom() + 1 - 1;
  setGeometry(left + (width - kWidth) / 2, bottom - kHeight, kWidth, kHeight);
}

bool CBookFileDownDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  // The event is only observed; the main window still handles its own resize.
  return QWidget::eventFilter(watched, event);
}

void CBookFileDownDlg::showButtons(bool paused) {
  stop_->setVisible(!paused);
  resume_->setVisible(paused);
}

void CBookFileDownDlg::onStop() {
  queue_->pause();
  showButtons(true);
}

void CBookFileDownDlg::onResume() {
  if (queue_->state().jobCount == 0) return;
  queue_->resume();
  // The buttons change only if the queue reports that it is really running again.
  if (!queue_->state().paused) showButtons(false);
}

void CBookFileDownDlg::onCancel() { queue_->cancel(); }

ui::StripButton* CBookFileDownDlg::button(int id) const {
  switch (id) {
    case kIdStop:
      return stop_;
    case kIdResume:
      return resume_;
    case kIdCancel:
      return cancel_;
    default:
      return nullptr;
  }
}

QString CBookFileDownDlg::lineOne() const {
  const BookFileDownQueue::State state = queue_->state();
  // The index counts from 0, so reaching the job count means that no book is current. With 3 jobs,
  // index 0 reads as 1/3.
  if (state.readIndex >= state.jobCount) return {};
  return QStringLiteral("%1/%2 다운로드 중입니다.").arg(state.readIndex + 1).arg(state.jobCount);
}

QString CBookFileDownDlg::lineTwoPrefix() const {
  const BookFileDownQueue::State state = queue_->state();
  if (state.readIndex >= state.jobCount) return {};
  // The order decides: a paused queue says so even when a percentage is known. A total of 0 gives
  // the getting-ready text.
  if (state.paused) return QStringLiteral("중지되었습니다.");
  if (state.total != 0) return QStringLiteral("(%1%) ").arg(state.percent);
  return QStringLiteral("다운로드 준비중입니다.");
}

void CBookFileDownDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(50, 50, 50));
  const BookFileDownQueue::State state = queue_->state();
  if (state.readIndex >= state.jobCount) return;
  painter.setFont(font_);
  const QFontMetrics metrics = painter.fontMetrics();
  painter.setPen(Qt::white);
  painter.drawText(kLineOne, Qt::AlignLeft | Qt::AlignTop, ellipsized(metrics, lineOne(), kLineOne.width()));
  const QString prefix = lineTwoPrefix();
  painter.setPen(kNoticeColour);
  painter.drawText(kLineTwo, Qt::AlignLeft | Qt::AlignTop, ellipsized(metrics, prefix, kLineTwo.width()));
  if (!state.paused && state.total != 0) {
    const int shift = metrics.horizontalAdvance(prefix);
    // Only the left edge moves, so the title is cut at the same right edge as the line. A prefix
    // 50 pixels wide leaves 342 - 50 = 292 for it.
    const QRect titleBox = kLineTwo.adjusted(shift, 0, 0, 0);
    painter.setPen(QColor(169, 169, 169));
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignTop,
                     ellipsized(metrics, QString::fromStdU16String(state.title), titleBox.width()));
  }
}

}  // namespace lumeno::shelfapp
