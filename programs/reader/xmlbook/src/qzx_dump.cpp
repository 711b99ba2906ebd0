// The text form of a book model (see qzx_dump.h).
#include "xmlbook/qzx_dump.h"

#include <cstdio>

#include "platform/text.h"

namespace Qorin {

namespace {

std::string utf8(std::u16string_view text) { return lumeno::utf16ToUtf8(text); }

// The result is cut at 255 characters plus the terminator, so text of unbounded length, such as
// names, paths and link targets, is joined on with + outside this call and never passed as a
// value.
std::string format(const char* pattern, auto... values) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, pattern, values...);
  return buffer;
}

const char* kindName(uint8_t kind) {
  switch (kind) {
    case kQzxCharacter: return "Character";
    case kQzxSpace: return "Space";
    case kQzxFixedSpace: return "FixedSpace";
    case kQzxIndent: return "Indent";
    case kQzxLineBreak: return "LineBreak";
    case kQzxNewPage: return "NewPage";
    case kQzxImage: return "Image";
    case kQzxFlash: return "Flash";
    case kQzxTab: return "Tab";
    case kQzxFootnoteMark: return "FootnoteMark";
    default: return "?";
  }
}

const char* linkKindName(uint8_t kind) {
  switch (kind) {
    case kQzxInternalLink: return "internal";
    case kQzxExternalLink: return "external";
    case kQzxClipLink: return "clip";
    default: return "?";
  }
}

}  // namespace

// The book is only read here, so sizes and pages are whatever the last measuring and pagination
// left in it; nothing is laid out for the dump.
std::string DumpQzxBook(const QzxBook& book) {
  std::string out = format("type %d kind %d adult %d line-gap %d\n", book.type, book.kind, book.adult, book.lineGap);
  const QzxBookInfo& info = book.info;
  const std::pair<const char*, const std::u16string*> fields[] = {
      {"title", &info.title},         {"description", &info.description},
      {"creator", &info.creator},     {"contributor", &info.contributor},
      {"publisher", &info.publisher}, {"ISBN10", &info.isbn10},
      {"ISBN13", &info.isbn13},       {"date", &info.date},
      {"rights", &info.rights},       {"bookpublishdate", &info.bookpublishdate},
      {"ebookpublishdate", &info.ebookpublishdate}, {"ebksversion", &info.ebksversion},
  };
  out += "metadata\n";
  for (const auto& [name, value] : fields)
    if (!value->empty()) out += format("  %s: ", name) + utf8(*value) + "\n";

  // The index printed before each style is the number that objects show as style=, which
  // MeasureObjects uses to look up their font.
  out += format("styles %zu\n", book.styles.size());
  for (size_t i = 0; i < book.styles.size(); ++i) {
    const QzxStyle& style = book.styles[i];
    out += format("  %zu ", i) + utf8(style.name) + " face=" + utf8(style.face) +
           format(" height=%d bold=%d italic=%d underline=%d strike=%d colour=#%02X%02X%02X align=%d indent=%d\n",
                  style.font.lfHeight, style.bold, style.italic, style.underline, style.strikeOut,
                  GetRValue(style.color), GetGValue(style.color), GetBValue(style.color), style.alignment,
                  style.indent);
  }

  // The running number of an object is what anchors, links, the contents range and page starts
  // below refer to.
  out += format("objects %zu\n", book.objects.size());
  for (size_t i = 0; i < book.objects.size(); ++i) {
    const QzxObject& object = book.objects[i];
    out += format("  %zu %s", i, kindName(object.kind));
    if (object.kind == kQzxCharacter) out += " '" + utf8(std::u16string(1, object.character)) + "'";
    // Objects without media print no path.
    if (object.media) out += " " + utf8(object.media->path);
    // For a picture this is the size on the page once Paginate has run: an 800x600 picture in a
    // column of 400 prints 400x300, provided the page is at least 300 high.
    out += format(" style=%d flags=%02X link=%d size=%dx%d\n", object.style, object.flags, object.linkMark,
                  object.size.cx, object.size.cy);
  }

  out += format("anchors %zu\n", book.anchors.size());
  for (const QzxAnchor& anchor : book.anchors) out += "  " + utf8(anchor.id) + format(" -> %d\n", anchor.object);
  // ParseXml fills pageAnchors with positions in the anchors list, so these entries repeat anchors
  // printed above. Paper pages are numbered by place in pageAnchors, from 1: positions 2 and 5
  // come out as paper pages 1 and 2.
  out += format("page anchors %zu\n", book.pageAnchors.size());
  for (size_t i = 0; i < book.pageAnchors.size(); ++i)
    out += format("  paper page %zu: ", i + 1) + utf8(book.PageAnchor(i).id) +
           format(" -> %d\n", book.PageAnchor(i).object);
  out += format("links %zu\n", book.links.size());
  for (const QzxLink& link : book.links)
    out += format("  %s %d -> ", linkKindName(link.kind), link.firstObject) + utf8(link.target) + " \"" +
           utf8(book.GetLinkText(link.firstObject)) + "\"\n";
  // Both ends are inclusive, as the walk sets tocEnd to the last object added before the contents
  // element closes: a start at object 10 with 25 objects at the close prints 10..24.
  out += format("contents %d..%d\n", book.tocStart, book.tocEnd);
  // Paginate clears pageStarts and leaves it empty for a book without objects, so this part
  // appears only when there are pages to show.
  if (!book.pageStarts.empty()) {
    out += format("pages %d at %dx%d\n", book.PageCount(), book.lastLayoutWidth, book.lastLayoutHeight);
    // Pages count from 1 but pageStarts from 0, so page 1 takes its first object from
    // pageStarts[0].
    for (int32_t page = 1; page <= book.PageCount(); ++page)
      out += format("  %d from object %u paper %d..%d\n", page, book.pageStarts[size_t(page - 1)],
                    book.PaperPageOfPage(page), book.LastPaperPageOfPage(page));
  }
  return out;
}

}  // namespace Qorin
