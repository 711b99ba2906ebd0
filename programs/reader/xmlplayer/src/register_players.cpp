// The factory's maker of own-format players; see qzx_player.h.
#include "reader/book_types.h"
#include "reader_xml/qzx_player.h"

namespace Qorin {

std::unique_ptr<COstra> MakeQzxPlayer(std::u16string_view bookPath) {
  return std::make_unique<CQzxPlayer>(std::u16string(bookPath));
}

void RegisterQzxPlayers(ReaderServices& services) { services.RegisterPlayerMaker(PlayerFamily::kQzx, &MakeQzxPlayer); }

}  // namespace Qorin
