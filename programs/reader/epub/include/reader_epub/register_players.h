// Puts the makers of EPUB and KPC players in the reader's services; the
// program calls it once at start-up, before the first book is asked for.
#pragma once

#include "reader/reader_services.h"

namespace Qorin {

void RegisterEpubFamilyPlayers(ReaderServices& services);

}  // namespace Qorin
