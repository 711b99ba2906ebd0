// The library view's detailed list; see book_list_ctrl.h.
#include "book_list_ctrl.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

#include "shelf/shelf_time.h"
#include "shelf_skin.h"
#include "shelfapp/library_rules.h"
#include "storebook/book_kinds.h"
#include "ui/qt_text.h"

namespace lumeno::shelfapp {

namespace {

// The detailed list draws one tall row per library entry, with cover, title, author, publisher,
// date, file type and reading progress. The entries belong to the caller; the control keeps a
// pointer to them and a row count of its own, which may run ahead of the entries present. Rows
// without an entry yet are drawn blank and filled in when the arrival is announced. Texts and
// marks are worked out anew at each painting from the entry and the place being listed.
const QColor kGreyInk(102, 102, 102);

// The title split where its next character would reach `width`.
std::pair<std::u16string, std::u16string> splitTitle(const QFontMetrics& metrics, const std::u16string& text,
                                                     int width) {
  // The first part always stays narrower than the width, as a character that would just reach it
  // goes to the second. With 10-pixel characters and a width of 30, two stay and the third moves
  // on. If even the first character reaches the width, the first part is empty.
  int used = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const int step = metrics.horizontalAdvance(QChar(text[i]));
    if (used + step >= width) return {text.substr(0, i), text.substr(i)};
    used += step;
  }
  return {text, {}};
}

}  // namespace

CBookListCtrl::CBookListCtrl(QWidget* parent)
    : RowListArea(parent, kRowHeight),
      titleFont_(ShelfFont(13, true)),
      detailFont_(ShelfFont(13, false)),
      smallFont_(ShelfFont(11, false)) {
  detailFont_.setWeight(QFont::Medium);
  smallFont_.setWeight(QFont::Medium);
}

void CBookListCtrl::setEditMode(bool on) {
  editMode_ = on;
  // The check boxes appear or vanish on every row, so the whole view is repainted.
  viewport()->update();
}

void CBookListCtrl::setItems(const EntryList* items, size_t count, ListPlace place) {
  // The list is not copied, so it must outlive its use here or be replaced by another call. The
  // selection and covers belonged to the old list and are dropped. The count is stored before the
  // base is told, so that it finds the new number of rows.
  items_ = items;
  place_ = place;
  count_ = count;
  selectedRow_ = -1;
  covers_.clear();
  rowsChanged();
}

void CBookListCtrl::entriesArrived(size_t from, size_t count) {
  // The list is the same one, only further filled, so the selection and the covers stay, unlike
  // when a new list is set.
  count_ = count;
  rowsArrived(static_cast<int>(from));
}

void CBookListCtrl::setSelectedRow(int row) {
  if (row == selectedRow_) return;
  // Only the row losing the selection and the row gaining it are repainted; -1 stands for no
  // selection.
  if (selectedRow_ >= 0) repaintRow(selectedRow_);
  selectedRow_ = row;
  if (row >= 0) repaintRow(row);
}

int CBookListCtrl::rowCount() const { return static_cast<int>(count_); }

std::u16string CBookListCtrl::rowTitle(int row) const {
  // The bound is the number of entries present, not the row count, since a row can exist before
  // its entry has come.
  if (!items_ || row < 0 || row >= static_cast<int>(items_->size())) return {};
  return describeEntry(*(*items_)[row], shelf::formatLocalTime, place_).listTitle;
}

QRect CBookListCtrl::titleArea(int row) const {
  if (!items_ || row < 0 || row >= static_cast<int>(items_->size())) return {};
  // The title starts at 211 and keeps 65 pixels free on the right, as in painting. A view 1000
  // pixels wide allows 724. In a view narrower than 276 the limit is negative, so the width is
  // held at 0.
  const int limit = viewport()->width() - 65 - 211;
  const int textWidth = QFontMetrics(titleFont_).horizontalAdvance(QString::fromStdU16String(rowTitle(row)));
  return QRect(211, 44, std::max(0, std::min(textWidth, limit)), 13);
}

