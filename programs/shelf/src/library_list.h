// A plain list of the library's books, every bookshelf's books by title:
// what the main window's library area shows until the library view with
// its shelves, lists and thumbnails takes its place.
#pragma once

#include <QListWidget>

#include "db/ref_count.h"
#include "shelf/vantiro_shelf.h"

namespace lumeno::shelfapp {

class LibraryList : public QListWidget {
  Q_OBJECT
 public:
  LibraryList(QWidget* parent, FW::RefPtr<shelf::VantiroShelf> shelf);
  // Reads the library again.
  void resetView();

 private:
  FW::RefPtr<shelf::VantiroShelf> shelf_;
};

}  // namespace lumeno::shelfapp
