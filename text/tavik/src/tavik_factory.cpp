// The factory: family-list resolution, renderer selection and aliasing,
// font registration, and the per-character fallback.
#include "tavik_factory.h"

#include <algorithm>

#include "free_type_renderer.h"
#include "glyph_renderer.h"
#include "installed_fonts.h"
#include "platform/text.h"
#include "win_font_renderer.h"

namespace Qorin {

namespace {

// Turns a family list with a size, weight and italic into a renderer and keeps what it makes. A
// request goes from the answer cache to the resolved list, then to the sized renderers, and last
// to a base renderer in `families`, which is copied and given its size. Bases come from registered
// bytes, from installed faces looked up on demand, or from a copy of the fallback face stored
// under the missing name. The entry points take the recursive `lock`, and the pointers handed out
// stay owned here until the factory is destroyed.
std::u16string withoutEvery(std::u16string text, std::u16string_view piece) {
  for (size_t at = text.find(piece); at != std::u16string::npos; at = text.find(piece, at))
    text.erase(at, piece.size());
  return text;
}

// Drops quotes wherever they stand but keeps blanks, so the piece ` 'My Font'` becomes ` My Font`
// with its leading blank; enumerate trims that later.
std::u16string withoutQuotes(std::u16string_view piece) {
  std::u16string bare;
  for (char16_t unit : piece) {
    if (unit != u'\'' && unit != u'"') bare += unit;
  }
  return bare;
}

// Family Foo at size 16, weight 700, upright gives `Foo/16/700/0`. Storing and looking up must
// both build the key here, or a renderer would be made twice.
std::u16string rendererKey(const std::u16string& family, int32_t size, int32_t weight, int32_t italic) {
  return lumeno::u16format(u"%s/%d/%d/%d", family.c_str(), size, weight, italic);
}

}  // namespace

// Renderers are released ahead of the faces they share. `library` and `faceLock` are members, so
// they outlive this body and are still there while faces close.
TavikFactory::~TavikFactory() {
  std::lock_guard guard(lock);
  sizedRenderers.clear();
  families.clear();
  installedFaces.clear();
}

// Affects only names not yet resolved: an alias already in `families` keeps the face it was copied
// from.
void TavikFactory::setFallbackFontName(std::u16string_view face) {
  std::lock_guard guard(lock);
  fallbackFace = face;
}

void TavikFactory::createTavik(std::u16string_view family, const void* data, int32_t size,
                               std::vector<CodeRange> ranges) {
  // Every character a split family draws first looks through its ranges.
  constexpr size_t kMaxSplitFaces = 256, kMaxSplitRanges = 4096;
  std::lock_guard guard(lock);
  const std::u16string name(family);
  if (name.empty() || !data || size <= 0) return;
  std::u16string faceName = name;
  size_t rangesKept = 0;
  if (auto known = families.find(name); known != families.end()) {
    // Only a family of registered bytes takes more faces, and only faces
    // that serve ranges of their own.
    if (ranges.empty() || known->second->kind != ITavik::kFontBytes || known->second->familyName != name) return;
    std::vector<SplitFace>& faces = splitFamilies[name];
    if (faces.empty()) faces.push_back(SplitFace{name, {}});
    for (const SplitFace& face : faces) rangesKept += face.ranges.size();
    // Both limits count what earlier calls kept, so a family that has reached either one ignores
    // further faces.
    if (faces.size() >= kMaxSplitFaces || rangesKept >= kMaxSplitRanges) return;
    // The second face of Foo is stored as `Foo`, a line feed and `1`. The number is the count of
    // faces already listed, so it differs for each one added.
    faceName = name + u'\n' + lumeno::utf8ToUtf16(std::to_string(faces.size()));
  }
  // Cuts the ranges to what is left of the family's allowance: with 4000 kept, a face bringing 200
  // keeps its first 96. The check above leaves room for at least one.
  ranges.resize(std::min(ranges.size(), kMaxSplitRanges - rangesKept));
  auto renderer = std::make_unique<CWinFreeTypeImpl>(faceName, *this, data, size_t(size));
  // Bytes that give no usable face leave `families` untouched, so the name can still be registered
  // by a later call.
  if (!renderer->ok) return;
  families.emplace(faceName, std::move(renderer));
  missingFamilies.erase(name);
  if (!ranges.empty()) splitFamilies[name].push_back(SplitFace{faceName, std::move(ranges)});
}

// True with a null `chosen` means the family is split but none of its faces has the character;
// false leaves `chosen` as it was. Later faces carry names of their own that are no key of
// `splitFamilies`, so asking one of them answers false.
bool TavikFactory::splitFaceFor(GlyphRenderer& asking, char32_t character, GlyphRenderer*& chosen) {
  std::lock_guard guard(lock);
  const auto split = splitFamilies.find(asking.familyName);
  if (split == splitFamilies.end()) return false;
  chosen = nullptr;
  // Walks from the newest face to the oldest. A range only makes a face a candidate: if its font
  // lacks the character, the search goes on to older faces.
  for (auto face = split->second.rbegin(); face != split->second.rend() && !chosen; ++face) {
    const bool covers = face->ranges.empty() || std::any_of(face->ranges.begin(), face->ranges.end(), [&](CodeRange r) {
                          return character >= r.first && character <= r.last;
                        });
    if (!covers) continue;
    GlyphRenderer* renderer = &asking;
    if (face->name != asking.familyName) {
      const auto base = families.find(face->name);
      if (base == families.end()) continue;
      renderer = sizedFamily(*base->second, asking.size, asking.weight, asking.italic);
    }
    if (renderer->faceHas(character)) chosen = renderer;
  }
  return true;
}

// A stand-in stored under a name the factory had no face for carries the
// stand-in's own family name, so it does not count as that family.
bool TavikFactory::hasFamily(std::u16string_view family) {
  std::lock_guard guard(lock);
  const std::u16string name = withoutQuotes(lumeno::trim(family));
  if (name.empty() || missingFamilies.contains(name)) return false;
  enumerate(name);
  if (auto known = families.find(name); known != families.end() && known->second->familyName == name) return true;
  missingFamilies.insert(name);
  return false;
}

const char16_t* TavikFactory::familyForLanguage(std::u16string_view family, std::u16string_view language) {
  // The layout asks for every run of text: Korean books, most of what is
  // read, answer here without a look-up.
  if (!languageChoosesFaces(language)) return nullptr;
  std::lock_guard guard(lock);
  std::u16string key(family);
  key += u'\n';
  key += language;
  auto known = languageFamilies.find(key);
  if (known == languageFamilies.end())
    known = languageFamilies.emplace(std::move(key), languageFamily(family, language).value_or(u"")).first;
  // The pointer stays valid because entries are not erased and a rehash does not move them. An
  // empty string records that there is no answer, which spares asking languageFamily again.
  return known->second.empty() ? nullptr : known->second.c_str();
}

ITavik* TavikFactory::getTavik(std::u16string_view familyList, int32_t size, int32_t weight, int32_t italic) {
  std::lock_guard guard(lock);
  if (familyList.empty()) return nullptr;
  // Looks up by view, so a repeated request copies no string.
  if (auto known = answered.find(AskedFont<std::u16string_view>{familyList, size, weight, italic});
      known != answered.end())
    return known->second;
  ITavik* renderer = resolveRenderer(familyList, size, weight, italic);
  // A null answer is not kept, so the same request is worked out afresh next time, when a fallback
  // face may have been set.
  if (renderer) answered.emplace(AskedFont<std::u16string>{std::u16string(familyList), size, weight, italic}, renderer);
  return renderer;
}

// The first name in the list that was itself resolved earlier wins, even over names ahead of it;
// with none, the first name is taken. The outcome is stored for the whole list text, so later
// requests at other sizes get the same family.
ITavik* TavikFactory::resolveRenderer(std::u16string_view familyList, int32_t size, int32_t weight, int32_t italic) {
  const std::u16string listText = withoutEvery(std::u16string(familyList), u"!important");
  std::u16string resolved;
  if (auto known = familyLists.find(listText); known != familyLists.end()) {
    resolved = known->second;
  } else {
    std::optional<std::u16string> first;
    bool found = false;
    // Empty pieces are skipped. `A,,B` yields A, nothing at the second comma, then B; the end of
    // the text counts as a comma and moves `start` past the size, which ends the loop.
    for (size_t start = 0; start <= listText.size() && !found;) {
      const size_t comma = std::min(listText.find(u',', start), listText.size());
      if (comma > start) {
        const std::u16string piece = withoutQuotes(std::u16string_view(listText).substr(start, comma - start));
        if (!first) first = piece;
        if (auto named = familyLists.find(piece); named != familyLists.end()) {
          resolved = named->second;
          found = true;
        }
      }
      start = comma + 1;
    }
    if (!found) resolved = first.value_or(u"");
    familyLists.emplace(listText, resolved);
  }

  const std::u16string key = rendererKey(resolved, size, weight, italic);
  if (auto made = sizedRenderers.find(key); made != sizedRenderers.end()) return made->second.get();
  return selectRenderer(resolved, size, weight, italic);
}

// Callers look for `key` in `sizedRenderers` first. Storing over an existing entry would destroy a
// renderer whose pointer has been handed out.
ITavik* TavikFactory::sized(const ITavik& base, const std::u16string& key, int32_t size, int32_t weight,
                            int32_t italic) {
  auto renderer = base.copy();
  renderer->setFont(size, weight, italic);
  ITavik* handed = renderer.get();
  sizedRenderers[key] = std::move(renderer);
  return handed;
}

ITavik* TavikFactory::selectRenderer(const std::u16string& family, int32_t size, int32_t weight, int32_t italic) {
  const std::u16string key = rendererKey(family, size, weight, italic);
  if (!families.contains(family)) enumerate(family);
  if (auto base = families.find(family); base != families.end()) return sized(*base->second, key, size, weight, italic);

  // Neither registered nor installed: the name becomes an alias of the
  // fallback face, so later requests find it directly.
  const ITavik* stand = nullptr;
  if (!fallbackFace.empty()) {
    enumerate(fallbackFace);
    if (auto found = families.find(fallbackFace); found != families.end()) stand = found->second.get();
  }
  if (!stand) {
    const std::u16string defaultFont(kDefaultFont);
    enumerate(defaultFont);
    if (auto found = families.find(defaultFont); found != families.end()) stand = found->second.get();
  }
  if (!stand) return nullptr;
  const ITavik& alias = *(families[family] = stand->copy());
  return sized(alias, key, size, weight, italic);
}

void TavikFactory::enumerate(const std::u16string& name) {
  if (name.empty()) {
    for (const std::u16string& family : installedFamilies()) {
      if (!families.contains(family))
        families.emplace(family, std::make_unique<CWinFontTavikImpl>(family, family, *this));
    }
    return;
  }
  if (families.contains(name)) return;
  // Blanks around a name in a family list are not part of the face name.
  if (auto face = installedFamily(lumeno::trim(std::u16string_view(name)))) {
    // Stored under the name as asked, blanks included, while the installed family's own name does
    // the drawing.
    families.emplace(name, std::make_unique<CWinFontTavikImpl>(name, *face, *this));
  }
}

GlyphRenderer* TavikFactory::fallbackRenderer(char32_t character, FaceStyle style, int32_t size, int32_t weight,
                                              int32_t italic) {
  std::lock_guard guard(lock);
  const auto face = familyCovering(character, style);
  if (!face) return nullptr;
  enumerate(*face);
  const auto base = families.find(*face);
  if (base == families.end()) return nullptr;
  return sizedFamily(*base->second, size, weight, italic);
}

GlyphRenderer* TavikFactory::sizedFamily(const ITavik& base, int32_t size, int32_t weight, int32_t italic) {
  const std::u16string key = rendererKey(base.familyName, size, weight, italic);
  if (auto made = sizedRenderers.find(key); made != sizedRenderers.end()) {
    // The cast is unchecked: whatever is put into `families` has to be a GlyphRenderer.
    return static_cast<GlyphRenderer*>(made->second.get());
  }
  return static_cast<GlyphRenderer*>(sized(base, key, size, weight, italic));
}

// Reached again on the same thread when sized calls setFont under `lock`, hence the recursive
// mutex. A file that fails to open is not remembered and is tried again on the next call.
std::shared_ptr<FreeTypeFont> TavikFactory::installedFace(const std::string& path, int index) {
  std::lock_guard guard(lock);
  const std::string key = path + "#" + std::to_string(index);
  if (auto open = installedFaces.find(key); open != installedFaces.end()) return open->second;
  auto font = FreeTypeFont::fromFile(library.get(), path, index);
  if (font) installedFaces.emplace(key, font);
  return font;
}

}  // namespace Qorin
