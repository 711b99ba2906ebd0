// Book types (from the one kind table) and the player cache of book_types.h.
#include "reader/book_types.h"

#include <array>
#include <unordered_map>

#include "storebook/book_kinds.h"

namespace Qorin {
namespace {

std::array<PlayerMaker, 6>& makers() {
  static std::array<PlayerMaker, 6> table{};
  return table;
}

using PlayerCache = std::unordered_map<std::u16string, std::unique_ptr<COstra>>;
std::unique_ptr<PlayerCache>& cache() {
  static std::unique_ptr<PlayerCache> players;
  return players;
}

}  // namespace

int32_t GetBookTypeFromPath(std::u16string_view path) {
  const lumeno::BookKind* kind = lumeno::bookKindOfPath(path);
  return kind ? kind->readerBookType : kBookUnknown;
}

PlayerFamily GetPlayerFamily(int32_t bookType) {
  switch (bookType) {
    case kBookText: case kBookQzx: case kBookQzb: case kBookQzz: case kBookQzp:
    case kBookBii: case kBookBbi: case kBookBpi: case kBookQzi:
      return PlayerFamily::kQzx;
    case kBookBpub: case kBookPpub: case kBookEpp: case kBookEpub:
      return PlayerFamily::kEpub;
    case kBookKpub:
      return PlayerFamily::kKpc;
    case kBookBpdf: case kBookPpdf:
      return PlayerFamily::kPdf;
    case kBookBaud: case kBookPaud:
      return PlayerFamily::kAudio;
    default:
      return PlayerFamily::kNone;
  }
}

void RegisterPlayerMaker(PlayerFamily family, PlayerMaker maker) { makers()[size_t(family)] = maker; }

COstra* GetPlayerForBook(std::u16string_view bookPath) {
  if (!cache()) cache() = std::make_unique<PlayerCache>();
  std::u16string key(bookPath);
  if (auto found = cache()->find(key); found != cache()->end()) return found->second.get();
  PlayerFamily family = GetPlayerFamily(GetBookTypeFromPath(bookPath));
  PlayerMaker maker = family == PlayerFamily::kNone ? nullptr : makers()[size_t(family)];
  if (!maker) return nullptr;
  std::unique_ptr<COstra> player = maker(bookPath);
  if (!player) return nullptr;
  COstra* made = player.get();
  cache()->emplace(std::move(key), std::move(player));
  return made;
}

void FreePlayerCache() { cache().reset(); }

}  // namespace Qorin
