// The KPC player's engine wrapper; see kpc_reader_wrap.h.
#include "reader_epub/kpc_reader_wrap.h"

namespace Qorin {

CKpcReaderWrap::CKpcReaderWrap(std::filesystem::path bookPath, const EpubReaderApi& api)
    : CEpubEngineWrap(api), bookPath_(std::move(bookPath)) {}

bool CKpcReaderWrap::ReadContent() {
  content_ = lumeno::EpubEntryStore::readArchive(bookPath_);
  return content_.has_value();
}

int32_t CKpcReaderWrap::Open(const LayoutRequest& layout, const LoadProgressRelay& progress) {
  if (content_) {
    // The archive's bytes go once unzipped: the entries hold the book.
    TakeArchive(std::move(*content_));
    content_.reset();
  }
  return OpenEngine(layout, progress);
}

EpubObjectType CKpcReaderWrap::GetObjectType(int32_t page, POINT point) {
  switch (EpubObjectType type = CEpubEngineWrap::GetObjectType(page, point)) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 9:
    case 17:
    case 33:
      return type;
    default:
      return 0;
  }
}

}  // namespace Qorin
