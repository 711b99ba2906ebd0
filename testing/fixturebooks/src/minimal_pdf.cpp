// A hand-written PDF: catalog, page tree, pages with a Helvetica text line,
// and a cross-reference table whose offsets are counted as the objects are
// written, so every PDF reader opens it without repair.
#include <cstdio>
#include <vector>

#include "fixture_books/fixture_books.h"

namespace lumeno::fixtures {

std::string minimalPdf(const std::string& title, int pages) {
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  auto object = [&](const std::string& body) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  // Objects: 1 catalog, 2 page tree, 3 font, then a page and its content per page.
  const int firstPage = 4;
  std::string kids;
  for (int page = 0; page < pages; ++page) kids += std::to_string(firstPage + 2 * page) + " 0 R ";
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int page = 0; page < pages; ++page) {
    const int content = firstPage + 2 * page + 1;
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
           std::to_string(content) + " 0 R >>");
    const std::string text = "BT /F1 18 Tf 40 340 Td (" + title + ") Tj 0 -40 Td (Page " + std::to_string(page + 1) +
                             ") Tj ET\n0 0 1 RG 20 20 260 360 re S\n";
    object("<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "endstream");
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  char line[32];
  for (size_t offset : offsets) {
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace lumeno::fixtures
