// The language of an element's text, and the faces it chooses: browsers set
// a generic family ("serif", "sans-serif", ...) and their default face in
// the face of the text's language, so French is not set in a Korean face's
// Latin letters nor Chinese punctuation in its Korean form.  The glyph
// source decides which families and languages that touches.
#pragma once

#include <string>

#include "corvel/page_layout.h"
#include "corvel/pellin.h"

namespace Qorin {

class TextLanguage {
 public:
  // The element's own xml:lang or lang, else its nearest ancestor's, else
  // the book's language.
  TextLanguage(const LayoutHost& host, const CPellin* element);

  // The family to ask the glyph source for in place of `family`: the
  // language's face for a generic family or the default face, else
  // `family` itself (borrowed from the glyph source or from `family`).
  const char16_t* family(const std::u16string& family) const;
  // The family to ask for in place of one a book names: a generic family
  // takes the language's face (family above), a face is itself, the
  // default face too.
  const char16_t* namedFamily(const std::u16string& family) const;
  // Whether the language sets faces of its own (a book's face that is not
  // installed then leaves the text to the default face, not to a stand-in).
  bool choosesFaces() const;
  // The language tag that decides (empty when neither the element nor the
  // book names one).
  const std::u16string& language() const { return *language_; }

 private:
  IGlyphSource* glyphs_;
  const std::u16string* language_;
};

}  // namespace Qorin
