// TavikFactory: resolves family lists to renderers, owns every renderer it
// makes, registers font bytes and finds the per-character fallback faces.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "face_style.h"
#include "free_type_font.h"
#include "itavik.h"
#include "platform/types.h"

namespace Qorin {

class GlyphRenderer;

// The first and last code point of a range a face serves.
struct CodeRange {
  char32_t first, last;
};

// The caller's device context is not kept: measuring needs no reference
// DC here, and drawing goes to the DC each call passes.
struct TavikFactory {
  TavikFactory() = default;
  ~TavikFactory();
  TavikFactory(const TavikFactory&) = delete;
  TavikFactory& operator=(const TavikFactory&) = delete;

  // The exported operations, each under `lock`.
  ITavik* getTavik(std::u16string_view familyList, int32_t size, int32_t weight, int32_t italic);
  // With ranges: one face of a family split by code point.
  void createTavik(std::u16string_view family, const void* data, int32_t size, std::vector<CodeRange> ranges = {});
  void setFallbackFontName(std::u16string_view face);
  bool hasFamily(std::u16string_view family);
  // languageFamily's answer, kept for the factory's life; null for none.
  const char16_t* familyForLanguage(std::u16string_view family, std::u16string_view language);

  // The installed-font renderer that shows a character this face lacks, in
  // a face of the asking face's style where one has it, at the asking
  // renderer's size, weight and italic; null when no installed face has it.
  GlyphRenderer* fallbackRenderer(char32_t character, FaceStyle style, int32_t size, int32_t weight, int32_t italic);

  // Where `asking`, a renderer of a family split by code point, draws a
  // character: `chosen` is the renderer at its size of the family's face
  // registered last that covers the character and has it (`asking` itself
  // for the family's first face), or null when none does.  False for a
  // family of one face.
  bool splitFaceFor(GlyphRenderer& asking, char32_t character, GlyphRenderer*& chosen);

  // The shared FreeType face of an installed font file.
  std::shared_ptr<FreeTypeFont> installedFace(const std::string& path, int index);

  // Face work of every renderer of this factory takes turns here.
  std::mutex faceLock;
  FreeTypeLibrary library;

 private:
  // getTavik's answer worked out from the list.
  ITavik* resolveRenderer(std::u16string_view familyList, int32_t size, int32_t weight, int32_t italic);
  ITavik* selectRenderer(const std::u16string& family, int32_t size, int32_t weight, int32_t italic);
  // Adds a base renderer for every installed face of that name (one per
  // installed family for the empty name) that `families` lacks.
  void enumerate(const std::u16string& name);
  ITavik* sized(const ITavik& base, const std::u16string& key, int32_t size, int32_t weight, int32_t italic);
  // The renderer of a base family at a size, made on first use.
  GlyphRenderer* sizedFamily(const ITavik& base, int32_t size, int32_t weight, int32_t italic);

  std::recursive_mutex lock;
  std::unordered_map<std::string, std::shared_ptr<FreeTypeFont>> installedFaces;  // "path#index"
  // Base renderers by family name: registered bytes, enumerated installed
  // faces and aliases.  Never handed out.
  std::unordered_map<std::u16string, std::unique_ptr<ITavik>> families;
  // The faces of families split by code point, in the order registered:
  // the family's own name for its first face, a name of its own for each
  // later one (a base renderer in `families` too).
  struct SplitFace {
    std::u16string name;
    std::vector<CodeRange> ranges;  // empty: every character
  };
  std::unordered_map<std::u16string, std::vector<SplitFace>> splitFamilies;
  // Names hasFamily found no face for; registering bytes under one removes it.
  std::unordered_set<std::u16string> missingFamilies;
  std::unordered_map<std::u16string, std::u16string> familyLists;              // list text -> resolved family
  // "family\nlanguage" -> the language's family; empty when it keeps its face.
  std::unordered_map<std::u16string, std::u16string> languageFamilies;
  std::unordered_map<std::u16string, std::unique_ptr<ITavik>> sizedRenderers;  // "family/size/weight/italic"
  // What getTavik answered for a list as asked at a size, weight and
  // italic: the layout asks for the same few fonts for every line and text,
  // and an answer never changes once given (resolved lists and sized
  // renderers are kept for the factory's life).
  template <typename List>
  struct AskedFont {
    List list;
    int32_t size, weight, italic;
  };
  struct AskedFontHash {
    using is_transparent = void;
    template <typename List>
    size_t operator()(const AskedFont<List>& font) const {
      return std::hash<std::u16string_view>()(font.list) ^ (size_t(font.size) << 3) ^ (size_t(font.weight) << 17) ^
             size_t(font.italic);
    }
  };
  struct AskedFontEqual {
    using is_transparent = void;
    template <typename A, typename B>
    bool operator()(const AskedFont<A>& a, const AskedFont<B>& b) const {
      return std::u16string_view(a.list) == std::u16string_view(b.list) && a.size == b.size &&
             a.weight == b.weight && a.italic == b.italic;
    }
  };
  std::unordered_map<AskedFont<std::u16string>, ITavik*, AskedFontHash, AskedFontEqual> answered;
  std::u16string fallbackFace;
};

// The face the fallback starts from, as Windows' default GUI font was.
inline constexpr std::u16string_view kDefaultFont = u"Microsoft Sans Serif";

}  // namespace Qorin
