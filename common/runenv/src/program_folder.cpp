// Program folders; see program_folder.h.
#include "runenv/program_folder.h"

#include <sys/stat.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "storebook/book_folders.h"

namespace lumeno {
namespace {

// Both GetBookFolder and IsInLibraryBookFolders read "bookFolder" under this key, so the folder
// that is used and the folder that is recognised stay the same.
constexpr char16_t kShelfSettingsKey[] = u"SOFTWARE\\Lumeno\\VantiroShelf";

// Windows creates a missing shell folder when asked for it; the XDG folders
// are made the same way, with their parents.
std::u16string shellFolder(const std::filesystem::path& folder) {
  if (folder.empty()) return {};
  std::error_code ignored;
  // A failure is dropped and the path is returned all the same, so a non-empty result does not
  // prove that the folder exists.
  std::filesystem::create_directories(folder, ignored);
  return fromNativePath(folder);
}

// One level only, errors ignored: the parent is expected to exist.
void createFolder(std::u16string_view folder) {
  if (folder.empty()) return;
  // An existing folder makes mkdir fail with EEXIST, which is harmless here; the umask narrows the
  // 0777.
  mkdir(toNativePath(folder).c_str(), 0777);
}

}  // namespace

SystemVersion systemVersion() {
  // The kernel's release stands for the Windows version.
  SystemVersion version;
  utsname names{};
  // A release of "6.8.0-45-generic" gives 6 and 8; a number that cannot be read keeps its 0.
  if (uname(&names) == 0) std::sscanf(names.release, "%d.%d", &version.major, &version.minor);
  return version;
}

ProgramFolder::ProgramFolder() {
  // Must come first: CreateFolders works from the paths set here.
  InitFolders();
  CreateFolders();
}

ProgramFolder::~ProgramFolder() = default;

void ProgramFolder::InitFolders() {
  const SystemVersion version = systemVersion();
  osMajorVersion = version.major;
  osMinorVersion = version.minor;

  const std::filesystem::path program = programFolder();
  lumenoFolder = fromNativePath(program);
  programFilesFolder = fromNativePath(program.parent_path());

  // The qualifier is needed, since the plain name would find the data member instead of the
  // function.
  const std::u16string dataHome = shellFolder(lumeno::appDataFolder());
  if (!dataHome.empty()) {
    appDataFolder = joinPath(dataHome, u"Lumeno");
    settingsFile = joinPath(appDataFolder, u"setinfo.ini");
  }

  myDocumentFolder = shellFolder(documentsFolder());
  const BookFolders books = bookFoldersUnder(myDocumentFolder);
  defaultBookFolder = books.defaultShelf;
  audioBookFolder = books.audioBooks;
  shelfBookFolder = books.library;
  windowsSystemFolder = u"/usr/lib";
}

void ProgramFolder::CreateFolders() const {
  createFolder(appDataFolder);
  // The root goes before the audio-book folder inside it, because createFolder makes one level
  // only.
  createFolder(bookFoldersUnder(myDocumentFolder).root);
  createFolder(audioBookFolder);
}

std::u16string ProgramFolder::GetBookFolder() const {
  std::u16string folder = QueryRegistryString(kShelfSettingsKey, u"bookFolder");
  return folder.empty() ? shelfBookFolder : folder;
}

namespace {

std::filesystem::path canonicalOrEmpty(const std::filesystem::path& path) {
  std::error_code error;
  // Accepts a path whose last parts do not exist yet: the existing front is resolved, the rest
  // only normalised.
  std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  if (!canonical.has_filename()) canonical = canonical.parent_path();  // a trailing separator
  // A bare "/" counts as empty too; as a book folder it would otherwise match every absolute path.
  return error || !canonical.has_relative_path() ? std::filesystem::path() : canonical;
}

}  // namespace

bool IsInLibraryBookFolders(std::u16string_view path) {
  const std::filesystem::path file = canonicalOrEmpty(toNativePath(path));
  if (file.empty()) return false;
  const std::u16string roots[] = {bookFolders().root,
                                  ProgramFolder::QueryRegistryString(kShelfSettingsKey, u"bookFolder")};
  for (const std::u16string& root : roots) {
    if (root.empty()) continue;
    const std::filesystem::path folder = canonicalOrEmpty(toNativePath(root));
    if (folder.empty()) continue;
    // Compares whole path elements, not characters: "/home/u/Books" contains "/home/u/Books/a.qzb"
    // but not "/home/u/Books2/a.qzb". The file must have an element left over, so the folder
    // itself does not count.
    const auto [folderEnd, fileAt] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    if (folderEnd == folder.end() && fileAt != file.end()) return true;
  }
  return false;
}

std::u16string ProgramFolder::QueryRegistryString(std::u16string_view keyPath, std::u16string_view valueName) {
  std::optional<RegistryValue> value = readRegistryValue(RegistryRoot::CurrentUser, keyPath, valueName);
  if (!value || value->type != RegistryType::String) return {};
  return value->text;
}

}  // namespace lumeno
