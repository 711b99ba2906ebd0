// The book model's construction and its small queries: texts of object
// ranges and links, anchor look-up, the book folder and the confinement of
// content paths to it.
#include <algorithm>

#include "platform/paths.h"
#include "platform/text.h"
#include "xmlbook/qzx_book.h"

namespace Qorin {

using lumeno::trim;

namespace {

constexpr char16_t kDefaultFace[] = u"나눔명조";

LOGFONTW initialDefaultFont() {
  LOGFONTW font;
  font.lfHeight = 15;
  // The copy takes in the array's terminating zero, so the face name is terminated.
  std::copy(std::begin(kDefaultFace), std::end(kDefaultFace), font.lfFaceName);
  return font;
}

}  // namespace

QzxBook::QzxBook() : defaultFont(initialDefaultFont()), packageOpener(OpenQzxBookPackage) {}

QzxBook::~QzxBook() = default;

// `count` is how many objects to read beyond `first`: GetText(5, 0) reads object 5 alone,
// GetText(5, 2) reads 5 to 7. Objects of other kinds add nothing to the text.
std::u16string QzxBook::GetText(int32_t first, int32_t count) const {
  std::u16string text;
  if (first < 0 || first >= int32_t(objects.size()) || count < 0) return text;
  // The sum is made in 64 bits so that a large `count` cannot overflow before it is cut to the
  // last object.
  const int64_t last = std::min<int64_t>(int64_t(first) + count, int64_t(objects.size()) - 1);
  for (int64_t i = first; i <= last; ++i) {
    const QzxObject& object = objects[size_t(i)];
    if (object.kind == kQzxCharacter)
      text.push_back(object.character);
    else if (object.kind == kQzxSpace || object.kind == kQzxLineBreak)
      text.push_back(u' ');
  }
  return std::u16string(trim(text));
}

std::u16string QzxBook::GetLinkText(int32_t first) const {
  std::u16string text;
  const int32_t count = int32_t(objects.size());
  if (first < 0 || first >= count - 1) return text;
  int32_t limit = count - 1;  // the text ends before the last object
  // The first record starting later ends this link, which keeps two adjoining links apart although
  // their objects all carry linkMark. This relies on `links` being in ascending order of
  // firstObject.
  for (const QzxLink& link : links) {
    if (link.firstObject > first) {
      limit = std::min(limit, link.firstObject);
      break;
    }
  }
  for (int32_t i = first; i < limit; ++i) {
    const QzxObject& object = objects[size_t(i)];
    if (!object.linkMark) break;
    // Unlike in GetText, a line break adds no space here and the result is not trimmed.
    if (object.kind == kQzxCharacter)
      text.push_back(object.character);
    else if (object.kind == kQzxSpace)
      text.push_back(u' ');
  }
  return text;
}

// When several anchors share an id, the earliest in the list wins.
int32_t QzxBook::FindAnchor(std::u16string_view name) const {
  for (const QzxAnchor& anchor : anchors)
    if (lumeno::equalsIgnoreCase(anchor.id, name)) return anchor.object;
  return -1;
}

std::u16string QzxBook::GetFolder() const {
  const size_t last = bookPath.find_last_of(u"\\/");
  if (last == std::u16string::npos || last == 0) return {};
  return bookPath.substr(0, last + 1);
}

// Rebuilds the path from its segments, dropping empty and "." ones: "img//./a.png" becomes
// "img/a.png" before the folder is put in front.
std::optional<std::u16string> QzxBook::ResolveContentPath(std::u16string_view path) const {
  path = trim(path);
  if (path.empty() || lumeno::isPathSeparator(path.front())) return std::nullopt;
  if (path.size() >= 2 && path[1] == u':') return std::nullopt;  // a drive letter
  std::u16string relative;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !lumeno::isPathSeparator(path[end])) ++end;
    const std::u16string_view segment = path.substr(start, end - start);
    // Refused wherever it stands, so even "a/../b", which would stay inside the folder, gives
    // none.
    if (segment == u"..") return std::nullopt;
    if (!segment.empty() && segment != u".") {
      for (char16_t c : segment)
        if (c < 0x20) return std::nullopt;
      if (!relative.empty()) relative += u'/';
      relative += segment;
    }
    start = end + 1;
  }
  // Reached with nothing collected by a path such as ".".
  if (relative.empty()) return std::nullopt;
  const std::u16string bookFolder = GetFolder();
  return bookFolder.empty() ? relative : lumeno::joinPath(bookFolder, relative);
}

// Texts, paths, metadata and the contents range keep their values.
void QzxBook::Close() {
  imageBook.reset();
  objects.clear();
  styles.clear();
  anchors.clear();
  pageAnchors.clear();
  links.clear();
  images.clear();
  pageStarts.clear();
  searchHits.clear();
  package.reset();
}

void QzxBook::RelayMessage(int32_t message) const {
  if (messageRelay) messageRelay(message);
}

}  // namespace Qorin
