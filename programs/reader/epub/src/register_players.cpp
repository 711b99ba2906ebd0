// The factory's makers of EPUB and KPC players; see register_players.h.
#include "reader_epub/register_players.h"

#include "reader/book_types.h"
#include "reader_epub/epub_player.h"
#include "reader_epub/kpc_player.h"

namespace Qorin {

void RegisterEpubFamilyPlayers(ReaderServices& services) {
  services.RegisterPlayerMaker(PlayerFamily::kEpub, &MakeEpubPlayer);
  services.RegisterPlayerMaker(PlayerFamily::kKpc, &MakeKpcPlayer);
}

}  // namespace Qorin
