// The book model's view of a book package over the shared package reader.
#include "xmlbook/qzx_package.h"

namespace Qorin {

std::unique_ptr<QzxPackage> OpenQzxBookPackage(const std::u16string&) { return nullptr; }

}  // namespace Qorin
