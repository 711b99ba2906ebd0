// Book types (from the one kind table) and the player cache of book_types.h.
#include "reader/book_types.h"

#include "storebook/book_kinds.h"

namespace Qorin {

// Maps a book path to its type, its type to a player family, and the family to a player that
// PlayerCache makes once per path and keeps.
int32_t GetBookTypeFromPath(std::u16string_view path) {
  const lumeno::BookKind* kind = lumeno::bookKindOfPath(path);
  return kind ? kind->readerBookType : kBookUnknown;
}

PlayerFamily GetPlayerFamily(int32_t bookType) { return lumeno::PlayerFamilyOf(bookType); }

COstra* PlayerCache::GetPlayerForBook(std::u16string_view bookPath) {
  std::u16string key(bookPath);
  if (auto found = players_.find(key); found != players_.end()) return found->second.get();
  PlayerFamily family = GetPlayerFamily(GetBookTypeFromPath(bookPath));
  PlayerMaker maker = family == PlayerFamily::kNone ? nullptr : services_.PlayerMakerFor(family);
  // Failures are not cached, so a later call for the same path tries again.
  if (!maker) return nullptr;
  std::unique_ptr<COstra> player = maker(bookPath);
  if (!player) return nullptr;
  player->UseServices(services_);
  // Taken before the move; the cache owns the player and callers only borrow it.
  COstra* made = player.get();
  players_.emplace(std::move(key), std::move(player));
  return made;
}

}  // namespace Qorin
