// The list view's lines of a tab's products (see product_list_items.h).
#include "product_list_items.h"

#include <QTreeWidgetItem>
#include <utility>

#include "ui/qt_text.h"

namespace lumeno::fetchery {

using lumeno::ui::ToQString;

ProductListItems::ProductListItems(const std::vector<ProductEntry>& entries) {
  items_.reserve(static_cast<qsizetype>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    const ProductEntry& entry = entries[i];
    // The narrow column shows the purchase's day; the whole time is its tip
    // (and the sort key).
    const QString orderTime = ToQString(fieldText(entry.record.orderTime));
    auto* item = new QTreeWidgetItem({orderTime.left(10), ToQString(entry.title), ToQString(entry.kind),
                                      ToQString(fieldText(entry.record.author)),
                                      entry.hasLocalCopy() ? QStringLiteral("Y") : QStringLiteral("N")});
    item->setToolTip(0, orderTime);
    item->setData(0, Qt::UserRole, static_cast<int>(i));
    item->setCheckState(0, Qt::Unchecked);
    item->setTextAlignment(kDoneColumn, Qt::AlignCenter);
    items_.append(item);
  }
}

ProductListItems::~ProductListItems() { qDeleteAll(items_); }

QList<QTreeWidgetItem*> ProductListItems::take() { return std::exchange(items_, {}); }

}  // namespace lumeno::fetchery
