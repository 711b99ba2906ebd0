// Font look-ups through fontconfig.  fontconfig is safe to call from several
// threads; the per-character cache has a lock of its own.
#include "installed_fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "font_file.h"
#include "free_type_font.h"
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

struct Alias {
  std::u16string_view windowsName;
  std::u16string_view installedName;
};
constexpr std::array kAliases = {
    Alias{u"Microsoft Sans Serif", u"NanumGothic"},
    Alias{u"굴림", u"NanumGothic"},
    Alias{u"돋움", u"NanumGothic"},
    Alias{u"맑은 고딕", u"NanumGothic"},
    Alias{u"바탕", u"NanumMyeongjo"},
    Alias{u"궁서", u"NanumMyeongjo"},
};
// Names that stand for fontconfig's best match of the name.
constexpr std::array<std::u16string_view, 6> kMatchedNames = {
    u"Microsoft Sans Serif", u"sans-serif", u"serif", u"monospace", u"cursive", u"fantasy"};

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

// fontconfig's best installed family for a name, for text of a language
// when one is given (a fontconfig language: "fr", "zh-tw").
std::optional<std::u16string> bestMatch(std::u16string_view name, const std::string& language = "") {
  Pattern pattern = scalablePattern();
  const std::string family = utf8(name);
  FcPatternAddString(pattern.get(), FC_FAMILY, fc(family));
  if (!language.empty()) FcPatternAddString(pattern.get(), FC_LANG, fc(language));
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

namespace {

// The language as fontconfig names it: the primary subtag, lower case, and
// for Chinese the script or region that decides between its faces; nullopt
// for Korean, which keeps the alias table's faces, and for tags that name
// no language.
std::optional<std::string> fontconfigLanguage(std::u16string_view tag) {
  std::string lowered;
  for (char16_t unit : lumeno::trim(tag)) {
    if (unit > 0x7F) return std::nullopt;
    lowered += unit == u'_' ? '-' : char(std::tolower(int(unit)));
  }
  const std::string primary = lowered.substr(0, lowered.find('-'));
  if (primary.size() < 2 || primary.size() > 3 ||
      !std::ranges::all_of(primary, [](char c) { return c >= 'a' && c <= 'z'; }))
    return std::nullopt;
  if (primary == "ko" || primary == "und" || primary == "mul" || primary == "zxx") return std::nullopt;
  if (primary != "zh") return primary;
  const auto hasSubtag = [&](std::string_view subtag) {
    for (size_t start = 0; start < lowered.size();) {
      const size_t dash = std::min(lowered.find('-', start), lowered.size());
      if (std::string_view(lowered).substr(start, dash - start) == subtag) return true;
      start = dash + 1;
    }
    return false;
  };
  if (hasSubtag("hk") || hasSubtag("mo")) return "zh-hk";
  if (hasSubtag("hant") || hasSubtag("tw")) return "zh-tw";
  return "zh-cn";
}

// The generic family a family name stands for when the language chooses
// the face; nullopt for a face of its own.
std::optional<std::u16string_view> genericFamily(std::u16string_view family) {
  const std::u16string_view name = lumeno::trim(family);
  for (std::u16string_view generic : kMatchedNames) {
    if (generic != kMatchedNames[0] && lumeno::equalsIgnoreCase(generic, name)) return generic;
  }
  std::u16string solid;
  for (char16_t unit : name) {
    if (unit != u' ') solid += unit;
  }
  if (lumeno::equalsIgnoreCase(solid, kDefaultBookFace) || solid == u"나눔명조") return u"serif";
  return std::nullopt;
}

}  // namespace

bool languageChoosesFaces(std::u16string_view language) { return fontconfigLanguage(language).has_value(); }

std::optional<std::u16string> languageFamily(std::u16string_view family, std::u16string_view language) {
  const auto generic = genericFamily(family);
  if (!generic) return std::nullopt;
  const auto fcLanguage = fontconfigLanguage(language);
  if (!fcLanguage) return std::nullopt;
  initialise();
  return bestMatch(*generic, *fcLanguage);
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
  return face;
}

namespace {

// Every scalable installed face in fontconfig's order of preference from
// the face Windows' fallback started at ("Microsoft Sans Serif", so Hangul
// lands in the Korean face where it is installed), with its family, and its
// style once the fallback has needed it.
struct FallbackOrder {
  FontSet fonts;
  std::vector<std::u16string> families;
  std::vector<std::optional<FaceStyle>> styles;
};

FallbackOrder& fallbackOrder() {
  static FallbackOrder order = [] {
    initialise();
    Pattern pattern = scalablePattern();
    const std::string start = utf8(installedFamily(u"Microsoft Sans Serif").value_or(u"sans-serif"));
    FcPatternAddString(pattern.get(), FC_FAMILY, fc(start));
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result;
    FallbackOrder made{FontSet(FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result)), {}, {}};
    for (int i = 0; made.fonts && i < made.fonts->nfont; ++i) {
      made.families.push_back(familyOf(made.fonts->fonts[i]).value_or(u""));
    }
    made.styles.resize(made.families.size());
    return made;
  }();
  return order;
}

bool covers(FcPattern* font, char32_t character) {
  FcCharSet* has = nullptr;
  FcBool scalable = FcFalse;
  return FcPatternGetCharSet(font, FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar(has, character) &&
         FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable;
}

// The style of a face of the order, read from its file's tables the first
// time (FreeType opens the face only for a file of another kind).
FaceStyle styleAt(FallbackOrder& order, int i) {
  std::optional<FaceStyle>& style = order.styles[size_t(i)];
  if (style) return *style;
  style = FaceStyle::Unknown;
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(order.fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch) return *style;
  FcPatternGetInteger(order.fonts->fonts[i], FC_INDEX, 0, &index);
  const std::string path = reinterpret_cast<const char*>(file);
  const auto mapped = FontFile::open(path);
  if (!mapped) return *style;
  // The index's high bits name an instance of a variable face: same tables.
  if (auto read = sfntFaceStyle(mapped->bytes(), index & 0xFFFF)) {
    style = *read;
  } else {
    static FreeTypeLibrary library;
    if (auto font = FreeTypeFont::fromFile(library.get(), path, index)) style = faceStyleOf(font->face());
  }
  return *style;
}

int faceCovering(FallbackOrder& order, char32_t character, FaceStyle wanted) {
  int first = -1;
  for (int i = 0; order.fonts && i < order.fonts->nfont; ++i) {
    if (order.families[size_t(i)].empty() || !covers(order.fonts->fonts[i], character)) continue;
    if (first < 0) first = i;
    if (wanted == FaceStyle::Unknown || styleAt(order, i) == wanted) return i;
  }
  return first;
}

}  // namespace

std::optional<std::u16string> familyCovering(char32_t character, FaceStyle wanted) {
  // The order is made once; only its styles fill in later, under the lock.
  FallbackOrder& order = fallbackOrder();
  static std::mutex cacheLock;
  static std::unordered_map<uint64_t, int> cache;  // index in the order; -1 for none
  const uint64_t key = uint64_t(character) << 2 | uint64_t(wanted);
  std::lock_guard lock(cacheLock);
  auto found = cache.find(key);
  if (found == cache.end()) found = cache.emplace(key, faceCovering(order, character, wanted)).first;
  if (found->second < 0) return std::nullopt;
  return order.families[size_t(found->second)];
}

}  // namespace Qorin
