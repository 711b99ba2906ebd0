// The library view's cover grid; see thumbnail_list_ctrl.h.
#include "thumbnail_list_ctrl.h"

#include <QPainter>

#include "shelf/shelf_time.h"
#include "shelf_skin.h"
#include "shelfapp/library_rules.h"
#include "storebook/book_kinds.h"
#include "ui/qt_text.h"

namespace lumeno::shelfapp {

// Lays entries out as rows of cards, paints them and finds the card under a point. The entries
// stay in the caller's list, and count_ may run ahead of it: the count decides how many rows there
// are, while painting and hit tests stop at the entries already in the list. Both find an entry as
// row * columns_ + column, so a new width regroups the rows.
CThumnailListCtrl::CThumnailListCtrl(QWidget* parent)
    : RowListArea(parent, kRowHeight), boldFont_(ShelfFont(13, true)), normalFont_(ShelfFont(12, false)) {}

void CThumnailListCtrl::setEditMode(bool on) {
  editMode_ = on;
  viewport()->update();
}

// Keeps the pointer, not a copy, so the list must stay alive while it is set here; with null, no
// card is drawn or hit.
void CThumnailListCtrl::setItems(const EntryList* items, size_t count, ListPlace place) {
  items_ = items;
  place_ = place;
  count_ = count;
  covers_.clear();
  rowsChanged();
}

void CThumnailListCtrl::entriesArrived(size_t from, size_t count) {
  count_ = count;
  // Integer division gives the row of the first new entry: with 4 columns, entry 10 falls in row
  // 2, which entries 8 and 9 had already begun.
  rowsArrived(static_cast<int>(from) / columns_);
}

void CThumnailListCtrl::widthChanged(int width) {
  columns_ = gridColumnCount(width);
  rowsChanged(true);
}

// Rounds up so that a part-filled last row counts: 9 entries in 4 columns give (9 + 3) / 4 = 3
// rows. columns_ must never be 0.
int CThumnailListCtrl::rowCount() const { return (static_cast<int>(count_) + columns_ - 1) / columns_; }

// Moves the point into each card's own coordinates in turn, the same ones paintRow sets up with
// its translate. A check box is reported whether or not edit mode is on, so telling the modes
// apart is left to the caller.
CThumnailListCtrl::Hit CThumnailListCtrl::hitTest(int row, QPoint inRow) const {
  if (row < 0) return {};
  for (int column = 0; column < columns_; ++column) {
    const QPoint inCard = inRow - QPoint(kGridFirstCard + kGridCardPitch * column, 0);
    const CardHit part = kCheckBox.contains(inCard) ? CardHit::CheckBox
                         : kCover.contains(inCard)  ? CardHit::Cover
                                                    : CardHit::None;
    if (part == CardHit::None) continue;
    const int index = row * columns_ + column;
    if (!items_ || index >= static_cast<int>(items_->size())) return {};
    return {index, part};
  }
  return {};
}

void CThumnailListCtrl::paintRow(QPainter& painter, int row, const QRect& rect) {
  painter.fillRect(rect, QColor(250, 250, 250));
  // Only the entries already read; the cards of those to come stay empty.
  const int count = items_ ? static_cast<int>(items_->size()) : 0;
  for (int column = 0; column < columns_; ++column) {
    const int index = row * columns_ + column;
    if (index >= count) break;
    painter.save();
    painter.translate(rect.left() + kGridFirstCard + kGridCardPitch * column, rect.top());
    paintCard(painter, *(*items_)[index]);
    painter.restore();
  }
}

void CThumnailListCtrl::paintCard(QPainter& painter, const BookDTO& entry) {
  if (editMode_) drawCheckBox(painter, kCheckBox.topLeft(), entry.isSelected());
  const EntryLook look = describeEntry(entry, shelf::formatLocalTime, place_);
  const bool drawsCover = !look.coverNumber.empty() || look.showsMarks || !look.bandFirst.empty();
  if (drawsCover) drawCover(painter, kCover, covers_, look.coverNumber);
  // The band needs both texts; a first text alone still gets the cover drawn, but no band.
  if (!look.bandFirst.empty() && !look.bandSecond.empty()) {
    painter.drawPixmap(QRect(28, 159, 120, 45), ShelfBitmap(kBandBackground));
    painter.setFont(boldFont_);
    painter.setPen(Qt::white);
    painter.drawText(QRect(28, 168, 120, 13), Qt::AlignHCenter | Qt::AlignVCenter,
                     fitText(painter, look.bandFirst, 120));
    painter.drawText(QRect(28, 183, 120, 13), Qt::AlignHCenter | Qt::AlignVCenter,
                     fitText(painter, look.bandSecond, 120));
  }
  if (look.showsMarks) drawCoverMarks(painter, kCover, entry);
  // A book begun shows how far it was read, along the cover's foot and
  // beside its file type; a group's card, how far its volume read last went.
  const bool begun = entry.getLastReadTime() != 0;
  if (begun) {
    const QRect bar(kCover.left(), kCover.bottom() - 3, kCover.width(), 4);
    painter.fillRect(bar, QColor(0, 0, 0, 110));
    // Multiplying first keeps the integer division from losing the fraction: 45 percent of the
    // 120-pixel cover is 120 * 45 / 100 = 54 pixels.
    painter.fillRect(QRect(bar.topLeft(), QSize(kCover.width() * readPercent(entry.getReadProgress()) / 100, 4)),
                     QColor(243, 130, 88));
  }

  painter.setFont(boldFont_);
  painter.setPen(Qt::black);
  painter.drawText(QRect(29, 219, 120, 14), Qt::AlignLeft | Qt::AlignVCenter, fitText(painter, look.gridTitle, 120));
  const QColor grey(153, 153, 153);
  if (!entry.getAuthor().empty()) {
    painter.setFont(normalFont_);
    painter.setPen(grey);
    painter.drawText(QRect(29, 238, 120, 13), Qt::AlignLeft | Qt::AlignVCenter,
                     fitText(painter, entry.getAuthor(), 120));
  }
  if (!entry.getFileType().empty()) {
    painter.setFont(boldFont_);
    painter.setPen(grey);
    painter.drawText(QRect(29, 254, 120, 13), Qt::AlignLeft | Qt::AlignVCenter,
                     ui::ToQString(ShelfFileTypeLabel(entry.getFileType())));
  }
  if (begun) {
    const QString progress = QString::fromStdU16String(entry.getReadProgress());
    painter.setFont(normalFont_);
    painter.setPen(grey);
    // Shares the file type's rectangle, aligned to its other edge; a begun entry with empty
    // progress shows 0%.
    painter.drawText(QRect(29, 254, 120, 13), Qt::AlignRight | Qt::AlignVCenter,
                     (progress.isEmpty() ? QStringLiteral("0") : progress) + QLatin1Char('%'));
  }
}

}  // namespace lumeno::shelfapp
