// The KPC player's engine wrapper; see kpc_reader_wrap.h.
#include "reader_epub/kpc_reader_wrap.h"

namespace Qorin {

// Separates construction from opening: the constructor keeps the path, ReadContent opens the
// archive and returns the result, and Open lays it out.
CKpcReaderWrap::CKpcReaderWrap(std::filesystem::path bookPath, const EpubReaderApi& api)
    : CEpubEngineWrap(api), bookPath_(std::move(bookPath)) {}

bool CKpcReaderWrap::ReadContent() { return OpenArchive(bookPath_); }

int32_t CKpcReaderWrap::Open(const LayoutRequest& layout, const LoadProgressRelay& progress) {
  return OpenEngine(layout, progress);
}

// Narrows the base class's answer to the listed types: 4 stays 4, while 6 becomes 0.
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
