// An SVG drawing of a book made self-contained: the pictures its `image`
// elements link to are read from the book's own entries and written into
// the drawing as data: URLs, since the SVG renderer loads no file itself.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lumeno {

// The entry of the book at a package path, if there is one.
using EntryLookup = std::function<std::optional<std::span<const uint8_t>>(const std::u16string& path)>;

// `svg` (the bytes of the entry at `svgPath`) with every `href` or
// `xlink:href` of an `image` element that names an entry of the book,
// relative to the drawing's folder (or from the package root when it starts
// with "/"), replaced by that entry as a data: URL.
// Links out of the package, to missing entries or to the web stay as they
// are, and so draw nothing.  Nothing when the drawing made would be longer
// than `longest` bytes: a small drawing may link one picture many times.
std::optional<std::string> withPicturesInlined(std::string_view svg, std::u16string_view svgPath,
                                               const EntryLookup& lookup, size_t longest);

}  // namespace lumeno
