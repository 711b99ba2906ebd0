#include "corvel/shared_styles.h"

#include <functional>
#include <string_view>

namespace Qorin {

namespace {

class Mixer {
 public:
  void add(size_t value) { hash_ ^= value + 0x9e3779b97f4a7c15ULL + (hash_ << 6) + (hash_ >> 2); }
  void add(const SharedText& text) {
    if (!text.empty()) add(std::hash<std::u16string_view>{}(text));
  }
  size_t value() const { return hash_; }

 private:
  size_t hash_ = 0;
};

}  // namespace

// Equal records give equal hashes: only values equality compares go in,
// and the texts by their letters.  Not every member is taken; the ones
// that tell records apart in books are.
size_t SharedStyles::Hash::operator()(const StyleRecord* record) const {
  Mixer mix;
  const BoxStyle& box = record->box;
  for (const SharedText* text : {&box.display, &box.floatText, &box.position, &box.width, &box.height, &box.maxWidth,
                                 &box.verticalAlign, &box.counterIncrement})
    mix.add(*text);
  for (int side = 0; side < 4; ++side) {
    mix.add(box.margin[side]);
    mix.add(box.padding[side]);
    mix.add(box.border[side].widthText);
    mix.add(box.border[side].styleText);
    mix.add(static_cast<size_t>(box.marginPx[side]));
    mix.add(static_cast<size_t>(box.border[side].width));
  }
  for (int32_t pixels : {box.widthPx, box.heightPx, box.maxWidthPx, box.minWidthPx}) mix.add(static_cast<size_t>(pixels));
  const FontStyle& font = record->font;
  for (const SharedText* text : {&font.color, &font.family, &font.size, &font.lineHeight, &font.weight, &font.style,
                                 &font.decoration, &font.variant})
    mix.add(*text);
  mix.add(static_cast<size_t>(font.sizePx));
  mix.add(static_cast<size_t>(font.lineHeightPx));
  const TextStyle& text = record->text;
  for (const SharedText* value : {&text.textAlign, &text.textIndent, &text.whiteSpace, &text.letterSpacing})
    mix.add(*value);
  mix.add(record->background.colorText);
  mix.add(record->background.imageText);
  mix.add(record->list.type);
  return mix.value();
}

bool SharedStyles::Equal::operator()(const StyleRecord* a, const StyleRecord* b) const {
  return a->selectorText == b->selectorText && a->box == b->box &&
         a->font == b->font && a->text == b->text && a->background == b->background &&
         a->pageBreak == b->pageBreak && a->list == b->list;
}

void SharedStyles::Release::operator()(StyleRecord* record) const {
  styles->records_.erase(record);
  delete record;
}

std::shared_ptr<StyleRecord> SharedStyles::share(StyleRecord&& record) {
  // A rule's record is its own: its selector parts are its identity.
  if (!record.parts.empty()) return std::make_shared<StyleRecord>(std::move(record));
  if (auto found = records_.find(&record); found != records_.end()) return found->second.lock();
  std::shared_ptr<StyleRecord> shared(new StyleRecord(std::move(record)), Release{shared_from_this()});
  records_.emplace(shared.get(), shared);
  return shared;
}

void SharedStyles::shareStyleOf(CPellin& element) {
  if (element.style && !owner(element.style)) element.style = share(std::move(*element.style));
}

SharedStyles* SharedStyles::owner(const std::shared_ptr<StyleRecord>& record) {
  const Release* release = std::get_deleter<Release>(record);
  return release ? release->styles.get() : nullptr;
}

StyleRecord& ownStyle(CPellin& element) {
  if (!element.style)
    element.style = std::make_shared<StyleRecord>();
  else if (SharedStyles::owner(element.style))
    element.style = std::make_shared<StyleRecord>(*element.style);
  return *element.style;
}

}  // namespace Qorin