void CBookListCtrl::paintRow(QPainter& painter, int row, const QRect& rect) {
  painter.fillRect(rect, row == selectedRow_ ? QColor(237, 237, 237) : QColor(250, 250, 250));
  // An entry still to come is an empty row for now.
  if (!items_ || row >= static_cast<int>(items_->size())) return;
  const BookDTO& entry = *(*items_)[row];
  // From here on positions are relative to the row's own corner, so the fixed numbers below hold
  // for any row.
  painter.translate(rect.topLeft());
  const int width = rect.width();
  if (editMode_) drawCheckBox(painter, kCheckBox.topLeft(), entry.isSelected());

  const EntryLook look = describeEntry(entry, shelf::formatLocalTime, place_);
  drawCover(painter, kCover, covers_, look.coverNumber);
  if (look.showsMarks) drawCoverMarks(painter, kCover, entry);

  if (!look.tag.empty()) {
    const QRect tagRect(80, 137, 91, 29);
    painter.drawPixmap(tagRect, ShelfBitmap(kTagBackground));
    painter.setFont(titleFont_);
    painter.setPen(Qt::white);
    painter.drawText(QRect(80, 145, 91, 13), Qt::AlignHCenter | Qt::AlignVCenter, fitText(painter, look.tag, 91));
  }

  // The title on one line, or on two when it is wider than the row allows.
  painter.setFont(titleFont_);
  painter.setPen(Qt::black);
  const QFontMetrics titleMetrics(titleFont_);
  const int titleWidth = width - 65 - 211;
  // The 276 is 65 + 211, so the test is against the same width as the drawing. In a row of 1000
  // pixels a title of 724 stays on one line and one of 725 is split. What is left over for the
  // second line is shortened there if it is still too wide.
  const bool twoLines = titleMetrics.horizontalAdvance(QString::fromStdU16String(look.listTitle)) > width - 276;
  if (twoLines) {
    const auto [first, rest] = splitTitle(titleMetrics, look.listTitle, titleWidth);
    painter.drawText(QRect(211, 44, titleWidth, 13), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromStdU16String(first));
    painter.drawText(QRect(211, 62, titleWidth, 13), Qt::AlignLeft | Qt::AlignVCenter,
                     fitText(painter, rest, titleWidth));
  } else {
    painter.drawText(QRect(211, 44, titleWidth, 13), Qt::AlignLeft | Qt::AlignVCenter,
                     fitText(painter, look.listTitle, titleWidth));
  }

  // Author | publisher.
  int lineTop = twoLines ? 88 : 70;
  painter.setFont(detailFont_);
  painter.setPen(kGreyInk);
  const QString author = fitText(painter, entry.getAuthor(), 592);
  painter.drawText(QRect(209, lineTop, 592, 13), Qt::AlignLeft | Qt::AlignVCenter, author);
  if (!entry.getAuthor().empty()) {
    // The divider follows the author as drawn, after any shortening. An author 100 pixels wide
    // puts it at 209 + 100 + 6 = 315 and the publisher at 322. Without an author there is no
    // divider and the publisher takes the author's place.
    const int lineX = 209 + QFontMetrics(detailFont_).horizontalAdvance(author) + 6;
    painter.fillRect(QRect(lineX, lineTop + 2, 1, 9), QColor(137, 137, 137));
    painter.drawText(QRect(lineX + 7, lineTop, std::max(0, width - lineX - 7), 13), Qt::AlignLeft | Qt::AlignVCenter,
                     fitText(painter, entry.getPublisher(), std::max(0, width - lineX - 7)));
  } else {
    painter.drawText(QRect(209, lineTop, 592, 13), Qt::AlignLeft | Qt::AlignVCenter,
                     fitText(painter, entry.getPublisher(), 592));
  }

  // The expiry or the purchase date, then the file type.
  lineTop += 18;
  // An expiry wins over the purchase date, and a time of 0 counts as not set. With neither, the
  // line is not used up and the file type moves into its place.
  std::u16string dateLine;
  if (entry.getExpireTime() != 0)
    dateLine = u"이용 만료시간 : " + shelf::formatLocalTime(entry.getExpireTime()) + u"까지";
  else if (entry.getOrderTime() != 0)
    dateLine = u"구매일자 : " + shelf::formatLocalTime(entry.getOrderTime());
  if (!dateLine.empty()) {
    painter.drawText(QRect(209, lineTop, 592, 13), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromStdU16String(dateLine));
    lineTop += 18;
  }
  if (!entry.getFileType().empty()) {
    const QString prefix = QStringLiteral("파일 형식 : ");
    painter.drawText(QRect(209, lineTop, 300, 13), Qt::AlignLeft | Qt::AlignVCenter, prefix);
    painter.setFont(titleFont_);
    // The label is bold but the prefix before it is not, so the offset is measured in the prefix's
    // font.
    painter.drawText(QRect(209 + QFontMetrics(detailFont_).horizontalAdvance(prefix), lineTop, 200, 13),
                     Qt::AlignLeft | Qt::AlignVCenter, ui::ToQString(ShelfFileTypeLabel(entry.getFileType())));
  }

  // Reading progress: a group's entry shows how far its volume read last went.
  const bool low = look.twoLineProgress && twoLines;
  const QString progressText = QString::fromStdU16String(entry.getReadProgress());
  const int filled = readPercent(entry.getReadProgress());
  const int barTop = low ? 169 : 151;
  painter.fillRect(QRect(210, barTop, 100, 2), QColor(193, 193, 193));
  // The bar is 100 pixels wide, so each percent is one pixel: 45 percent fills 45.
  painter.fillRect(QRect(210, barTop, filled, 2), QColor(243, 130, 88));
  painter.setFont(smallFont_);
  painter.setPen(kGreyInk);
  painter.drawText(QRect(317, low ? 164 : 146, 484, 11), Qt::AlignLeft | Qt::AlignVCenter,
                   (progressText.isEmpty() ? QStringLiteral("0") : progressText) + QLatin1Char('%'));
  // The dividing line is the row's own last pixel row, so the background of the next row does not
  // cover it.
  painter.fillRect(QRect(0, kRowHeight - 1, width, 1), QColor(229, 229, 229));
}

}  // namespace lumeno::shelfapp
