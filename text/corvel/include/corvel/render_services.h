// What the markup parser and the style-sheet handler ask of the engine
// object that owns them: the dictionary and the default style sheet, style
// sheets by path, @font-face registration, image sizes, per-element pixel
// sizes and the progress poll.  The render object implements it; tests and
// tools implement it over an in-memory package.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace Qorin {

class CHtmlDictionary;
class CPellin;
class DefaultStyleSheet;
class RenderDocument;
class RuleStore;

// An @font-face rule as the engine reads it.
struct FontFaceRule {
  std::u16string family;
  std::u16string source;  // the first source of its src list
  // The code points it serves, first and last of each range; empty: all.
  std::vector<std::pair<char32_t, char32_t>> ranges;
  int32_t weight = 400;
  bool italic = false;
};

class IRenderServices {
 public:
  virtual ~IRenderServices() = default;

  virtual const CHtmlDictionary& dictionary() const = 0;
  virtual const DefaultStyleSheet& defaultStyleSheet() const = 0;

  // The rule store of the style sheet at `href` relative to `baseFolder`,
  // kept by the engine (the caller does not own it); null when it cannot be
  // read or is already being loaded further up an @import chain.
  virtual RuleStore* loadStyleSheet(const std::u16string& baseFolder, const std::u16string& href) = 0;
  // Adds a style element's rules to the document's; answers the store of
  // the document's style elements kept by the engine.
  virtual RuleStore* parseStyleText(RenderDocument& document, const char16_t* text, size_t length) = 0;
  // Registers an @font-face font; false when it is not loaded.
  virtual bool loadFontFace(const std::u16string& baseFolder, const FontFaceRule& face) = 0;
  virtual bool queryImageSize(const std::u16string& baseFolder, const std::u16string& src, SIZE& size) = 0;
  // Font size, line height and font-relative lengths of one element, in pixels.
  virtual void resolveElementSizes(CPellin& element) = 0;
  // Called every 8,192 characters while a document is read; false stops the
  // read (the load was cancelled).
  virtual bool continueLoading() = 0;
};

}  // namespace Qorin
