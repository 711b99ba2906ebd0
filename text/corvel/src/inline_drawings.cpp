// See inline_drawings.h.
#include "inline_drawings.h"

#include "corvel/engine_support.h"
#include "corvel/text_values.h"
#include "platform/text.h"

namespace Qorin {
namespace {

// Turns SVG markup into a data: URL that can stand apart from its page. inlineDrawingUrl copies
// the text between image links and puts a rooted form in place of each link; missing namespace
// declarations come next and URL escapes last. Links are found by plain text search, not XML
// parsing, and passed on as offsets into the caller's unchanged view.
bool isTagWhiteSpace(char16_t c) { return c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

// Where the value of each `href` or `xlink:href` of the drawing's `image`
// elements starts, and its length, in document order.
template <typename Visit>
void forEachImageLink(std::u16string_view drawing, Visit visit) {
  for (size_t at = drawing.find(u"<image"); at != std::u16string_view::npos; at = drawing.find(u"<image", at + 1)) {
    const size_t tagEnd = std::min(drawing.find(u'>', at), drawing.size());
    for (size_t name = drawing.find(u"href", at); name < tagEnd; name = drawing.find(u"href", name + 1)) {
      // A colon or white space must come before the name, so `xlink:href` counts and `data-href`
      // does not.
      if (drawing[name - 1] != u':' && !isTagWhiteSpace(drawing[name - 1])) continue;
      size_t equals = name + 4;
      while (equals < tagEnd && isTagWhiteSpace(drawing[equals])) ++equals;
      if (equals >= tagEnd || drawing[equals] != u'=') continue;
      size_t quote = equals + 1;
      while (quote < tagEnd && isTagWhiteSpace(drawing[quote])) ++quote;
      if (quote >= tagEnd || (drawing[quote] != u'"' && drawing[quote] != u'\'')) continue;
      const size_t valueEnd = drawing.find(drawing[quote], quote + 1);
      if (valueEnd == std::u16string_view::npos || valueEnd > tagEnd) continue;
      // For `<image href="a.png"/>` the name is at 7 and the quote at 12, so this passes start 13
      // and length 5.
      visit(quote + 1, valueEnd - quote - 1);
    }
  }
}

// A link of the drawing as a path from the package root; links to the web,
// to data and within the drawing stay as written.
std::u16string rootedLink(std::u16string_view link, const std::u16string& folder, int encodingCode) {
  const std::u16string_view trimmedLink = lumeno::trim(link);
  if (trimmedLink.empty() || trimmedLink.front() == u'#' || trimmedLink.find(u':') != std::u16string_view::npos)
    return std::u16string(link);
  // Escapes are decoded in the page's encoding before the path is resolved, then written anew from
  // UTF-8.
  const std::u16string path = resolvePath(folder, decodePercentEscapes(trimmedLink, encodingCode));
  return u"/" + lumeno::percentEncoded(lumeno::utf16ToUtf8(path), {true, false, false});
}

std::u16string withDeclaredNamespaces(std::u16string drawing) {
  const size_t tagEnd = std::min(drawing.find(u'>'), drawing.size());
  const std::u16string_view tag = std::u16string_view(drawing).substr(0, tagEnd);
  std::u16string declarations;
  if (tag.find(u"xmlns=") == std::u16string_view::npos) declarations += u" xmlns=\"http://www.w3.org/2000/svg\"";
  if (tag.find(u"xmlns:xlink") == std::u16string_view::npos)
    declarations += u" xmlns:xlink=\"http://www.w3.org/1999/xlink\"";
  // `tag` points into this string, so both searches must be done before the insert, which needs at
  // least four characters.
  drawing.insert(4, declarations);  // after "<svg"
  return drawing;
}

}  // namespace

std::u16string inlineDrawingUrl(std::u16string_view drawing, const std::u16string& folder, int encodingCode) {
  std::u16string rooted;
  size_t copied = 0;
  forEachImageLink(drawing, [&](size_t start, size_t length) {
    rooted.append(drawing.substr(copied, start - copied));
    rooted += rootedLink(drawing.substr(start, length), folder, encodingCode);
    copied = start + length;
  });
  rooted.append(drawing.substr(copied));
  std::u16string url = u"data:image/svg+xml,";
  for (char16_t c : withDeclaredNamespaces(std::move(rooted))) {
    // An existing `%20` becomes `%2520`, so decoding the URL gives back the drawing's own escape;
    // a bare `#` would start the URL's fragment and end the drawing there.
    if (c == u'%')
      url += u"%25";
    else if (c == u'#')
      url += u"%23";
    else
      url += c;
  }
  return url;
}

}  // namespace Qorin
