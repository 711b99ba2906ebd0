// The shared frame of the note dialogs; see skinned_note_dialog.h.
#include "reader_notes_dialogs/skinned_note_dialog.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <algorithm>

#include "ui/interface_font.h"
#include "ui/skin_pixmap.h"

namespace Qorin {

namespace {

constexpr const char* kSkin = "reader";
constexpr int kListFontPixels = 12;
constexpr int kListRowHeight = 24;

// Every row of a reader list is one height, whatever its text or icon.
class ListRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kListRowHeight);
  }
};

// `box` moved left and up as far as it must to end inside `area`, never
// past the area's left or top side.
QRect keptInside(QRect box, const QRect& area) {
  box.moveLeft(std::max(std::min(box.left(), area.right() + 1 - box.width()), area.left()));
  box.moveTop(std::max(std::min(box.top(), area.bottom() + 1 - box.height()), area.top()));
  return box;
}

}  // namespace

// The dialog stands at its offset from the owner's corner where it fits;
// in a narrower or shorter window (or one near the screen's side) it moves
// in, so every control of it is inside the window.
SkinnedNoteDialog::SkinnedNoteDialog(QWidget* owner, int background, int width, int height, QPoint offset)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), background_(background) {
  setModal(true);
  setFont(QFont(lumeno::ui::kInterfaceFontFamily, 9));
  const QPoint origin = owner ? owner->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
  QRect box(origin + offset, QSize(width, height));
  if (owner) {
    if (const QScreen* screen = owner->screen()) box = keptInside(box, screen->availableGeometry());
    box = keptInside(box, QRect(origin, owner->size()));
  }
  setGeometry(box);
  setFixedSize(width, height);
}

void SkinnedNoteDialog::StyleList(QTreeWidget& list) {
  QFont font(lumeno::ui::kInterfaceFontFamily);
  font.setPixelSize(kListFontPixels);
  list.setFont(font);
  list.header()->setFont(font);
  list.setItemDelegate(new ListRowDelegate(&list));
  list.setUniformRowHeights(true);
  QPalette palette = list.palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Highlight, QColor(0xDC, 0xE5, 0xF2));
    palette.setColor(group, QPalette::HighlightedText, QColor(0x33, 0x33, 0x33));
  }
  list.setPalette(palette);
}

void SkinnedNoteDialog::SetBackground(int background, int width, int height) {
  background_ = background;
  setFixedSize(width, height);
  update();
}

lumeno::ui::CBitmapButtonTrans* SkinnedNoteDialog::AddButton(int x, int y, int width, int height, int normal,
                                                            int pressed, int focused, int hover) {
  auto* button = new lumeno::ui::CBitmapButtonTrans(this, kSkin);
  button->LoadBitmaps(normal, pressed, focused);
  button->SetHoverBitmap(hover);
  button->setGeometry(x, y, width, height);
  return button;
}

void SkinnedNoteDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(0, 0, lumeno::ui::SkinPixmap(kSkin, background_));
  if (edgeFrame_) {
    const auto& [colour, width] = *edgeFrame_;
    painter.setPen(QPen(colour, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(width / 2.0, width / 2.0, -width / 2.0, -width / 2.0));
  }
}

void SkinnedNoteDialog::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton && dragBand_.contains(at)) {
    dragging_ = true;
    dragOffset_ = event->globalPosition().toPoint() - pos();
  }
  QDialog::mousePressEvent(event);
}

void SkinnedNoteDialog::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) move(event->globalPosition().toPoint() - dragOffset_);
  QDialog::mouseMoveEvent(event);
}

void SkinnedNoteDialog::mouseReleaseEvent(QMouseEvent* event) {
  dragging_ = false;
  QDialog::mouseReleaseEvent(event);
}

}  // namespace Qorin
