// The EPUB player's engine wrapper; see epub_reader_wrap.h.
#include "reader_epub/epub_reader_wrap.h"

#include "bookpackage/book_package.h"

namespace Qorin {

// Reads the adult mark from the package metadata, closes the package, then has the base class open
// the same file as an archive.
CEpubReaderWrap::CEpubReaderWrap(const std::filesystem::path& bookFile, const EpubReaderApi& api)
    : CEpubEngineWrap(api) {
  const std::u16string path = bookFile.u16string();
  if (BookPackage* package = BookPackage_open(path.c_str())) {
    char16_t* adult = BookPackage_getMeta(package, u"adult");
    // Only an exact "Y" counts; null or "y" leaves the flag false.
    adult_ = adult && std::u16string_view(adult) == u"Y";
    BookPackage_freeText(&adult);
    BookPackage_close(&package);
  }
  OpenArchive(bookFile);
}

}  // namespace Qorin
