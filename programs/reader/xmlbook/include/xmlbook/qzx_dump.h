// A readable text form of a book model for the qzx-dump tool and golden
// tests: type and kind, metadata, styles, objects, anchors, page anchors,
// links, the contents range and, after pagination, the pages with their
// paper-page ranges.
#pragma once

#include <string>

#include "xmlbook/qzx_book.h"

namespace Qorin {

std::string DumpQzxBook(const QzxBook& book);

}  // namespace Qorin
