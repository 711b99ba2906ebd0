// The own-format player's maker of image-book models; see image_book_factory.h.
#include "imagebook/image_book_factory.h"

#include "imagebook/qzx_image_book.h"
#include "runenv/store_host_settings.h"

namespace Qorin {

// Returns a maker that asks the opener for its book model at each call, not now, so the opener
// must outlive the maker. Callback and store host are set before the image book is handed out.
QzxBookOpener::ImageBookFactory QzxImageBookFactory(QzxBookOpener& opener, std::u16string readInfoPath,
                                                    QzxImageBook::PageCallback onPage) {
  return [&opener, readInfoPath = std::move(readInfoPath),
          onPage = std::move(onPage)]() -> std::unique_ptr<QzxImageBookModel> {
    auto book = std::make_unique<QzxImageBook>(opener.book(), readInfoPath);
    book->SetPageCallback(onPage);
    book->SetStoreHost(lumeno::storeXmlHost());
    return book;
  };
}

}  // namespace Qorin
