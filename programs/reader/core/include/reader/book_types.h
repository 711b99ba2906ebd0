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
// function that makes it for its player family in the reader's services
// (reader_services.h) when the program starts, and tests register fakes.
// The cache belongs to the reading host and is used from the window thread
// only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "reader/costra.h"
#include "reader/reader_services.h"
#include "storebook/book_kinds.h"

namespace Qorin {

// The reader's book types and player families are the kind table's
// (storebook/book_kinds.h).
using BookType = lumeno::ReaderBookType;
using enum lumeno::ReaderBookType;

// The book-type code of a path's extension (from the last "." of the whole
// path, ASCII letters compared without case); 0 when none matches.
int32_t GetBookTypeFromPath(std::u16string_view path);

// Which player family shows a book type.
PlayerFamily GetPlayerFamily(int32_t bookType);

// The players made so far, each with the services it was made with.
class PlayerCache {
 public:
  explicit PlayerCache(const ReaderServices& services) : services_(services) {}
  PlayerCache(const PlayerCache&) = delete;
  PlayerCache& operator=(const PlayerCache&) = delete;

  // The cached player for exactly this path, or a new one of its family kept
  // from now on; null (nothing cached) when the type has no player or its
  // family has no maker.
  COstra* GetPlayerForBook(std::u16string_view bookPath);

  // Deletes every cached player.
  void FreePlayerCache() { players_.clear(); }

  const ReaderServices& Services() const { return services_; }

 private:
  const ReaderServices& services_;
  std::unordered_map<std::u16string, std::unique_ptr<COstra>> players_;
};

}  // namespace Qorin
