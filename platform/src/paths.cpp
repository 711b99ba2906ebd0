// Path text helpers; see paths.h.
#include "platform/paths.h"

#include <system_error>

#include "platform/text.h"

namespace lumeno {

// Splits and joins UTF-16 path text and converts it to and from the file system's UTF-8 paths. The
// functions that return a view point into the caller's text, which must outlive the result. Of the
// two conversions to a native path, wholePath keeps a backslash as part of a name while
// toNativePath turns it into a slash; diskPath picks between them by asking the disk.
std::u16string joinPath(std::u16string_view a, std::u16string_view b) {
  if (a.empty()) return std::u16string(b);
  if (b.empty()) return std::u16string(a);
  std::u16string out(a);
  while (!b.empty() && isPathSeparator(b.front())) b.remove_prefix(1);
  if (!isPathSeparator(out.back())) out.push_back(u'/');
  out.append(b);
  return out;
}

std::u16string_view lastPathSegment(std::u16string_view path) {
  for (size_t i = path.size(); i > 0; --i)
    if (isPathSeparator(path[i - 1])) return path.substr(i);
  return path;
}

std::u16string_view parentPath(std::u16string_view path) {
  for (size_t i = path.size(); i > 0; --i)
    if (isPathSeparator(path[i - 1])) return path.substr(0, i - 1);
  return {};
}

std::u16string_view pathExtension(std::u16string_view path) {
  // Searching only the last segment keeps a folder's dot out: "v1.2/readme" has no extension.
  // "notes." gives an empty one too.
  std::u16string_view name = lastPathSegment(path);
  size_t dot = name.rfind(u'.');
  return dot == std::u16string_view::npos ? std::u16string_view() : name.substr(dot + 1);
}

std::filesystem::path toNativePath(std::u16string_view path) {
  std::u16string unified(path);
  for (auto& c : unified)
    if (c == u'\\') c = u'/';
  return std::filesystem::path(utf16ToUtf8(unified));
}

std::u16string fromNativePath(const std::filesystem::path& path) { return utf8ToUtf16(path.string()); }

std::filesystem::path diskPath(std::u16string_view path) {
  std::filesystem::path whole = wholePath(path);
  std::error_code error;
  // A file whose name really holds the backslash wins over the reading as a separator. A failed
  // lookup sets the error instead of throwing and counts as absent.
  if (path.find(u'\\') == std::u16string_view::npos || std::filesystem::exists(whole, error)) return whole;
  return toNativePath(path);
}

std::filesystem::path wholePath(std::u16string_view path) { return std::filesystem::path(utf16ToUtf8(path)); }

std::filesystem::path companionPath(const std::filesystem::path& book, std::u16string_view suffix) {
  return std::filesystem::path(book.native() + utf16ToUtf8(suffix));
}

bool isSafeFileName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (char16_t c : name)
    if (isPathSeparator(c) || c < 0x20 || c == 0x7F) return false;
  // The limit counts UTF-8 bytes, not UTF-16 units: 100 two-byte letters still pass, 101 do not.
  return utf16ToUtf8(name).size() <= 200;
}

std::optional<std::u16string> fileNameFromUrl(std::u16string_view url) {
  size_t cut = url.find_first_of(u"?#");
  if (cut != std::u16string_view::npos) url = url.substr(0, cut);
  size_t scheme = url.find(u"://");
  if (scheme != std::u16string_view::npos) {
    url.remove_prefix(scheme + 3);
    size_t pathStart = url.find_first_of(u"/\\");
    if (pathStart == std::u16string_view::npos) return std::nullopt;  // no path, only a host
    url.remove_prefix(pathStart);
  }
  std::u16string_view name = lastPathSegment(url);
  // A URL ending in a slash leaves an empty name and is refused here. Percent escapes stay
  // undecoded.
  if (!isSafeFileName(name)) return std::nullopt;
  return std::u16string(name);
}

bool isStoreNumber(std::u16string_view number) {
  if (number.empty()) return false;
  for (char16_t c : number)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) return false;
  return true;
}

std::optional<std::filesystem::path> findFileIgnoringCase(const std::filesystem::path& folder,
                                                          std::u16string_view name) {
  std::error_code ec;
  std::filesystem::path exact = folder / wholePath(name);
  // An exact match wins, so the folder is listed only when needed. If several names differ only in
  // case, the listing order decides.
  if (std::filesystem::exists(exact, ec)) return exact;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (equalsIgnoreCase(fromNativePath(entry.path().filename()), name)) return entry.path();
  }
  return std::nullopt;
}

}  // namespace lumeno
