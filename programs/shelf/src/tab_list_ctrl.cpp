// The order list's category strip; see tab_list_ctrl.h.
#include "tab_list_ctrl.h"

#include <QPainter>
#include <QStyledItemDelegate>

#include "shelf_skin.h"

namespace lumeno::shelfapp {

namespace {

// Draws the category strip: the delegate paints each entry from its display text and selected
// state alone, and the list's constructor installs it and sets the list up to match. The fonts are
// built once with the delegate because paint runs again for the entries at every repaint.
class TabEntryDelegate : public QStyledItemDelegate {
 public:
  explicit TabEntryDelegate(QObject* parent)
      : QStyledItemDelegate(parent), boldFont_(ShelfFont(13, true)), mediumFont_(ShelfFont(13, false)) {
    mediumFont_.setWeight(QFont::Medium);
  }

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {CTabListCtrl::kEntryWidth, CTabListCtrl::kEntryHeight};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect box = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(box, selected ? QColor(223, 223, 223) : QColor(236, 236, 236));
    // QRect::bottom() is top + height - 1, so for a 36-pixel entry at y 0 the line fills y 35, the
    // entry's last pixel row.
    painter->fillRect(QRect(box.left(), box.bottom(), box.width(), 1), QColor(186, 186, 186));
    painter->setFont(selected ? boldFont_ : mediumFont_);
    painter->setPen(Qt::black);
    painter->drawText(box.adjusted(19, 6, -19, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
  }

 private:
  QFont boldFont_;
  QFont mediumFont_;
};

}  // namespace

CTabListCtrl::CTabListCtrl(QWidget* parent) : QListWidget(parent) {
  // setItemDelegate takes no ownership; the parent passed here deletes the delegate with the list.
  setItemDelegate(new TabEntryDelegate(this));
  setFrameShape(QFrame::NoFrame);
  // Holds only while sizeHint gives every entry the same size.
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::NoFocus);
  QPalette colours = palette();
  // The grey of an unselected entry, so the space below the last one blends in.
  colours.setColor(QPalette::Base, QColor(236, 236, 236));
  setPalette(colours);
}

}  // namespace lumeno::shelfapp
