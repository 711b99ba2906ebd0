// Turning text into objects: the text rules shared by the document walk and
// plain-text books, pictures and special characters, the end of the object
// list, and the small parsers of "type" keywords and sizes.
#include <algorithm>
#include <climits>

#include "platform/paths.h"
#include "platform/text.h"
#include "xmlbook/qzx_book.h"

namespace Qorin {

using lumeno::trim;

namespace {

// Objects are made in place: a book holds millions of them.
QzxObject& appendObject(QzxObjectList& objects, uint8_t kind, uint8_t style, uint8_t flags,
                        int32_t linkMark, char16_t character = 0) {
  QzxObject& object = objects.emplace_back();
  object.kind = kind;
  object.style = style;
  object.flags = flags;
  // Only whether there is a link is kept: a mark of 7 is stored as 1.
  object.linkMark = uint8_t(linkMark != 0);
  object.character = character;
  return object;
}

}  // namespace

// `lineStart` carries the line state from one call to the next, so a text that arrives in pieces
// is treated as one. Without it each call begins in mid-line. paragraphCount matters only as zero
// or not: outside a paragraph, newlines and tabs are dropped.
bool QzxBook::AddText(std::u16string_view text, uint8_t style, uint8_t flags, int32_t linkMark,
                      int32_t paragraphCount, bool* lineStart, const QzxProgressCallback& progress) {
  bool localLineStart = false;
  bool& atLineStart = lineStart ? *lineStart : localLineStart;
  const bool inParagraph = paragraphCount > 0;
  // Room grows geometrically, with a little left for the breaks that
  // usually follow a text.
  if (objects.capacity() < objects.size() + text.size())
    objects.reserve(std::max(objects.capacity() * 2, objects.size() + text.size() + 16));
  for (size_t i = 0; i < text.size(); ++i) {
    // Reports every 100 units on a scale from 20 to just under 80: unit 500 of 1000 gives 50. The
    // 64-bit product keeps long texts from overflowing.
    if (progress && i % 100 == 0) progress(int32_t(20 + 60 * int64_t(i) / int64_t(text.size())));
    const char16_t c = text[i];
    switch (c) {
      case u'\n':
        // Each newline makes two objects, the break and the indent of the new line. The indent
        // never carries the link mark.
        if (inParagraph) {
          appendObject(objects, kQzxLineBreak, style, flags, linkMark);
          appendObject(objects, kQzxIndent, style, flags, 0);
          atLineStart = true;
        }
        break;
      case u' ':
        // Spaces leading a line become fixed spaces, and remain so until an ordinary character
        // clears the line start; a space or tab does not clear it.
        if (inParagraph && atLineStart)
          appendObject(objects, kQzxFixedSpace, 0, flags, linkMark);
        else
          appendObject(objects, kQzxSpace, style, flags, linkMark);
        break;
      case u'\t':
        if (inParagraph) appendObject(objects, kQzxTab, 0, flags, linkMark);
        break;
      // Dropped, so "\r\n" gives one break, not two.
      case u'\r':
        break;
      default:
        // One object per UTF-16 unit, so a character outside the basic plane takes two.
        appendObject(objects, kQzxCharacter, style, flags, linkMark, c);
        atLineStart = false;
        break;
    }
  }
  return true;
}

bool QzxBook::AddFigure(std::u16string_view uri, int32_t width, int32_t height, uint8_t style, uint8_t flags,
                        int32_t linkMark) {
  // Declared sizes come from book content; a negative one means nothing.
  width = std::max(width, 0);
  height = std::max(height, 0);
  // One missing dimension is accepted; only when both are zero is the figure left out.
  if (uri.empty() || (width == 0 && height == 0)) return false;
  const bool flash = lumeno::endsWithIgnoreCase(uri, u".swf");
  // The first Flash file in a type 11 book gives the main name, without its folders. The second
  // turns the book into type 13, which ends the counting, as this branch is then no longer
  // entered.
  if (flash && type == 11) {
    ++flashCount;
    if (flashCount == 1) {
      const size_t last = uri.find_last_of(u"\\/");
      mainFlashName = std::u16string(last == std::u16string_view::npos ? uri : uri.substr(last + 1));
    }
    if (flashCount > 1) type = 13;
  }
  // Taken before the append, so the size is the index the new object is about to get. Flash
  // objects are not listed among the images.
  if (!flash) images.push_back(int32_t(objects.size()));
  QzxObject& object = appendObject(objects, flash ? kQzxFlash : kQzxImage, style, flags, linkMark);
  object.size = {width, height};
  object.media = std::make_unique<QzxMedia>(QzxMedia{std::u16string(uri), width, height});
  return true;
}

// Any other comment adds nothing. The link mark is accepted but not used: the object is made
// without one.
void QzxBook::AddSpecialCharacter(std::u16string_view comment, uint8_t style, uint8_t flags, int32_t) {
  const std::u16string_view value = trim(comment);
  uint8_t kind = 0;
  if (lumeno::equalsIgnoreCase(value, u"newpage"))
    kind = kQzxNewPage;
  else if (lumeno::equalsIgnoreCase(value, u"tab"))
    kind = kQzxTab;
  else if (lumeno::equalsIgnoreCase(value, u"space"))
    kind = kQzxFixedSpace;
  if (kind) appendObject(objects, kind, style, flags, 0);
}

bool QzxBook::FinishObjects() {
  // Once pages exist they refer to objects by index, so the end of the list may no longer change.
  if (!pageStarts.empty()) return false;
  while (!objects.empty()) {
    // Only plain spaces, breaks and tabs are removed, so the indices in `images` stay valid. Fixed
    // spaces and indents stop the trimming.
    const uint8_t kind = objects.back().kind;
    if (kind != kQzxSpace && kind != kQzxLineBreak && kind != kQzxTab) break;
    objects.pop_back();
  }
  // Added even to an empty list, so after success there is at least one object and the last is a
  // line break.
  appendObject(objects, kQzxLineBreak, 0, 0, 0);
  return true;
}

bool QzxBook::TextToObjects(const QzxProgressCallback& progress) {
  // Works only on a book without objects. A paragraph count of 1 turns on the paragraph rules of
  // AddText, so newlines and tabs are kept.
  if (!objects.empty()) return false;
  bool lineStart = false;
  AddText(documentText, 0, 0, 0, 1, &lineStart, progress);
  // The objects now hold the text. clear alone would keep the buffer, so shrink_to_fit asks for
  // its memory back.
  documentText.clear();
  documentText.shrink_to_fit();
  return true;
}

uint8_t QzxBook::FlagsOfType(std::u16string_view type) {
  static constexpr std::pair<std::u16string_view, uint8_t> kKeywords[] = {
      {u"bold", kQzxBold},     {u"italic", kQzxItalic}, {u"underline", kQzxUnderline},
      {u"line-through", kQzxLineThrough}, {u"center", kQzxCentred}, {u"right", kQzxRightAligned},
  };
  uint8_t flags = 0;
  // Keywords are looked for anywhere in the string and by exact case: "bold,center" sets both
  // bits, while "Bold" sets none.
  for (const auto& [keyword, bit] : kKeywords)
    if (type.find(keyword) != std::u16string_view::npos) flags |= bit;
  return flags;
}

// Reads an optional sign and the leading digits, ignoring what follows: "12.5pt" gives 12, "-3"
// gives -3, and a text without leading digits gives 0.
int32_t QzxBook::ParseSize(std::u16string_view text) {
  text = trim(text);
  if (text.empty()) return 0;
  if (lumeno::endsWithIgnoreCase(text, u"pt")) text.remove_suffix(2);
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int64_t value = 0;
  // Sizes come from book content: a run of digits saturates instead of overflowing.
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    value = std::min<int64_t>(value * 10 + (text[i] - u'0'), INT32_MAX);
  // The value is at most INT32_MAX, so its negative also fits in 32 bits.
  return int32_t(negative ? -value : value);
}

}  // namespace Qorin
