// The order list's card list; see order_list_ctrl.h.
#include "order_list_ctrl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "shelf_skin.h"
#include "shelfapp/order_cards.h"
#include "shelfapp/text_fitting.h"
#include "storebook/book_kinds.h"
#include "ui/qt_text.h"

namespace lumeno::shelfapp {

namespace {

using lumeno::ui::ToQString;

// Draws a scrolling list of order cards of one fixed height and turns mouse positions back into
// rows. The scroll bar's value is the shared link: `rowRect` subtracts it to place a card in the
// viewport, and `rowAt` adds it to find the card under a point. Painting visits only the rows that
// touch the area to be redrawn. A press is reported with its position inside the card, so the
// receiver decides what was hit, while moves only update the hovered row. `setRows` replaces the
// cards and resets scrolling and hover.
const QColor kCardColour(250, 250, 250);
const QColor kGreyText(102, 102, 102);

// One line of a card: texts with dashed separators between them, each cut
// with "..." at the text area's right edge.
class CardLine {
 public:
  // `right` is exclusive. `x_` moves forward with each piece, so pieces must be drawn from left to
  // right, and the painter's font must be set beforehand because it is used for measuring.
  CardLine(QPainter& painter, int x, int top, int right)
      : painter_(painter), x_(x), top_(top), right_(right) {}

  // Takes 13 pixels with the line in their middle: from x 100 the line stands at 106.5 and the
  // next text starts at 113.
  void separator() {
    QPen pen(QColor(137, 137, 137));
    pen.setDashPattern({1, 1});
    painter_.setPen(pen);
    painter_.drawLine(QPointF(x_ + 6.5, top_ + 2), QPointF(x_ + 6.5, top_ + 11));
    x_ += 13;
  }

  void text(const std::u16string& text, const QColor& colour) {
    // With no text or no room left nothing is drawn and `x_` stays, so the width passed on below
    // is always positive.
    if (text.empty() || x_ >= right_) return;
    const QFontMetrics metrics = painter_.fontMetrics();
    const std::u16string shown = ellipsizeText(
        text, right_ - x_, [&](std::u16string_view part) { return metrics.horizontalAdvance(ToQString(part)); });
    const QString line = ToQString(shown);
    painter_.setPen(colour);
    painter_.drawText(QRect(x_, top_, right_ - x_, metrics.height()), Qt::AlignLeft | Qt::AlignTop, line);
    // Advances by the width of the text as shown, after any cut, so the next piece follows it
    // directly.
    x_ += metrics.horizontalAdvance(line);
  }

 private:
  QPainter& painter_;
  int x_;
  int top_;
  int right_;
};

// The title split in two: as many characters as fit on the first line,
// the rest on the second.
std::pair<std::u16string, std::u16string> splitTitle(const std::u16string& title, const QFontMetrics& metrics,
                                                     int width) {
  size_t cut = 0;
  int used = 0;
  // Adds up character widths until the next would overflow. With width 100 and characters of 40,
  // two fit (80) and the third (120) starts the second part. If not even the first fits, the first
  // part is empty; the two parts always join to the whole title.
  while (cut < title.size()) {
    size_t next = cut + 1;
    // A surrogate pair is measured and moved as one, so the cut never falls inside a character.
    if (next < title.size() && QChar::isHighSurrogate(title[cut]) && QChar::isLowSurrogate(title[next])) ++next;
    const int advance = metrics.horizontalAdvance(ToQString(std::u16string_view(title).substr(cut, next - cut)));
    if (used + advance > width) break;
    used += advance;
    cut = next;
  }
  return {title.substr(0, cut), title.substr(cut)};
}

}  // namespace

COrderListCtrl::COrderListCtrl(QWidget* parent)
    : QAbstractScrollArea(parent), normalFont_(ShelfFont(13, false)), boldFont_(ShelfFont(13, true)) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Without tracking, moves arrive only while a button is held, and hovering would go unnoticed.
  viewport()->setMouseTracking(true);
  // Qt no longer clears the background before painting, so `paintEvent` must fill the whole dirty
  // area itself, even with no rows.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  verticalScrollBar()->setSingleStep(kRowHeight / 3);
  StyleListScrollBar(*verticalScrollBar());
}

void COrderListCtrl::setRows(DTOList<OrderDTO> rows) {
  rows_ = std::move(rows);
  // The old index belongs to the replaced rows and could mark an unrelated card.
  hoveredRow_ = -1;
  verticalScrollBar()->setValue(0);
  updateScrollRange();
  viewport()->update();
}

void COrderListCtrl::updateScrollRange() {
  const int content = rowCount() * kRowHeight;
  verticalScrollBar()->setPageStep(viewport()->height());
  // Content 1000 high in a viewport of 300 scrolls from 0 to 700. Content that fits gives the
  // range 0 to 0, which hides the bar.
  verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
}

void COrderListCtrl::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollRange();
}

// What stays in view moves on the screen; only the strip that comes into
// view is drawn.
void COrderListCtrl::scrollContentsBy(int, int dy) { viewport()->scroll(0, dy); }

QRect COrderListCtrl::rowRect(int row) const {
  return {0, row * kRowHeight - verticalScrollBar()->value(), viewport()->width(), kRowHeight};
}

int COrderListCtrl::rowAt(QPoint point) const {
  // Negative y must be refused before the division: it rounds toward zero, so a point just above
  // the list would otherwise give row 0.
  if (point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width()) return -1;
  const int row = (point.y() + verticalScrollBar()->value()) / kRowHeight;
  return row < rowCount() ? row : -1;
}

