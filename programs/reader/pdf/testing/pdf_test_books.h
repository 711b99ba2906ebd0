// PDF books for the PDF player's tests and benchmark, written when they run:
// documents made with MuPDF's own PDF writer (pages with a frame, a large
// page number and a Korean line in the embedded Nanum Gothic font, a
// picture on every third page, an outline), hand-written hostile documents
// (zero pages, a page tree of 100,000 pages, one that needs a password, a
// damaged copy), and the ".bpdf" package with its ".hsc" companion.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace Qorin::pdftest {

struct TestPdf {
  int pages = 10;
  bool outline = true;   // chapters on pages 0, 3 and 7, a section under the second on page 5
  bool landscapeEveryFourth = true;  // pages 3, 7, ... are A5 landscape, the others A5 portrait
  std::string userPassword;  // non-empty: encrypted, opening needs this password
};

// The document's bytes; empty when MuPDF fails (the font is missing).
std::string MakeTestPdf(const TestPdf& options);

// A PDF whose page tree has no page.
std::string MakeEmptyPdf();
// A PDF whose page tree lists 100,000 pages, all the same small page.
std::string MakeHugePageTreePdf();
// `pdf` with its end cut off and bytes in its middle overwritten.
std::string Damage(const std::string& pdf);

using Metadata = std::vector<std::pair<std::string, std::string>>;

// Writes the package `book` (a ".bpdf" path) holding `pdf` with
// `bookMetadata` and, when `companion` is not empty, the companion ".hsc"
// beside it; false when a file cannot be written.
bool WritePdfBook(const std::filesystem::path& book, const std::string& pdf, const Metadata& bookMetadata,
                  const Metadata& companion);

}  // namespace Qorin::pdftest
