// Whether the shelf must fetch a library entry's book file.  The library
// counts a book as downloaded once its download was recorded, but the file
// may since have gone or been cut short (a full disk, a copy that failed, a
// person's own tidying), and the reader can only report it as damaged.  A
// download of such an entry replaces the file, so the shelf's plain road
// (double-click, a store link, the order list) mends the book.
#pragma once

#include "db/library_records.h"

namespace lumeno::shelfapp {

// The entry's file is a regular file with content, and one of the store's
// packages opens as an archive.  An image book's file may be the store's
// plain-text description of its pages, so it only has to be there.
bool hasReadableBookFile(const DownloadDTO& entry);

// Never downloaded, or downloaded but its file is not readable.
bool needsDownload(const DownloadDTO& entry);

}  // namespace lumeno::shelfapp
