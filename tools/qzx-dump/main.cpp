// qzx-dump: opens a book of the store's own format (a ".qzx" or ".xml"
// document, a book package, or a plain-text book) the way the reader does,
// lays it out for a page size, and prints its model: metadata, styles,
// objects, anchors, links, the contents range, and the text pages with
// their paper-page ranges.  The open steps' log goes to stderr.
//
//   qzx-dump [--fixed-metrics] [--page WIDTHxHEIGHT] BOOK
//
// --fixed-metrics measures with fixed character sizes instead of the
// installed fonts, so the output is the same on every machine.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/text.h"
#include "xmlbook/qzx_book_opener.h"
#include "xmlbook/qzx_dump.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: qzx-dump [--fixed-metrics] [--page WIDTHxHEIGHT] BOOK\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool fixedMetrics = false;
  int width = 600, height = 800;
  const char* bookPath = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--fixed-metrics") == 0) {
      fixedMetrics = true;
    } else if (std::strcmp(argv[i], "--page") == 0 && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) return usage();
    } else if (argv[i][0] == '-' || bookPath) {
      return usage();
    } else {
      bookPath = argv[i];
    }
  }
  if (!bookPath) return usage();

  Qorin::QzxFixedMeasureContext fixed;
  std::unique_ptr<Qorin::QzxMeasureContext> installed;
  if (!fixedMetrics) installed = Qorin::CreateInstalledFontMeasureContext();

  Qorin::QzxBookOpener opener;
  opener.ready = true;
  opener.bookPath = lumeno::utf8ToUtf16(bookPath);
  // The reader's defaults: the model's base font and a 20-pixel line gap.
  opener.baseFont = Qorin::QzxBook().defaultFont;
  opener.lineSpace = 35;
  opener.measureContext = fixedMetrics ? static_cast<Qorin::QzxMeasureContext*>(&fixed) : installed.get();
  opener.logCallback = [](const std::u16string& text) { std::fprintf(stderr, "%s\n", lumeno::utf16ToUtf8(text).c_str()); };
  opener.messageCallback = [](int32_t message, int32_t) { std::fprintf(stderr, "message %d\n", message); };
  if (!opener.PrepareBook() || !opener.ReadBook() || !opener.BuildBook()) {
    std::fprintf(stderr, "qzx-dump: cannot open %s\n", bookPath);
    return 1;
  }
  Qorin::QzxBook& book = *opener.book();
  book.Paginate(width, height, true, false, 0);
  std::fputs(Qorin::DumpQzxBook(book).c_str(), stdout);
  return 0;
}
