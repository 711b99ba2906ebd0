// Draws one page of an EPUB book into a PNG with the real layout engine and
// fonts:  epub-render BOOK.epub --page N --out page.png [--size WxH] [--margin M]
// (--margin widens the picture by M pixels on every side, so what the page
// draws outside its box shows)
// Prints the book's title and page count.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ilvane_host/epub_file_host.h"
#include "platform/image_codec.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  const char* book = nullptr;
  const char* out = nullptr;
  int page = 0;
  int margin = 0;
  lumeno::EpubFileHost::Options options;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--page") && i + 1 < argc) {
      page = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
      out = argv[++i];
    } else if (!std::strcmp(argv[i], "--margin") && i + 1 < argc) {
      margin = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--size") && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &options.pageWidth, &options.pageHeight) != 2) book = nullptr, out = nullptr;
    } else if (!book) {
      book = argv[i];
    } else {
      out = nullptr;
      break;
    }
  }
  if (!book || !out) {
    std::fprintf(stderr, "usage: epub-render BOOK.epub --page N --out page.png [--size WxH] [--margin M]\n");
    return 2;
  }
  std::string error;
  auto host = lumeno::EpubFileHost::open(book, options, &error);
  if (!host) {
    std::fprintf(stderr, "epub-render: %s: %s\n", book, error.c_str());
    return 1;
  }
  // The reader's verdict: a book opens when it has pages, even if one of
  // its files could not be laid out (that file simply has none).
  if (!host->loadAll()) {
    if (host->pageCount() <= 0) {
      std::fprintf(stderr, "epub-render: %s: the book could not be laid out\n", book);
      return 1;
    }
    std::fprintf(stderr, "epub-render: %s: a file of the book could not be laid out; drawing the rest\n", book);
  }
  const EpubPublicationMetadata* metadata = EpubReader_getPublicationMetadata(host->reader());
  std::printf("%s: %d pages\n", metadata ? lumeno::utf16ToUtf8(metadata->title).c_str() : "", host->pageCount());
  if (page < 0 || page >= host->pageCount()) {
    std::fprintf(stderr, "epub-render: page %d is not in the book\n", page);
    return 1;
  }
  auto surface = host->drawPage(page, margin);
  if (!surface || !lumeno::writePng(*surface, out)) {
    std::fprintf(stderr, "epub-render: cannot write %s\n", out);
    return 1;
  }
  return 0;
}
