// The folders an update writes to: the placeholders a manifest may put in a
// destination, and the rule that every destination, once expanded, lies
// inside the program folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lumeno::update {

struct FolderPlaceholders {
  std::u16string programFolder;  // "$CSIDL_PROGRAM_FILES\lumeno\lumeno"
  std::u16string programFiles;   // "$CSIDL_PROGRAM_FILES"
  std::u16string documents;      // "$CSIDL_MYDOCUMENTS"
  std::u16string appData;        // "$CSIDL_APPDATA"
  std::u16string systemFolder;   // "$CSIDL_SYSTEMX86"

  // The running program's folders.
  static FolderPlaceholders current();
  // Every occurrence of each placeholder replaced, the long program-folder
  // one first so that the short one cannot consume its beginning.
  std::u16string expand(std::u16string_view text) const;
};

// The destination as a native path when it resolves (symbolic links
// followed, "." and ".." applied) inside `programFolder`; nothing for a
// relative path or one that leads anywhere else.
std::optional<std::filesystem::path> confineToProgramFolder(std::u16string_view destPath,
                                                            const std::filesystem::path& programFolder);

}  // namespace lumeno::update
