// The reader's book types and its player factory.  The reader decides how
// to show a book from the extension of its file name alone:
// GetBookTypeFromPath turns a path into the reader's own book-type code (a
// numbering of its own, unrelated to the run environment's file types), and
// GetPlayerForBook turns a path into the player for that code.  The factory
// keeps every player it made, keyed by the exact path, until
// FreePlayerCache, so asking again for a path always answers the same
// object, also after its book was closed.
//
// The players live in their own modules above this one; each registers the
// function that makes it for its player family (RegisterPlayerMaker) when
// the program starts, and tests register fakes.  The factory, the cache and
// the registry are used from the window thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "reader/costra.h"

namespace Qorin {

// By extension as the kind table (storebook/book_kinds.h) gives them.
enum BookType : int32_t {
  kBookUnknown = 0,
  kBookText = 1,  // ".txt", ".xml"
  kBookQzx = 3,
  kBookQzb = 4,  // ".qzb", ".qzm"
  kBookQzz = 5,  // ".qzz", ".bpz"
  kBookQzp = 6,
  kBookBii = 7,
  kBookBbi = 8,  // ".bbi", ".pdi"
  kBookBpi = 9,
  kBookSwf = 10,
  kBookQzi = 14,
  kBookBpub = 18,
  kBookPpub = 19,
  kBookEpp = 20,
  kBookEpub = 21,
  kBookKpub = 22,
  kBookBpdf = 24,
  kBookPpdf = 25,
  kBookBaud = 27,
  kBookPaud = 28,
};

// The player families the factory makes.
enum class PlayerFamily { kNone, kQzx, kEpub, kKpc, kPdf, kAudio };

// The book-type code of a path's extension (from the last "." of the whole
// path, ASCII letters compared without case); 0 when none matches.
int32_t GetBookTypeFromPath(std::u16string_view path);

// Which player family shows a book type; kNone for 0, 10 (".swf") and the
// codes never produced.
PlayerFamily GetPlayerFamily(int32_t bookType);

using PlayerMaker = std::unique_ptr<COstra> (*)(std::u16string_view bookPath);

// Sets (or, with null, removes) the maker of a family's players.
void RegisterPlayerMaker(PlayerFamily family, PlayerMaker maker);

// The cached player for exactly this path, or a new one of its family kept
// from now on; null (nothing cached) when the type has no player or its
// family has no maker.
COstra* GetPlayerForBook(std::u16string_view bookPath);

// Deletes every cached player and the cache.  Called once, after the main
// window has ended.
void FreePlayerCache();

}  // namespace Qorin
