// TavikFactory: resolves family lists to renderers, owns every renderer it
// makes, registers font bytes and finds the per-character fallback faces.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "free_type_font.h"
#include "itavik.h"
#include "platform/types.h"

namespace Qorin {

class GlyphRenderer;

// The caller's device context is not kept: measuring needs no reference
// DC here, and drawing goes to the DC each call passes.
struct TavikFactory {
  TavikFactory() = default;
  ~TavikFactory();
  TavikFactory(const TavikFactory&) = delete;
  TavikFactory& operator=(const TavikFactory&) = delete;

  // The exported operations, each under `lock`.
  ITavik* getTavik(std::u16string_view familyList, int32_t size, int32_t weight, int32_t italic);
  void createTavik(std::u16string_view family, const void* data, int32_t size);
  void setFallbackFontName(std::u16string_view face);

  // The installed-font renderer that shows a character this face lacks, at
  // the asking renderer's size, weight and style; null when no installed
  // face has it.
  GlyphRenderer* fallbackRenderer(char32_t character, int32_t size, int32_t weight, int32_t italic);

  // The shared FreeType face of an installed font file.
  std::shared_ptr<FreeTypeFont> installedFace(const std::string& path, int index);

  // Face work of every renderer of this factory takes turns here.
  std::mutex faceLock;
  FreeTypeLibrary library;

 private:
  ITavik* selectRenderer(const std::u16string& family, int32_t size, int32_t weight, int32_t italic);
  // Adds a base renderer for every installed face of that name (one per
  // installed family for the empty name) that `families` lacks.
  void enumerate(const std::u16string& name);
  ITavik* sized(const ITavik& base, const std::u16string& key, int32_t size, int32_t weight, int32_t italic);

  std::recursive_mutex lock;
  std::unordered_map<std::string, std::shared_ptr<FreeTypeFont>> installedFaces;  // "path#index"
  // Base renderers by family name: registered bytes, enumerated installed
  // faces and aliases.  Never handed out.
  std::unordered_map<std::u16string, std::unique_ptr<ITavik>> families;
  std::unordered_map<std::u16string, std::u16string> familyLists;              // list text -> resolved family
  std::unordered_map<std::u16string, std::unique_ptr<ITavik>> sizedRenderers;  // "family/size/weight/italic"
  std::u16string fallbackFace;
};

// The face the fallback starts from, as Windows' default GUI font was.
inline constexpr std::u16string_view kDefaultFont = u"Microsoft Sans Serif";

}  // namespace Qorin
