// The container document of a sample EPUB: where its package document is.
#pragma once

#include <string>

namespace lumeno::samples {

inline std::string containerXml(const std::string& packagePath) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
         "  <rootfiles>\n"
         "    <rootfile full-path=\"" +
         packagePath +
         "\" media-type=\"application/oebps-package+xml\"/>\n"
         "  </rootfiles>\n"
         "</container>\n";
}

}  // namespace lumeno::samples
