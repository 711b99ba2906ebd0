// The own-format player's maker of image-book models; see image_book_factory.h.
#include "imagebook/image_book_factory.h"

#include "imagebook/qzx_image_book.h"

namespace Qorin {

QzxBookOpener::ImageBookFactory QzxImageBookFactory(QzxBookOpener& opener) {
  return [&opener]() -> std::unique_ptr<QzxImageBookModel> { return std::make_unique<QzxImageBook>(opener.book()); };
}

}  // namespace Qorin