void COrderListCtrl::redrawRow(int row) {
  // Accepts -1, so `setHovered` can pass "no row" without a test of its own.
  if (row >= 0 && row < rowCount()) viewport()->update(rowRect(row));
}

// `QRect::right()` is the last pixel inside, hence the + 1. In a card 400 wide starting at 0, the
// area covers x 295 to 384.
QRect COrderListCtrl::moreRect(const QRect& row) { return {row.right() + 1 - 15 - 90, row.top() + 35, 90, 30}; }

void COrderListCtrl::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect dirty = event->rect();
  painter.fillRect(dirty, kCardColour);
  if (rows_.empty()) return;
  const int offset = verticalScrollBar()->value();
  const int first = std::max(0, (dirty.top() + offset) / kRowHeight);
  // `bottom()` is the last dirty pixel, so its row is included. Below the last card `first`
  // exceeds `last` and the loop draws nothing.
  const int last = std::min(rowCount() - 1, (dirty.bottom() + offset) / kRowHeight);
  for (int row = first; row <= last; ++row) drawRow(painter, *rows_[size_t(row)], rowRect(row), row == hoveredRow_);
}

void COrderListCtrl::drawRow(QPainter& painter, const OrderDTO& row, const QRect& box, bool hovered) const {
  const int left = box.left();
  const int top = box.top();
  const int right = box.right() + 1;
  painter.fillRect(box, kCardColour);
  painter.fillRect(QRect(left, top + 100, box.width(), 1), QColor(229, 229, 229));
  if (!row.isLocked()) {
    // A checked card keeps frame 1 even when hovered; frames lie side by side, 18 pixels each.
    const int frame = row.isChecked() ? 1 : hovered ? 2 : 0;
    painter.drawPixmap(left + 15, top + 41, ShelfBitmap(kOrderCheckStrip), frame * 18, 0, 18, 18);
  }

  const std::u16string title = orderTitleText(row);
  const bool more = moreButton_ && !row.getFileListUrl().empty();
  const int textLeft = left + 33;
  // The 105 extra pixels are the button's 90 plus its margin of 15. For a card 400 wide the text
  // area ends at 370, or at 265 with the button.
  const int textRight = right - 30 - (more ? 105 : 0);
  const int textWidth = textRight - textLeft;
  painter.setFont(boldFont_);
  const QFontMetrics boldMetrics = painter.fontMetrics();
  const bool titleTooWide = boldMetrics.horizontalAdvance(ToQString(title)) > textWidth;
  // The line count picks the whole layout: 4 puts the title on two lines at 13 and 31, 3 puts it
  // on one line at 22, and fewer put it at 31 and leave out the date line.
  const int lines = orderCardLineCount(row, titleTooWide);
  const int textX = textLeft + 23;
  const int lineRight = textLeft + textWidth;

  auto titleLine = [&](const std::u16string& text, int y) {
    painter.setFont(boldFont_);
    CardLine(painter, textX, top + y, lineRight).text(text, Qt::black);
  };
  if (lines == 4) {
    const auto [firstLine, secondLine] = splitTitle(title, boldMetrics, textWidth);
    titleLine(firstLine, 13);
    titleLine(secondLine, 31);
  } else {
    titleLine(title, lines == 3 ? 22 : 31);
  }

  painter.setFont(normalFont_);
  const QFontMetrics metrics = painter.fontMetrics();
  const int authorY = lines == 3 ? 48 : 57;
  CardLine names(painter, textLeft + 22, top + authorY, lineRight);
  // Without an author the publisher starts the line, with no separator before it.
  if (!row.getAuthor().empty()) {
    names.text(row.getAuthor(), lines == 4 ? QColor(Qt::black) : kGreyText);
    names.separator();
  }
  names.text(row.getPublisher(), kGreyText);

  if (lines > 2) {
    const std::u16string date = orderDateText(row);
    const std::u16string type(ShelfFileTypeLabel(row.getFileType()));
    CardLine dateLine(painter, textLeft + 22, top + (lines == 3 ? 66 : 75), lineRight);
    dateLine.text(date, kGreyText);
    // The separator needs both neighbours; an empty date or type is skipped by `text` itself.
    if (!date.empty() && !type.empty()) dateLine.separator();
    dateLine.text(type, kGreyText);
  }

  if (more) {
    const bool serial = !row.getSerialNum().empty();
    const int width = serial ? 80 : 90;
    // Both images end 15 pixels from the card's right edge. The hovered frame starts one image
    // width into the strip.
    painter.drawPixmap(right - 15 - width, top + 35, ShelfBitmap(serial ? kOrderSerialMoreStrip : kOrderMoreStrip),
                       hovered ? width : 0, 0, width, 30);
  }
}

void COrderListCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint point = event->position().toPoint();
  const int row = rowAt(point);
  if (row >= 0) emit rowClicked(row, point - rowRect(row).topLeft());
}

void COrderListCtrl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  const int row = rowAt(point);
  // Only the button area counts as hovering; elsewhere on a card the row becomes -1.
  setHovered(row >= 0 && moreRect(rowRect(row)).contains(point) ? row : -1);
}

void COrderListCtrl::leaveEvent(QEvent*) { setHovered(-1); }

void COrderListCtrl::setHovered(int row) {
  // Moves within the same area stop here, so they cause no repaint. Otherwise both the card losing
  // the hover and the one gaining it are redrawn.
  if (row == hoveredRow_) return;
  const int before = hoveredRow_;
  hoveredRow_ = row;
  redrawRow(before);
  redrawRow(row);
}

}  // namespace lumeno::shelfapp
