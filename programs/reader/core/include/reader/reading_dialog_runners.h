// How players show their contents and search dialogs.  The players have no
// windows of their own: the program puts in the reader's services the
// functions that run each dialog modally over the main window.  The EPUB
// family hands over its engine wrapper, the own-format player its book
// model.  Without an installed function a player's command does nothing.
// Window thread only.
#pragma once

#include <functional>
#include <string_view>

#include "reader/costra_nav.h"

namespace Qorin {

class IEpubReader;  // the EPUB family's engine wrapper
class QzxBook;      // the own-format book model

struct ReadingDialogRunners {
  // The table of contents of an EPUB or KPC book.
  std::function<void(COstraNav& engine)> contents;
  // The text search of an EPUB or KPC book, starting with `word`.
  std::function<void(IEpubReader& engine, std::u16string_view word)> search;
  // The table of contents of an own-format book.
  std::function<void(QzxBook& book)> qzxContents;
  // The text search of an own-format book.
  std::function<void(QzxBook& book)> qzxSearch;
};

}  // namespace Qorin
