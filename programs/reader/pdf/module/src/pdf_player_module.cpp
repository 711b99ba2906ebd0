// Loading the PDF player's library on demand; see pdf_player_module.h.
#include "reader_pdf_module/pdf_player_module.h"

#include <memory>

#include "reader/costra.h"

namespace Qorin {

PlayerMaker PdfPlayerMakerOf(lumeno::LoadedLibrary library) {
  const auto entry = library.entry<PdfPlayerEntry>(kPdfPlayerEntry);
  if (!entry) return nullptr;
  library.keepLoadedForProcessLife();
  return entry();
}

namespace {

std::unique_ptr<COstra> MakePdfPlayerOnDemand(std::u16string_view bookPath) {
  // Tried once: a library that is missing stays missing for this run.
  static const PlayerMaker loaded = PdfPlayerMakerOf(lumeno::programLibrary(kPdfPlayerLibrary));
  return loaded ? loaded(bookPath) : nullptr;
}

}  // namespace

void RegisterPdfPlayerOnDemand(ReaderServices& services) {
  services.RegisterPlayerMaker(PlayerFamily::kPdf, &MakePdfPlayerOnDemand);
}

}  // namespace Qorin
