// An EPUB player set up as the reader's window sets it up (its services, the
// page's surface and size, the default reading font and line spacing) and
// its book laid out, for the tests and benches that read real books.
#pragma once

#include "platform/device_context.h"
#include "reader/reader_services.h"
#include "reader_epub/epub_player.h"
#include "reader_font.h"

namespace Qorin::fakes {

// False when the book could not be read or laid out.
inline bool LayOutBook(CEpubPlayer& player, const ReaderServices& services, lumeno::DeviceContext& dc,
                       SIZE page = SIZE{1024, 755}) {
  player.UseServices(services);
  player.SetDC(&dc);
  player.SetClientSize(page.cx, page.cy);
  player.SetBaseFont(ReaderFont(u"Nanum Myeongjo", 17));
  player.SetLineSpace(27);
  return player.PrepareBook() && player.ReadBook() && player.BuildBook() && player.Paginate() > 0;
}

}  // namespace Qorin::fakes
