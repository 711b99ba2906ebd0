// The library view's shelf list; see shelf_list_ctrl.h.
#include "shelf_list_ctrl.h"

#include <QFontMetrics>
#include <QPainter>

#include "shelf/vantiro_shelf.h"
#include "shelf_skin.h"

namespace lumeno::shelfapp {

namespace {

// Holds the bookshelf rows and draws each with its name, its count and, in edit mode, two labels.
// `setRows`, `setEditMode` and `setSelectedRow` change the state and ask for a repaint, and
// `RowListArea` then calls `paintRow` for the rows in sight. `textWidth`, `countText` and
// `shownName` share the edit and selection state, so the name is cut to the room that the painting
// leaves it. The positions in `editHit` and `paintRow` have to be changed together.
constexpr int kSpecialIcon = 357;
constexpr int kIconIndent = 11;
const QColor kGreyInk(102, 102, 102);

}  // namespace

CShelfListCtrl::CShelfListCtrl(QWidget* parent)
    : RowListArea(parent, kRowHeight),
      boldFont_(ShelfFont(13, true)),
      regularFont_(ShelfFont(13, false)),
      smallFont_(ShelfFont(12, false)) {}

void CShelfListCtrl::setEditMode(bool on) {
  editMode_ = on;
  viewport()->update();
}

void CShelfListCtrl::setRows(std::vector<FW::RefPtr<BookshelfDTO>> rows) {
  rows_ = std::move(rows);
  // The selection is an index, not a shelf: it stays on the same position in the new rows and is
  // dropped only when that position no longer exists.
  if (selectedRow_ >= rowCount()) selectedRow_ = -1;
  rowsChanged(true);
}

void CShelfListCtrl::setSelectedRow(int row) {
  selectedRow_ = row;
  viewport()->update();
}

bool CShelfListCtrl::isSpecialRow(int row) const {
  if (row < 0 || row >= rowCount()) return false;
  const int32_t id = rows_[row]->getId();
  return id == 0 || id == shelf::VantiroShelf::defaultBookshelfId;
}

// In a 220-pixel viewport x from 140 to 172 means rename and from 173 to 219 delete, for y from 13
// to 24. Neither the row nor the edit mode is looked at, so the caller must check both.
CShelfListCtrl::EditHit CShelfListCtrl::editHit(QPoint inRow) const {
  const int right = viewport()->width();
  if (inRow.y() < 13 || inRow.y() >= 25) return EditHit::None;
  if (inRow.x() >= right - 80 && inRow.x() < right - 47) return EditHit::Rename;
  if (inRow.x() >= right - 47 && inRow.x() < right) return EditHit::Delete;
  return EditHit::None;
}

// An empty text also measures as zero width in `shownName`, so a hidden count takes no room from
// the name.
QString CShelfListCtrl::countText(int row) const {
  const int32_t count = rows_[row]->getBookCount();
  return editMode_ || count == 0 ? QString() : QString::number(count);
}

// At 220 pixels this gives 220 - 19 - 19 = 182, and 121 in edit mode, where 80 pixels on the right
// are kept for the labels.
int CShelfListCtrl::textWidth() const { return viewport()->width() - 19 - (editMode_ ? 80 : 19); }

QString CShelfListCtrl::shownName(int row) const {
  QString name = QString::fromStdU16String(rows_[row]->getName());
  // The icon and its gap take 12 + 11 = 23 pixels, the same shift that `paintRow` gives the text
  // of a special row.
  const int available = textWidth() - (isSpecialRow(row) ? kIconIndent + 12 : 0);
  // The selected row is bold and so usually wider; measuring with the font that will be drawn can
  // cut a name only while it is selected.
  const QFontMetrics nameMetrics(row == selectedRow_ ? boldFont_ : regularFont_);
  const int countWidth = QFontMetrics(regularFont_).horizontalAdvance(countText(row));
  if (nameMetrics.horizontalAdvance(name) + countWidth > available && name.size() > 3)
    name = name.left(name.size() - 3) + QStringLiteral("...");
  return name;
}

void CShelfListCtrl::paintRow(QPainter& painter, int row, const QRect& rect) {
  painter.fillRect(rect, row == selectedRow_ ? QColor(223, 223, 223) : QColor(236, 236, 236));
  painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), QColor(186, 186, 186));
  QRect text(rect.left() + 19, rect.top() + 12, textWidth(), 13);
  if (isSpecialRow(row)) {
    painter.drawPixmap(text.left(), rect.top() + 12, ShelfKeyedBitmap(kSpecialIcon));
    text.setLeft(text.left() + 12 + kIconIndent);
  }
  painter.setFont(row == selectedRow_ ? boldFont_ : regularFont_);
  painter.setPen(Qt::black);
  painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownName(row));
  painter.setFont(regularFont_);
  painter.setPen(kGreyInk);
  painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter, countText(row));
  if (editMode_ && !isSpecialRow(row)) {
    // `QRect::right()` is the last pixel inside, so one is added to get the width-based edge that
    // `editHit` counts from.
    const int right = rect.right() + 1;
    painter.setFont(smallFont_);
    painter.drawText(QRect(right - 74, rect.top() + 13, 27, 12), Qt::AlignCenter, QStringLiteral("수정"));
    painter.drawText(QRect(right - 41, rect.top() + 13, 41, 12), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("삭제"));
    painter.fillRect(QRect(right - 47, rect.top() + 14, 1, 10), QColor(160, 160, 160));
  }
}

}  // namespace lumeno::shelfapp
