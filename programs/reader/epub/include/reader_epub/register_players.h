// Hands the player factory its makers of EPUB and KPC players; the program
// calls it once at start-up, before the first book is asked for.
#pragma once

namespace Qorin {

void RegisterEpubFamilyPlayers();

}  // namespace Qorin
