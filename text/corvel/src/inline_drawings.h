// An SVG drawing written inside a page, made a picture the host can draw:
// the drawing's own text as a data: URL, with the links of its `image`
// elements made package paths from the root ("/OEBPS/images/a.png"), since
// a data: URL has no folder of its own for relative links to start from.
#pragma once

#include <string>
#include <string_view>

namespace Qorin {

// `drawing` runs from the "<svg" of its start tag to the ">" of its end
// tag; `folder` is the page's folder in the package, and `encodingCode`
// the page's encoding (for the percent escapes of its links).  A start tag
// that leaves the SVG or XLink namespace to the page gets it declared.
std::u16string inlineDrawingUrl(std::u16string_view drawing, const std::u16string& folder, int encodingCode);

}  // namespace Qorin
