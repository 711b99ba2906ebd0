// The list view's lines of a tab's products.  They are made on the request
// thread that read the products (ten thousand lines take a fifth of a
// second to make, too long for the window's thread) and stay plain items,
// in no view, until the window's thread takes them into the list view.
#pragma once

#include <QList>
#include <vector>

#include "fetchery/product_entry.h"

class QTreeWidgetItem;

namespace lumeno::fetchery {

// List columns; the done column reads "Y" or "N".
inline constexpr int kDoneColumn = 4;

class ProductListItems {
 public:
  // One line per entry, its item data the entry's index.
  explicit ProductListItems(const std::vector<ProductEntry>& entries);
  // Deletes the lines never taken (an answer a newer request replaced).
  ~ProductListItems();
  ProductListItems(const ProductListItems&) = delete;
  ProductListItems& operator=(const ProductListItems&) = delete;

  // The lines, once; whoever takes them owns them.
  QList<QTreeWidgetItem*> take();

 private:
  QList<QTreeWidgetItem*> items_;
};

}  // namespace lumeno::fetchery
