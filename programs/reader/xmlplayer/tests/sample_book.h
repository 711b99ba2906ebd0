// The own-format sample book of the player's tests: a book package with a
// heading, paragraphs of Korean text each opening a paper page, an internal
// and an external link, a footnote, a picture and a linked picture, made
// fresh in a test's folder.
#pragma once

#include <filesystem>
#include <string>

namespace Qorin::testing {

// Writes the package to `file` (any own-format package extension) with
// `paragraphs` paragraphs of about 300 characters; false when it could not
// be written.
bool WriteSampleQzxBook(const std::filesystem::path& file, int paragraphs);
// The document of the sample book (UTF-8).
std::string SampleQzxDocument(int paragraphs);

}  // namespace Qorin::testing
