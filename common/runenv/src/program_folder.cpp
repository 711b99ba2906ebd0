// Program folders; see program_folder.h.
#include "runenv/program_folder.h"

#include <sys/stat.h>
#include <sys/utsname.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "storebook/book_folders.h"

namespace lumeno {
namespace {

constexpr char16_t kShelfSettingsKey[] = u"SOFTWARE\\Lumeno\\VantiroShelf";

// Windows creates a missing shell folder when asked for it; the XDG folders
// are made the same way, with their parents.
std::u16string shellFolder(const std::filesystem::path& folder) {
  if (folder.empty()) return {};
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return fromNativePath(folder);
}

// One level only, errors ignored: the parent is expected to exist.
void createFolder(std::u16string_view folder) {
  if (folder.empty()) return;
  mkdir(toNativePath(folder).c_str(), 0777);
}

}  // namespace

SystemVersion systemVersion() {
  // The kernel's release stands for the Windows version.
  SystemVersion version;
  utsname names{};
  if (uname(&names) == 0) std::sscanf(names.release, "%d.%d", &version.major, &version.minor);
  return version;
}

ProgramFolder::ProgramFolder() {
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
  createFolder(bookFoldersUnder(myDocumentFolder).root);
  createFolder(audioBookFolder);
}

std::u16string ProgramFolder::GetBookFolder() const {
  std::u16string folder = QueryRegistryString(kShelfSettingsKey, u"bookFolder");
  return folder.empty() ? shelfBookFolder : folder;
}

std::u16string ProgramFolder::QueryRegistryString(std::u16string_view keyPath, std::u16string_view valueName) {
  std::optional<RegistryValue> value = readRegistryValue(RegistryRoot::CurrentUser, keyPath, valueName);
  if (!value || value->type != RegistryType::String) return {};
  return value->text;
}

}  // namespace lumeno
