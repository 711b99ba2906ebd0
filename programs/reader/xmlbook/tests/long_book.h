// A generated own-format document of any length for pagination tests and
// the benchmark: chapters with titles, paragraphs of Korean and Latin text,
// a paper-page anchor every few paragraphs, pictures, footnotes, links and
// page breaks, with a style sheet for its roles.
#pragma once

#include <string>

namespace Qorin::testing {

// At least `minimumBytes` of UTF-8 document text.
std::string LongBookDocument(size_t minimumBytes);
std::string LongBookStyleSheet();

}  // namespace Qorin::testing
