// See svg_pictures.h.
#include "svg_pictures.h"

#include <filesystem>

#include "platform/data_url.h"
#include "platform/text.h"

namespace lumeno {
namespace {

// Rewrites an SVG drawing so that the pictures it links to travel inside it. withPicturesInlined
// scans the text for image tags and their href values, entryPathOf turns each value into a package
// path, and the caller's lookup supplies the bytes. mediaTypeOf then picks the type for the data:
// URL from the first bytes, not from the file name. The scan works on plain text without an XML
// parser, and whatever it does not replace is copied through unchanged.
std::string_view mediaTypeOf(std::span<const uint8_t> bytes) {
  auto starts = [&](std::string_view magic) {
    // Both sides are compared as unsigned bytes: where char is signed, the 0x89 that starts a PNG
    // would be negative and never equal 137.
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin(),
                                                      [](char a, uint8_t b) { return uint8_t(a) == b; });
  };
  if (starts("\x89PNG")) return "image/png";
  if (starts("\xFF\xD8")) return "image/jpeg";
  if (starts("GIF8")) return "image/gif";
  if (starts("RIFF")) return "image/webp";
  return "image/svg+xml";
}

// The package path of `href` from the drawing at `svgPath` (a leading "/"
// from the package root); nothing for a link with a scheme, a fragment
// only, or one leading out of the package.
std::optional<std::u16string> entryPathOf(std::string_view href, std::u16string_view svgPath) {
  // Tested before percent-decoding, so an escaped "%23" stays part of the name while a plain "#"
  // starts a fragment.
  if (href.empty() || href.front() == '#' || href.find(':') != std::string_view::npos) return std::nullopt;
  std::string decoded = percentDecodedBytes(utf8ToUtf16(href.substr(0, href.find('#'))), WideUnits::LowByte);
  std::filesystem::path folder = std::filesystem::path(utf16ToUtf8(svgPath)).parent_path();
  if (decoded.starts_with('/')) {
    // Joining a folder with an absolute path would discard the folder and keep the slash, which is
    // refused below, so leading slashes go first: "//img/a.png" becomes "img/a.png".
    decoded.erase(0, decoded.find_first_not_of('/'));
    folder.clear();
  }
  // From "OEBPS/art/map.svg", "../img/a.png" becomes "OEBPS/img/a.png", while "../../../a.png"
  // becomes "../a.png" and is refused.
  const std::string path = (folder / decoded).lexically_normal().generic_string();
  if (path.empty() || path.starts_with("..") || path.starts_with("/")) return std::nullopt;
  return utf8ToUtf16(path);
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::optional<std::string> withPicturesInlined(std::string_view svg, std::u16string_view svgPath,
                                               const EntryLookup& lookup, size_t longest) {
  std::string out;
  size_t copied = 0;
  // The search runs over svg and never over out, so links inside an inserted drawing are not
  // followed and drawings that link each other cannot loop.
  for (size_t tag = svg.find("<image"); tag != std::string_view::npos; tag = svg.find("<image", tag + 1)) {
    const size_t tagEnd = std::min(svg.find('>', tag), svg.size());
    for (size_t name = svg.find("href", tag); name != std::string_view::npos && name < tagEnd;
         name = svg.find("href", name + 1)) {
      // The character before must be a colon, as in "xlink:href", or a space, so "data-href" is
      // passed over. Reading it is in range because the search starts at the tag's "<".
      if (svg[name - 1] != ':' && !isSpace(svg[name - 1])) continue;
      size_t at = name + 4;
      while (at < tagEnd && isSpace(svg[at])) ++at;
      if (at >= tagEnd || svg[at] != '=') continue;
      ++at;
      while (at < tagEnd && isSpace(svg[at])) ++at;
      if (at >= tagEnd || (svg[at] != '"' && svg[at] != '\'')) continue;
      const size_t valueStart = at + 1;
      const size_t valueEnd = svg.find(svg[at], valueStart);
      if (valueEnd == std::string_view::npos || valueEnd > tagEnd) continue;
      const auto path = entryPathOf(trim(svg.substr(valueStart, valueEnd - valueStart)), svgPath);
      const auto bytes = path ? lookup(*path) : std::nullopt;
      if (!bytes) continue;
      // copied is the first byte of svg not yet written. In <image href="a.png"/> the value spans
      // 13 to 18: bytes 0 to 12 are written, then the URL, and copied becomes 18, the closing
      // quote.
      out.append(svg.substr(copied, valueStart - copied));
      out += dataUrlOf(mediaTypeOf(*bytes), *bytes);
      copied = valueEnd;
      // Checked after each insertion, so many links to one picture stop early instead of filling
      // memory first.
      if (out.size() > longest) return std::nullopt;
    }
  }
  out.append(svg.substr(copied));
  // The rest of the drawing was not counted in the loop, so the length is checked once more.
  if (out.size() > longest) return std::nullopt;
  return out;
}

}  // namespace lumeno
