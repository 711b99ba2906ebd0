// MinimalEpubPlayer: a small EPUB player (book types 18 to 21) that opens
// the book through the EPUB file host, lays it out for the host's page
// size and shows it one page at a time.  It has no reading notes, store
// operations or dialogs; the full EPUB player replaces it.
#pragma once

#include <memory>
#include <string_view>

#include "reader/costra.h"

namespace Qorin {

// Makes the player for a path (the factory's maker for EPUB books).
std::unique_ptr<COstra> MakeMinimalEpubPlayer(std::u16string_view bookPath);

}  // namespace Qorin
