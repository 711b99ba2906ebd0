// Turning the path text a caller gives into the absolute, "/"-separated form
// a File keeps.  Resolution is textual: links are not followed, so a File
// names the entry the caller meant, not the target of a link on the way.
#include <vector>

#include "file_record.h"
#include "native_files.h"
#include "platform/paths.h"

namespace diskel {
namespace {

constexpr std::size_t kPathLimit = 4095;
constexpr std::size_t kNameLimit = 255;

// Collapses separators, "." and "..", keeping a trailing separator.
std::u16string normalised(std::u16string_view path) {
  std::vector<std::u16string_view> segments;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !lumeno::isPathSeparator(path[end])) ++end;
    std::u16string_view segment = path.substr(start, end - start);
    if (segment == u"..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != u".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::u16string result;
  for (std::u16string_view segment : segments) (result += u'/') += segment;
  bool endsInSeparator = !path.empty() && lumeno::isPathSeparator(path.back());
  bool endsInDots = path.ends_with(u"/.") || path.ends_with(u"\\.") || path.ends_with(u"/..") ||
                    path.ends_with(u"\\..") || path == u"." || path == u"..";
  if (result.empty() || endsInSeparator || endsInDots) result += u'/';
  return result;
}

}  // namespace

std::optional<ResolvedPath> File_resolvePath(const char16_t* path) {
  if (path == nullptr) return std::nullopt;
  std::u16string_view given(path);
  std::optional<std::u16string> current = currentFolder();
  if (!current) return std::nullopt;
  ResolvedPath resolved{std::u16string(), 1};
  if (given.starts_with(u'.')) {
    resolved = {joined(*current, given), 0};
  } else if (given.starts_with(u'\\')) {
    resolved = {u"/" + std::u16string(given), 0};  // from the root, as from the current drive's root
  } else if (given.starts_with(u'/')) {
    resolved.path = given;
  } else {
    resolved.path = joined(*current, given);
  }
  resolved.path = normalised(resolved.path);
  if (resolved.path.size() > kPathLimit || File_splitPath(resolved.path).name.size() > kNameLimit) return std::nullopt;
  return resolved;
}

SplitPath File_splitPath(std::u16string_view resolved) {
  std::size_t cut = resolved.find_last_of(u'/') + 1;  // resolved paths always hold one
  return {resolved.substr(0, cut), resolved.substr(cut)};
}

std::u16string joined(std::u16string_view left, std::u16string_view right) {
  std::u16string result(left);
  if (!result.empty() && !lumeno::isPathSeparator(result.back())) result += u'/';
  return result += right;
}

}  // namespace diskel
