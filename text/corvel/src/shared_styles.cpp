#include "corvel/shared_styles.h"

#include <tuple>

namespace Qorin {

namespace {

class Mixer {
 public:
  void add(size_t value) { hash_ ^= value + 0x9e3779b97f4a7c15ULL + (hash_ << 6) + (hash_ >> 2); }
  // A text by its length and its ends: cheap, and the same for equal texts.
  void add(const SharedText& text) {
    if (text.empty()) return;
    const std::u16string& letters = text.str();
    add(letters.size() << 32 | size_t(letters.front()) << 16 | letters.back());
  }
  size_t value() const { return hash_; }

 private:
  size_t hash_ = 0;
};

}  // namespace

// Equal records give equal hashes: only values equality compares go in,
// and the texts by their letters.  Not every member is taken; the ones
// that tell records apart in books are, each cheaply, as every element's
// record is looked up once it is styled and whenever layout changes it.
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
  for (int32_t pixels : {box.widthPx, box.heightPx, box.maxWidthPx, box.minWidthPx})
    mix.add(static_cast<size_t>(pixels));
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
  return a->selectorText == b->selectorText && a->box == b->box && a->font == b->font && a->text == b->text &&
         a->background == b->background && a->pageBreak == b->pageBreak && a->list == b->list;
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

size_t SharedStyles::slotOf(const StyleRecord* from, const PixelChange& change) {
  Mixer mix;
  mix.add(reinterpret_cast<uintptr_t>(from) >> 4);
  mix.add(static_cast<size_t>(change.place));
  for (int32_t value : change.values) mix.add(static_cast<size_t>(value));
  return mix.value() % std::tuple_size_v<decltype(changes_)>;
}

std::shared_ptr<StyleRecord> SharedStyles::changed(const std::shared_ptr<StyleRecord>& from,
                                                   const PixelChange& change) const {
  const Change& known = changes_[slotOf(from.get(), change)];
  // A record still held is the one remembered: its address was not reused.
  if (known.from != from.get() || known.change != change || known.fromHeld.expired()) return nullptr;
  return known.to;
}

void SharedStyles::rememberChange(const std::shared_ptr<StyleRecord>& from, const PixelChange& change,
                                  const std::shared_ptr<StyleRecord>& to) {
  changes_[slotOf(from.get(), change)] = Change{from.get(), from, to, change};
}

StyleRecord& ownStyle(CPellin& element) {
  if (!element.style)
    element.style = std::make_shared<StyleRecord>();
  else if (SharedStyles::owner(element.style))
    element.style = std::make_shared<StyleRecord>(*element.style);
  return *element.style;
}

}  // namespace Qorin
