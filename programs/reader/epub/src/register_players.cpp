// The factory's makers of EPUB and KPC players; see register_players.h.
#include "reader_epub/register_players.h"

#include "reader/book_types.h"
#include "reader_epub/epub_player.h"
#include "reader_epub/kpc_player.h"

namespace Qorin {

void RegisterEpubFamilyPlayers() {
  RegisterPlayerMaker(PlayerFamily::kEpub, &MakeEpubPlayer);
  RegisterPlayerMaker(PlayerFamily::kKpc, &MakeKpcPlayer);
}

}  // namespace Qorin
