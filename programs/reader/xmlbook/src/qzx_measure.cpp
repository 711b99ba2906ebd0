// Measuring: every object of the book gets its size from the font of its
// style and flags.  A font is chosen only when the style or flags change
// from one object to the next, which is rare inside running text.
#include "xmlbook/qzx_book.h"

namespace Qorin {

namespace {

constexpr SIZE kSpaceBeforeFont{4, 8};
constexpr SIZE kTabBeforeFont{16, 8};

void applyFlags(LOGFONTW& font, uint8_t flags) {
  if (flags & kQzxBold) font.lfWeight = FW_BOLD;
  if (flags & kQzxItalic) font.lfItalic = 1;
  if (flags & kQzxUnderline) font.lfUnderline = 1;
  if (flags & kQzxLineThrough) font.lfStrikeOut = 1;
}

}  // namespace

bool QzxBook::MeasureObjects(QzxMeasureContext& context, const QzxProgressCallback& progress, bool useSameFont) {
  if (objects.empty()) return false;
  int32_t rememberedStyle = -1;
  int32_t rememberedFlags = -1;
  SIZE space = kSpaceBeforeFont;
  SIZE tab = kTabBeforeFont;
  int32_t indent = 0;
  bool italic = false;
  const int64_t count = int64_t(objects.size());
  for (int64_t i = 0; i < count; ++i) {
    if (progress && i % 100 == 0) progress(int32_t(80 + 15 * i / count));
    QzxObject& object = objects[size_t(i)];
    if (object.style != rememberedStyle || object.flags != rememberedFlags) {
      rememberedStyle = object.style;
      rememberedFlags = object.flags;
      // An object whose style is missing keeps the previous font and sizes.
      if (object.style < styles.size()) {
        const QzxStyle& style = styles[object.style];
        LOGFONTW font;
        if (useSameFont && !styles.empty()) {
          font = style.CreateFont(&styles[0]);
          applyFlags(font, object.flags);
        } else if (object.flags) {
          font = style.CreateFont();
          applyFlags(font, object.flags);
        } else {
          font = style.font;
        }
        italic = font.lfItalic != 0;
        context.SelectFont(font);
        space = context.TextExtent(u' ');
        tab = {space.cx * 4, space.cy};
        // An indent belongs to the line that follows it, so it takes the
        // indent of the next object's style.
        indent = style.indent;
        if (i > 0 && objects[size_t(i - 1)].kind == kQzxIndent) objects[size_t(i - 1)].size = {indent, 0};
      }
    }
    switch (object.kind) {
      case kQzxCharacter: {
        SIZE extent = context.TextExtent(object.character);
        if (extent.cx < 1 && extent.cy > 0 && object.character != u' ') extent.cx = extent.cy / 4;
        if (italic) extent.cx += extent.cy / 7;
        object.size = extent;
        break;
      }
      case kQzxSpace:
      case kQzxFixedSpace:
        object.size = space;
        break;
      case kQzxIndent:
        object.size = {indent, 0};
        break;
      case kQzxLineBreak:
        object.size = {0, 8};
        break;
      case kQzxNewPage:
        object.size = {0, 0};
        break;
      case kQzxTab:
        object.size = tab;
        break;
      case kQzxFootnoteMark:
        object.size = {36, 20};
        break;
      default:
        break;  // pictures keep their declared size
    }
  }
  return true;
}

}  // namespace Qorin
