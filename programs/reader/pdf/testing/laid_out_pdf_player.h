// A PDF player set up as the reading host sets it up (its services, the
// page's surface and size) and its open steps run, for the tests and
// benches that read real PDF books with other parts of the reader.
#pragma once

#include "platform/device_context.h"
#include "reader/reader_services.h"
#include "reader_pdf/pdf_player.h"

namespace Qorin::pdftest {

// False when the book could not be opened or has no page.
inline bool OpenPdfBook(CPdfPlayer& player, const ReaderServices& services, lumeno::DeviceContext& dc,
                        SIZE page = SIZE{1024, 755}) {
  player.UseServices(services);
  player.SetDC(&dc);
  player.SetClientSize(page.cx, page.cy);
  return player.IsReady() && player.PrepareBook() && player.ReadBook() && player.BuildBook() && player.Paginate() > 0;
}

}  // namespace Qorin::pdftest
