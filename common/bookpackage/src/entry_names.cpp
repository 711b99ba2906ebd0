// Entry-name rules of book packages; see entry_names.h.
#include "bookpackage/entry_names.h"

#include "platform/paths.h"

namespace lumeno::bookpackage {

std::u16string normalizedEntryName(std::u16string_view name) {
  std::u16string normalized(name);
  for (char16_t& c : normalized)
    if (c == u'\\') c = u'/';
  return normalized;
}

bool isSafeEntryName(std::u16string_view name) {
  if (name.empty() || isPathSeparator(name.front())) return false;
  // The colon alone decides, whatever stands before it: "1:x" is refused just like "C:x".
  if (name.size() >= 2 && name[1] == u':') return false;
  size_t segmentStart = 0;
  // The loop runs one step past the end so that the last segment is checked as well: "a/.." is
  // refused at i = 4, and "a/" at i = 2 for its empty last segment.
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && !isPathSeparator(name[i])) {
      if (name[i] < 0x20 || name[i] == 0x7F) return false;
      continue;
    }
    std::u16string_view segment = name.substr(segmentStart, i - segmentStart);
    if (segment.empty() || segment == u"." || segment == u"..") return false;
    segmentStart = i + 1;
  }
  return true;
}

}  // namespace lumeno::bookpackage
