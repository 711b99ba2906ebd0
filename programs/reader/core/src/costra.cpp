// The common part of every player: the book path split into folder, name
// and extension, the shared extension helper, and the services the player
// was given.
#include "reader/costra.h"

#include <filesystem>

#include "platform/paths.h"
#include "reader/book_types.h"
#include "reader/reader_services.h"

namespace Qorin {
namespace {

// The split limits of the path parts, in characters with the terminator;
// a path whose parts do not fit leaves all three parts empty.
constexpr size_t kFolderLimit = 260;
constexpr size_t kNameLimit = 256;
constexpr size_t kExtensionLimit = 256;

}  // namespace

std::u16string GetPathExtension(std::u16string_view path) {
  std::u16string_view name = lumeno::lastPathSegment(path);
  size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos) return {};
  return std::u16string(name.substr(dot));
}

COstra::COstra(std::u16string bookPath) : bookPath_(std::move(bookPath)) {
  // The folder and name of the file as it lies on disk, decided once for
  // the book, so that its companions are looked for beside that very file.
  const std::filesystem::path book = lumeno::diskPath(bookPath_);
  const std::u16string segment = lumeno::fromNativePath(book.filename());
  std::u16string folder = lumeno::fromNativePath(book.parent_path());
  if (!folder.empty() && folder.back() != u'/') folder.push_back(u'/');
  std::u16string extension = GetPathExtension(segment);
  std::u16string_view name = std::u16string_view(segment).substr(0, segment.size() - extension.size());
  if (folder.size() >= kFolderLimit || name.size() >= kNameLimit || extension.size() >= kExtensionLimit) return;
  bookFolder_ = folder;
  bookName_ = name;
  bookExtension_ = std::move(extension);
}

const ReaderServices& COstra::Services() const {
  static const ReaderServices none;
  return services_ ? *services_ : none;
}

void COstra::AttachStoreContext(std::u16string_view memberNumber) {
  storeContext_ = Services().MakeStoreContext(BookPath(), memberNumber);
}

Destination COstra::DestinationOfCode(int32_t code, int32_t position, std::u16string_view anchor) const {
  const bool ownFormat = GetPlayerFamily(GetBookTypeFromPath(BookPath())) == PlayerFamily::kQzx;
  return DestinationOf(code, position, anchor, ownFormat ? CodeReading::kOwnFormat : CodeReading::kOther);
}

}  // namespace Qorin
