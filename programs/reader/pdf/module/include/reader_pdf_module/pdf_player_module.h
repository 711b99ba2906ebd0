// The PDF player lives in a library of its own (libLumenoPdf.so in the
// program folder) because MuPDF and the libraries it pulls in cost every
// start of the reader their loading and relocation: the reader loads it when
// a PDF book is first opened, so a start with any other book never loads
// MuPDF.
#pragma once

#include "platform/loaded_library.h"
#include "reader/reader_services.h"

namespace Qorin {

inline constexpr char16_t kPdfPlayerLibrary[] = u"libLumenoPdf.so";
inline constexpr char kPdfPlayerEntry[] = "LumenoPdf_playerMaker";

// The library's entry point: its maker of PDF players.
using PdfPlayerEntry = PlayerMaker (*)();

// The maker of PDF players in that library, which then stays loaded for the
// process's life (its players may live until the program ends); null when
// the library is missing, is no library or has no such entry.
PlayerMaker PdfPlayerMakerOf(lumeno::LoadedLibrary library);

// Registers for PDF books a maker that loads the library of the program
// folder when it first makes a player.  Without the library it makes none,
// so a PDF book fails to open as any book no player reads.
void RegisterPdfPlayerOnDemand(ReaderServices& services);

}  // namespace Qorin
