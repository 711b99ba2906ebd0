// The main window's library and order-list areas; see library_list.h.
#include "library_list.h"

#include "db/download_dao.h"
#include "db/sort_order.h"
#include "shelf_skin.h"

namespace lumeno::shelfapp {

// Fills a plain text list with the books of every bookshelf, one line each, read straight from the
// library. The constructor fills it once and `resetView` fills it anew.
LibraryList::LibraryList(QWidget* parent, FW::RefPtr<shelf::VantiroShelf> shelf)
    : QListWidget(parent), shelf_(std::move(shelf)) {
  setFont(ShelfFont(14, false));
  setFrameShape(QFrame::NoFrame);
  setSpacing(2);
  setStyleSheet(QStringLiteral("QListWidget { padding: 8px 12px; } QListWidget::item { padding: 3px 8px; }"));
  resetView();
}

// The old lines go first, so the list stays empty if the shelves cannot be read.
void LibraryList::resetView() {
  clear();
  Shelvane* library = shelf_->getLibrary();
  const DTOListPtr<BookshelfDTO> shelves = library->selectBookshelfList(0, 1000);
  if (!shelves) return;
  const SortOption& sort = shelf_->getRegistry()->getListSort();
  for (const auto& bookshelf : *shelves) {
    // Books follow the registry's list sort within their shelf, and shelves follow one another in
    // the order read. At most 1000 shelves and 100000 books of each are taken.
    const DTOListPtr<BookDTO> books = library->selectBookList(bookshelf->getId(), DownloadDAO::kAllBooks, true, sort,
                                                              sortDirectionTable()[0], 0, 100000);
    // A shelf whose books cannot be read is passed over and the others still show.
    if (!books) continue;
    for (const auto& book : *books) {
      QString line = QString::fromStdU16String(book->getTitle());
      if (!book->getAuthor().empty()) line += QStringLiteral("  ·  ") + QString::fromStdU16String(book->getAuthor());
      addItem(line);
    }
  }
}

}  // namespace lumeno::shelfapp
