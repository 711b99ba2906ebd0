// The image books' page images: one file per page under the image
// folder's "H" folder, which the reader's page downloader fetches (it needs
// the Content-Length of every page).
//
// Fixture fields: "image_books" (book_num, split_num, pages); the pages are
// files under ibook/<book_num>/H/, made by the fixture build, with the
// book's description beside them (ibook/<book_num>/<book_num><split_num>.bbi),
// whose address is the book's image address.
#include "store_queries.h"

namespace lumeno::storesim {

void addImageBookRoutes(RouteTable& table) {
  table.add(
      {"imagebook.page", "GET", "/ibook/(.+)", ErrorForm::None, [](const RouteRequest& request, StoreState& state) {
         const auto file = state.fixtureFile("ibook", request.match(1));
         return file ? fileReply(*file) : notFoundReply();
       }});
}

}  // namespace lumeno::storesim
