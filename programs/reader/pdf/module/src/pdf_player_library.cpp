// The entry point of libLumenoPdf.so, the library the reader loads when a
// PDF book is first opened (reader_pdf_module/pdf_player_module.h).
#include <type_traits>

#include "platform/export.h"
#include "reader_pdf/pdf_player.h"
#include "reader_pdf_module/pdf_player_module.h"

LUMENO_API Qorin::PlayerMaker LumenoPdf_playerMaker() { return &Qorin::MakePdfPlayer; }

// Checked where the entry point is defined: the reader calls it through this type.
static_assert(std::is_same_v<decltype(&LumenoPdf_playerMaker), Qorin::PdfPlayerEntry>);
