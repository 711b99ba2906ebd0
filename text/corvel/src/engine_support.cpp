// Package paths, kept style sheets and element pixel sizes.
#include "corvel/engine_support.h"

#include <vector>

#include "corvel/render_document.h"
#include "corvel/text_values.h"
#include "platform/data_url.h"
#include "platform/text.h"

namespace Qorin {

std::u16string resolvePath(const std::u16string& baseFolder, const std::u16string& href) {
  if (isExternalLink(href) || lumeno::isDataUrl(href)) return href;
  if (href.starts_with(u"/")) return href.substr(1);
  // A document at the package root still has "./" and ".." in its links
  // resolved, so "./style.css" finds "style.css"; as in a URL, ".." at the
  // root stays at the root, so a link climbing too far still finds its file.
  std::vector<std::u16string> segments;
  auto split = [](const std::u16string& text, auto&& each) {
    size_t start = 0;
    while (start <= text.size()) {
      size_t slash = text.find(u'/', start);
      if (slash == std::u16string::npos) slash = text.size();
      if (slash > start) each(text.substr(start, slash - start));
      start = slash + 1;
    }
  };
  split(baseFolder, [&](std::u16string segment) { segments.push_back(std::move(segment)); });
  split(href, [&](std::u16string segment) {
    if (segment == u".") return;
    if (segment != u"..")
      segments.push_back(std::move(segment));
    else if (!segments.empty())
      segments.pop_back();
  });
  std::u16string path;
  for (const std::u16string& segment : segments) {
    if (!path.empty()) path += u'/';
    path += segment;
  }
  return path;
}

// Sheets are kept by resolved path for the engine's whole life, so a sheet
// linked from every chapter is read and parsed once.  A path still being
// parsed further up the @import chain is a cycle and gives nothing; the
// chain's depth is bounded as well, so a hostile book cannot recurse.
RuleStore* StyleSheetCache::load(IRenderServices& services, const ReadFile& readFile, const std::u16string& baseFolder,
                                 const std::u16string& href) {
  std::u16string path = resolvePath(baseFolder, href);
  auto kept = stores_.find(path);
  if (kept != stores_.end()) return kept->second.get();
  if (loading_.contains(path) || loading_.size() >= kMaxImportDepth) return nullptr;
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (!readFile(path, data, size)) return nullptr;
  auto store = std::make_unique<RuleStore>(path, data, size);
  loading_.insert(path);
  parseStyleSheetBytes(*store, services);
  loading_.erase(path);
  RuleStore* result = store.get();
  stores_[path] = std::move(store);
  return result;
}

RuleStore* StyleSheetCache::parseText(IRenderServices& services, RenderDocument& document, const char16_t* text,
                                      size_t length) {
  auto store = std::make_unique<RuleStore>(document.name, text, length);
  parseStyleSheetBytes(*store, services);
  // The document takes this element's rules alone: the kept store holds
  // every earlier element's too, which the document already has, and
  // merging them all again at each element would cost the square of their
  // number.
  document.rules->appendStore(*store);
  auto kept = stores_.find(document.name);
  if (kept != stores_.end()) {
    kept->second->appendStore(std::move(*store));
    return kept->second.get();
  }
  RuleStore* result = store.get();
  stores_[document.name] = std::move(store);
  return result;
}

namespace {

// An icon's label or an image replacement's text set in a font of no size
// (font-size: 0): a child of such an element hides its text too unless it
// sets a size of its own that is no share of its parent's.
bool hidesTextAtSize(std::u16string_view size, int32_t sizePx, bool parentHides) {
  if (size.empty() || lumeno::equalsIgnoreCase(size, u"inherit")) return parentHides;
  for (std::u16string_view relative : {u"em", u"ex", u"%", u"larger", u"smaller"})
    if (size.find(relative) != std::u16string_view::npos) return parentHides || sizePx == 0;
  return sizePx == 0;
}

void resolveSizes(StyleRecord& style, const StyleRecord* parent, int32_t baseFontSize, bool userSizesOnly) {
  FontStyle& font = style.font;

  if (userSizesOnly) {
    font.sizePx = baseFontSize;
  } else if (!parent) {
    font.sizePx = font.size.empty() ? baseFontSize : cssFontSizeToPixels(font.size, baseFontSize);
  } else {
    int32_t reference = parent->font.sizePx != 0 ? parent->font.sizePx : baseFontSize;
    bool inherits = font.size.empty() || lumeno::equalsIgnoreCase(font.size, u"inherit");
    font.sizePx = inherits ? reference : cssFontSizeToPixels(font.size, reference);
  }
  int32_t size = font.sizePx;
  font.hidesText = !userSizesOnly && hidesTextAtSize(font.size, size, parent && parent->font.hidesText);

  if (font.lineHeight.empty())
    font.lineHeightPx = cssLineHeightToPixels(u"normal", size);
  else if (parent && lumeno::equalsIgnoreCase(font.lineHeight, u"inherit"))
    font.lineHeightPx = parent->font.lineHeightPx;
  else
    font.lineHeightPx = cssLineHeightToPixels(font.lineHeight, size);

  TextStyle& text = style.text;
  text.letterSpacingPx = cssLengthToPixels(text.letterSpacing, size);
  text.wordSpacingPx = cssLengthToPixels(text.wordSpacing, size);
  text.textIndentPx = cssLengthToPixels(text.textIndent, size);
  BoxStyle& box = style.box;
  box.topPx = cssLengthToPixels(box.top, size);
  box.leftPx = cssLengthToPixels(box.left, size);
  box.bottomPx = cssLengthToPixels(box.bottom, size);
  box.rightPx = cssLengthToPixels(box.right, size);
  for (int side = 0; side < 4; ++side) box.paddingPx[side] = cssLengthToPixels(box.padding[side], size);
}

}  // namespace

// Elements are resolved in document order, so a parent's pixels are always
// current when its children read them.  A change of the reader's font
// settings resolves every element again before the relayout.  Paddings and
// offsets are lengths of the element's own font size here (a percentage
// reads as bare pixels).
void resolveElementSizes(CPellin& element, int32_t baseFontSize, bool userSizesOnly) {
  if (!element.style) return;
  const StyleRecord* parent = element.parent ? element.parent->style.get() : nullptr;
  restyle(element, [&](StyleRecord& style) { resolveSizes(style, parent, baseFontSize, userSizesOnly); });
}

}  // namespace Qorin
