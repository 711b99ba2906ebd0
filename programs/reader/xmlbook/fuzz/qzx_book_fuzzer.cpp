// Feeds arbitrary bytes to the own-format document and style-sheet parsers:
// the input splits at its first NUL byte into a style sheet (before) and a
// document (after, decoded as a book file is); the model is then built,
// measured, paginated at a small and a tiny page, searched and walked.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "xmlbook/qzx_book.h"
#include "xmlbook/qzx_text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string_view sheet = split == std::string_view::npos ? std::string_view() : input.substr(0, split);
  const std::string_view document = split == std::string_view::npos ? input : input.substr(split + 1);

  Qorin::QzxBook book;
  book.type = 4;
  book.fileName = u"a.qzb";
  book.styleSheet.SetText(Qorin::DecodeBookText(sheet));
  Qorin::QzxFixedMeasureContext context;
  book.BuildStyles(context);
  if (book.SetDocumentText(Qorin::DecodeBookText(document))) book.ParseXml();
  book.FinishObjects();
  book.MeasureObjects(context, {}, size % 2 == 0);
  book.Paginate(200, 300, true, false, 0);
  book.Paginate(3, 2, true, true, 50);
  Qorin::FindTextInQzxBook(book, u"ab");
  volatile int32_t seen = 0;
  for (int32_t page = 1; page <= book.PageCount(); ++page)
    seen = seen + book.PaperPageOfPage(page) + book.LastPaperPageOfPage(page);
  for (int32_t paper = 1; paper <= int32_t(book.pageAnchors.size()); ++paper) seen = seen + book.PageOfPaperPage(paper);
  for (const Qorin::QzxLink& link : book.links) seen = seen + int32_t(book.GetLinkText(link.firstObject).size());
  return 0;
}
