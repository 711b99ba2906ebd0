// The book-type table and the player cache of book_types.h.
#include "reader/book_types.h"

#include <array>
#include <unordered_map>

#include "platform/text.h"

namespace Qorin {
namespace {

struct ExtensionRow {
  std::u16string_view extension;
  int32_t bookType;
};

constexpr std::array<ExtensionRow, 23> kExtensionTable = {{
    {u".txt", kBookText},  {u".xml", kBookText},  {u".qzx", kBookQzx},   {u".qzb", kBookQzb},
    {u".qzm", kBookQzb},   {u".qzz", kBookQzz},   {u".bpz", kBookQzz},   {u".qzp", kBookQzp},
    {u".bii", kBookBii},   {u".bbi", kBookBbi},   {u".pdi", kBookBbi},   {u".bpi", kBookBpi},
    {u".swf", kBookSwf},   {u".qzi", kBookQzi},   {u".bpub", kBookBpub}, {u".ppub", kBookPpub},
    {u".epp", kBookEpp},   {u".epub", kBookEpub}, {u".kpub", kBookKpub}, {u".bpdf", kBookBpdf},
    {u".ppdf", kBookPpdf}, {u".baud", kBookBaud}, {u".paud", kBookPaud},
}};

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
  size_t dot = path.rfind(u'.');
  if (dot == std::u16string_view::npos) return kBookUnknown;
  std::u16string_view extension = path.substr(dot);
  for (const ExtensionRow& row : kExtensionTable) {
    if (lumeno::equalsIgnoreCase(extension, row.extension)) return row.bookType;
  }
  return kBookUnknown;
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
