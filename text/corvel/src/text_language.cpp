// Finding an element's language and the faces it chooses.
#include "text_language.h"

#include "corvel/glyph_source.h"
#include "platform/text.h"

namespace Qorin {

// Walks from the element up through its parents to the first non-empty lang and falls back on the
// host's bookLanguage; the family queries pass that tag to the glyph source. Only pointers are
// held, so the string found must outlive this object.
TextLanguage::TextLanguage(const LayoutHost& host, const CPellin* element)
    : glyphs_(host.glyphs), language_(&host.bookLanguage) {
  for (const CPellin* at = element; at; at = at->parent) {
    if (!at->lang.empty()) {
      language_ = &at->lang.str();
      break;
    }
  }
}

const char16_t* TextLanguage::family(const std::u16string& family) const {
  if (language_->empty() || !glyphs_) return family.c_str();
  const char16_t* chosen = glyphs_->familyForLanguage(family.c_str(), language_->c_str());
  // Null keeps the requested family, and the returned pointer then belongs to the caller's string,
  // so a temporary argument would leave it dangling.
  return chosen ? chosen : family.c_str();
}

namespace {

bool isGenericFamily(std::u16string_view family) {
  for (std::u16string_view generic : {u"serif", u"sans-serif", u"monospace", u"cursive", u"fantasy", u"system-ui"})
    if (lumeno::equalsIgnoreCase(family, generic)) return true;
  return false;
}

}  // namespace

const char16_t* TextLanguage::namedFamily(const std::u16string& family) const {
  return isGenericFamily(family) ? this->family(family) : family.c_str();
}

bool TextLanguage::choosesFaces() const {
  return !language_->empty() && glyphs_ && glyphs_->familyForLanguage(u"serif", language_->c_str());
}

}  // namespace Qorin
