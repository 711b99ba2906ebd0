// The shared book folders; see book_folders.h.
#include "storebook/book_folders.h"

#include "platform/known_folders.h"
#include "platform/paths.h"

namespace lumeno {

BookFolders bookFoldersUnder(std::u16string_view documents) {
  if (documents.empty()) return {};
  const std::u16string root = joinPath(documents, u"Book");
  // The values fill BookFolders in the order its fields are declared. All four are strings, so a
  // swapped pair would still compile and send books to the wrong folder.
  return {root, joinPath(root, u"기본책꽂이"), joinPath(root, u"오디오북"), joinPath(root, u"Vantiro내서재")};
}

BookFolders bookFolders() { return bookFoldersUnder(fromNativePath(documentsFolder())); }

}  // namespace lumeno
