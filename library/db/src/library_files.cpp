// The library folder under the application-data folder and its file paths.
#include "db/library_files.h"

#include <system_error>

#include "platform/known_folders.h"
#include "platform/paths.h"

namespace library_files {

std::filesystem::path libraryFolder() { return lumeno::appDataFolder() / "Vantiro" / "VantiroShelf"; }

bool makeLibraryFolder() {
  std::error_code error;
  std::filesystem::create_directories(libraryFolder(), error);
  return std::filesystem::is_directory(libraryFolder(), error);
}

std::u16string libraryFile(std::u16string_view fileName) {
  return lumeno::joinPath(lumeno::fromNativePath(libraryFolder()), fileName);
}

}  // namespace library_files
