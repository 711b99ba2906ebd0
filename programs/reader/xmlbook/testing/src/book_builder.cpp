/*
 * Turns short test strings into book models and back. ParseBook runs a document and an optional
 * style sheet through the model's own steps, while BookOfShape makes objects straight from
 * symbols, without parsing or measuring. Shape goes the other way and reduces each object to one
 * symbol for comparison. Both makers pass ownership of a new book to the caller.
 */
#include "xmlbook_testing/book_builder.h"

#include "platform/text.h"

namespace Qorin::testing {

std::u16string u16(std::string_view utf8) { return lumeno::utf8ToUtf16(utf8); }
std::string u8(std::u16string_view text) { return lumeno::utf16ToUtf8(text); }

std::unique_ptr<QzxBook> ParseBook(std::string_view document, std::string_view styleSheet, int32_t type) {
  auto book = std::make_unique<QzxBook>();
  book->type = type;
  // A refused document ends here with null, so callers check the pointer before they use the book.
  if (!book->SetDocumentText(u16(document))) return nullptr;
  if (!styleSheet.empty()) book->styleSheet.SetText(u16(styleSheet));
  QzxFixedMeasureContext context;
  // Reads the sheet text set above, so that has to come first.
  book->BuildStyles(context);
  book->ParseXml();
  return book;
}

std::string Shape(const QzxBook& book) {
  std::u16string shape;
  for (const QzxObject& object : book.objects) {
    switch (object.kind) {
      case kQzxCharacter: shape += object.character; break;
      case kQzxSpace: shape += u' '; break;
      case kQzxFixedSpace: shape += u'~'; break;
      case kQzxIndent: shape += u'>'; break;
      case kQzxLineBreak: shape += u'/'; break;
      case kQzxNewPage: shape += u'#'; break;
      case kQzxImage: shape += u'@'; break;
      case kQzxFlash: shape += u'$'; break;
      case kQzxTab: shape += u'^'; break;
      case kQzxFootnoteMark: shape += u'*'; break;
      // A kind without a symbol still leaves a mark, so the picture keeps one symbol per object.
      default: shape += u'?'; break;
    }
  }
  return u8(shape);
}

std::unique_ptr<QzxBook> BookOfShape(std::string_view shape) {
  auto book = std::make_unique<QzxBook>();
  book->SetDefaultStyle();
  // Walks UTF-16 units, not bytes: "가/" is four bytes of UTF-8 but gives two objects.
  for (char16_t c : u16(shape)) {
    QzxObject object;
    switch (c) {
      case u' ': object.kind = kQzxSpace; break;
      case u'~': object.kind = kQzxFixedSpace; break;
      case u'>': object.kind = kQzxIndent; break;
      case u'/': object.kind = kQzxLineBreak; break;
      case u'#': object.kind = kQzxNewPage; break;
      case u'$':
      case u'@':
        object.kind = c == u'@' ? kQzxImage : kQzxFlash;
        object.media = std::make_unique<QzxMedia>(QzxMedia{u"a.png", 100, 50});
        // Starts equal to the media's own size, for "$" as for "@".
        object.size = {100, 50};
        break;
      case u'^': object.kind = kQzxTab; break;
      case u'*': object.kind = kQzxFootnoteMark; break;
      default:
        object.kind = kQzxCharacter;
        object.character = c;
        break;
    }
    book->objects.push_back(std::move(object));
  }
  return book;
}

}  // namespace Qorin::testing
