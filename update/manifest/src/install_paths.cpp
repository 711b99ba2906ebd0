// Placeholder expansion and destination confinement; see install_paths.h.
#include "update/install_paths.h"

#include <array>

#include "platform/known_folders.h"
#include "platform/paths.h"

namespace lumeno::update {

namespace {

// `from` must not be empty, since an empty text is found at every position and the loop would not
// end.
void replaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  size_t at = 0;
  while ((at = text.find(from, at)) != std::u16string::npos) {
    text.replace(at, from.size(), to);
    // Continuing after the inserted text keeps a value that contains its own placeholder from
    // being expanded forever.
    at += to.size();
  }
}

// Compares whole path components, not characters: "/opt/app2/x" is not within "/opt/app", because
// "app2" differs from "app". A folder equals itself here, and an empty folder would contain every
// path; confineToProgramFolder() rules out both.
bool isWithin(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty() && std::next(f) == folder.end()) break;  // trailing separator
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

}  // namespace

FolderPlaceholders FolderPlaceholders::current() {
  std::filesystem::path program = lumeno::programFolder();
  // The values follow the order in which the struct declares its fields. The program files folder
  // is simply the parent of the program folder.
  return {fromNativePath(program), fromNativePath(program.parent_path()), fromNativePath(documentsFolder()),
          fromNativePath(appDataFolder()), u"/usr/lib"};
}

std::u16string FolderPlaceholders::expand(std::u16string_view text) const {
  std::u16string result(text);
  const std::array<std::pair<std::u16string_view, const std::u16string*>, 5> order{{
      {u"$CSIDL_PROGRAM_FILES\\lumeno\\lumeno", &programFolder},
      {u"$CSIDL_PROGRAM_FILES", &programFiles},
      {u"$CSIDL_MYDOCUMENTS", &documents},
      {u"$CSIDL_APPDATA", &appData},
      {u"$CSIDL_SYSTEMX86", &systemFolder},
  }};
  // Each pass works on the result of the one before, so the array order matters. With the short
  // placeholder first, "$CSIDL_PROGRAM_FILES\lumeno\lumeno" would become the parent folder
  // followed by "\lumeno\lumeno".
  for (const auto& [placeholder, value] : order) replaceAll(result, placeholder, *value);
  return result;
}

std::optional<std::filesystem::path> confineToProgramFolder(std::u16string_view destPath,
                                                            const std::filesystem::path& programFolder) {
  std::filesystem::path native = toNativePath(destPath);
  if (!native.is_absolute() || programFolder.empty()) return std::nullopt;
  std::error_code error;
  // Both sides are resolved the same way, so a program folder that is itself reached through a
  // link still matches its own files.
  std::filesystem::path folder = std::filesystem::weakly_canonical(programFolder, error);
  if (error) return std::nullopt;
  // The destination need not exist yet: the existing part is resolved and the rest appended.
  // Callers get this resolved path back, not the text they passed.
  std::filesystem::path resolved = std::filesystem::weakly_canonical(native.lexically_normal(), error);
  if (error) return std::nullopt;
  // A link still left is one whose target does not exist yet: where a write
  // through it would land cannot be told, so it is not followed.
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(resolved, error))) return std::nullopt;
  // The program folder itself is refused too, as a file cannot take its place.
  if (resolved == folder || !isWithin(resolved, folder)) return std::nullopt;
  return resolved;
}

}  // namespace lumeno::update
