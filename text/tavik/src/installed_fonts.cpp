// Font look-ups through fontconfig.  fontconfig is safe to call from several
// threads; the per-character cache has a lock of its own.
#include "installed_fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/text.h"

namespace Qorin {

namespace {

struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;
struct FontSetDeleter {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
using FontSet = std::unique_ptr<FcFontSet, FontSetDeleter>;
struct ObjectSetDeleter {
  void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};
struct CharSetDeleter {
  void operator()(FcCharSet* set) const { FcCharSetDestroy(set); }
};

struct Alias {
  std::u16string_view windowsName;
  std::u16string_view installedName;
};
constexpr std::array kAliases = {
    Alias{u"Microsoft Sans Serif", u"NanumGothic"}, Alias{u"굴림", u"NanumGothic"},
    Alias{u"돋움", u"NanumGothic"},                   Alias{u"맑은 고딕", u"NanumGothic"},
    Alias{u"바탕", u"NanumMyeongjo"},                 Alias{u"궁서", u"NanumMyeongjo"},
};
// Names that stand for fontconfig's best match of the name.
constexpr std::array<std::u16string_view, 6> kMatchedNames = {u"Microsoft Sans Serif", u"sans-serif", u"serif",
                                                              u"monospace", u"cursive", u"fantasy"};

void initialise() {
  static std::once_flag once;
  std::call_once(once, [] { FcInit(); });
}

std::string utf8(std::u16string_view text) { return lumeno::utf16ToUtf8(text); }

const FcChar8* fc(const std::string& text) { return reinterpret_cast<const FcChar8*>(text.c_str()); }

Pattern scalablePattern() {
  Pattern pattern(FcPatternCreate());
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  return pattern;
}

std::optional<std::u16string> familyOf(FcPattern* font) {
  FcChar8* family = nullptr;
  if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch) return std::nullopt;
  return lumeno::utf8ToUtf16(reinterpret_cast<const char*>(family));
}

bool isInstalled(std::u16string_view name) {
  Pattern pattern = scalablePattern();
  const std::string family = utf8(name);
  FcPatternAddString(pattern.get(), FC_FAMILY, fc(family));
  std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
  FontSet fonts(FcFontList(nullptr, pattern.get(), objects.get()));
  return fonts && fonts->nfont > 0;
}

std::optional<std::u16string> bestMatch(std::u16string_view name) {
  Pattern pattern = scalablePattern();
  const std::string family = utf8(name);
  FcPatternAddString(pattern.get(), FC_FAMILY, fc(family));
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result;
  Pattern font(FcFontMatch(nullptr, pattern.get(), &result));
  if (!font) return std::nullopt;
  return familyOf(font.get());
}

}  // namespace

std::optional<std::u16string> installedFamily(std::u16string_view name) {
  initialise();
  if (name.empty()) return std::nullopt;
  if (isInstalled(name)) return std::u16string(name);
  for (const Alias& alias : kAliases) {
    if (lumeno::equalsIgnoreCase(alias.windowsName, name) && isInstalled(alias.installedName)) {
      return std::u16string(alias.installedName);
    }
  }
  for (std::u16string_view matched : kMatchedNames) {
    if (lumeno::equalsIgnoreCase(matched, name)) {
      return bestMatch(lumeno::equalsIgnoreCase(name, kMatchedNames[0]) ? u"sans-serif" : name);
    }
  }
  return std::nullopt;
}

std::vector<std::u16string> installedFamilies() {
  initialise();
  Pattern pattern = scalablePattern();
  std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
  FontSet fonts(FcFontList(nullptr, pattern.get(), objects.get()));
  std::vector<std::u16string> families;
  std::unordered_set<std::u16string> seen;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    if (auto family = familyOf(fonts->fonts[i]); family && seen.insert(*family).second) families.push_back(*family);
  }
  return families;
}

std::optional<FaceFile> matchFace(std::u16string_view family, int weight, bool italic) {
  initialise();
  Pattern pattern = scalablePattern();
  const std::string name = utf8(family);
  FcPatternAddString(pattern.get(), FC_FAMILY, fc(name));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(std::clamp(weight, 1, 1000)));
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result;
  Pattern font(FcFontMatch(nullptr, pattern.get(), &result));
  FcChar8* file = nullptr;
  if (!font || FcPatternGetString(font.get(), FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
  FaceFile face;
  face.path = reinterpret_cast<const char*>(file);
  FcPatternGetInteger(font.get(), FC_INDEX, 0, &face.index);
  int matchedWeight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(font.get(), FC_WEIGHT, 0, &matchedWeight);
  FcPatternGetInteger(font.get(), FC_SLANT, 0, &slant);
  face.bold = FcWeightToOpenType(matchedWeight) >= 600;
  face.italic = slant != FC_SLANT_ROMAN;
  return face;
}

std::optional<std::u16string> familyCovering(char32_t character) {
  static std::mutex cacheLock;
  static std::unordered_map<char32_t, std::optional<std::u16string>> cache;
  {
    std::lock_guard lock(cacheLock);
    if (auto found = cache.find(character); found != cache.end()) return found->second;
  }
  initialise();
  // Start from the face Windows' fallback started from, so Hangul lands in
  // the Korean face where it is installed.
  Pattern pattern = scalablePattern();
  const std::string start = utf8(installedFamily(u"Microsoft Sans Serif").value_or(u"sans-serif"));
  FcPatternAddString(pattern.get(), FC_FAMILY, fc(start));
  std::unique_ptr<FcCharSet, CharSetDeleter> wanted(FcCharSetCreate());
  FcCharSetAddChar(wanted.get(), character);
  FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get());
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result;
  FontSet fonts(FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result));
  std::optional<std::u16string> family;
  for (int i = 0; fonts && i < fonts->nfont && !family; ++i) {
    FcCharSet* has = nullptr;
    FcBool scalable = FcFalse;
    if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar(has, character) &&
        FcPatternGetBool(fonts->fonts[i], FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable) {
      family = familyOf(fonts->fonts[i]);
    }
  }
  std::lock_guard lock(cacheLock);
  cache.emplace(character, family);
  return family;
}

}  // namespace Qorin
