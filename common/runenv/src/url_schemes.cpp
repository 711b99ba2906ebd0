// URL-scheme registration: the desktop entry of the link handler, written
// only when missing or different and only where no system-wide entry (an
// installed package's) already serves the schemes, and the default handler
// for both schemes, set only where the user has chosen none.
#include "runenv/url_schemes.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "runenv/app_run_env.h"

namespace lumeno {
namespace {

constexpr const char* kSchemeMimeTypes[] = {"x-scheme-handler/vantiroshelf", "x-scheme-handler/vantiroshelfs"};

// A path made only of these (and non-ASCII text) needs no quoting; xdg-open
// run outside a desktop environment reads the program as the Exec line's
// first word without unquoting it, so a path is quoted only when it must be.
bool isPlainExecByte(unsigned char c) {
  return c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("/._+,@:=-").find(char(c)) != std::string_view::npos;
}

// An Exec argument, bare when every byte is plain, else in double quotes.
// Inside the quotes '"', '`', '$' and '\' take a backslash, and the key's
// string escaping then doubles every backslash; '%' is doubled so it is no
// field code.
std::optional<std::string> quotedExecArgument(std::string_view argument) {
  if (std::all_of(argument.begin(), argument.end(), [](char c) { return isPlainExecByte(static_cast<unsigned char>(c)); })) {
    return std::string(argument);
  }
  std::string out = "\"";
  for (char c : argument) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
    if (c == '"' || c == '`' || c == '$') out += "\\\\";
    if (c == '\\') out += "\\\\\\";
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

std::string readWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Temporary file beside the target, then rename, so a reader never sees half an entry.
bool writeFileAtomically(const std::filesystem::path& path, const std::string& content) {
  const std::filesystem::path temporary = path.string() + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << content;
    out.flush();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) std::filesystem::remove(temporary, error);
  return !error;
}

// The folders the desktop reads system-wide entries from ($XDG_DATA_DIRS,
// by default /usr/local/share and /usr/share).
bool systemEntryExists(std::string_view entryName) {
  const char* set = std::getenv("XDG_DATA_DIRS");
  const std::string folders = set && *set ? set : "/usr/local/share/:/usr/share/";
  size_t start = 0;
  while (start <= folders.size()) {
    const size_t end = std::min(folders.find(':', start), folders.size());
    const std::string folder = folders.substr(start, end - start);
    std::error_code error;
    if (!folder.empty() && std::filesystem::exists(std::filesystem::path(folder) / "applications" / entryName, error))
      return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::optional<std::string> linkHandlerDesktopEntryText(std::u16string_view programFolder) {
  const std::optional<std::string> program =
      quotedExecArgument(utf16ToUtf8(joinPath(programFolder, u"VantiroShelfProtocolHandler")));
  if (!program) return std::nullopt;
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Vantiro Shelf link handler\n"
         "Exec=" +
         *program +
         " %u\n"
         "NoDisplay=true\n"
         "Terminal=false\n"
         "MimeType=x-scheme-handler/vantiroshelf;x-scheme-handler/vantiroshelfs;\n";
}

bool AppRunEnv::RegisterUrlProtocols(MimeDefaults& defaults) const {
  // The installed package's own entry serves the schemes as it is; a
  // user-level copy would only shadow it and outlive the package.
  if (systemEntryExists(kLinkHandlerDesktopEntry)) return true;
  // An entry must start a program that exists.
  const std::u16string handler = joinPath(folders.GetLumenoFolder(), u"VantiroShelfProtocolHandler");
  std::error_code missing;
  if (!std::filesystem::is_regular_file(toNativePath(handler), missing)) return false;
  const std::optional<std::string> entry = linkHandlerDesktopEntryText(folders.GetLumenoFolder());
  if (!entry) return false;
  const std::filesystem::path applications = appDataFolder() / "applications";
  std::error_code error;
  std::filesystem::create_directories(applications, error);
  if (error) return false;
  const std::filesystem::path path = applications / kLinkHandlerDesktopEntry;
  if (readWholeFile(path) != *entry && !writeFileAtomically(path, *entry)) return false;

  const std::string entryName(kLinkHandlerDesktopEntry);
  for (const char* mimeType : kSchemeMimeTypes) {
    const std::optional<std::string> current = defaults.queryDefault(mimeType);
    if (current && current->empty()) defaults.setDefault(entryName, mimeType);
  }
  return true;
}

bool AppRunEnv::RegisterUrlProtocols() const {
  XdgMime xdgMime;
  return RegisterUrlProtocols(xdgMime);
}

}  // namespace lumeno
