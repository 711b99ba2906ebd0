// The installed-font measuring context: fonts through Tavik (fontconfig and
// FreeType, with the project's alias table for Windows face names), at the
// 96 dots per inch the reader lays out at.  Extents are remembered per
// renderer and character, since a book measures the same few hundred
// characters millions of times.
#include <unordered_map>

#include "tavik/tavik.h"
#include "xmlbook/qzx_measure_context.h"

namespace Qorin {

namespace {

constexpr int32_t kScreenDpi = 96;
// LOGFONT height 0 asks for the platform's default: 12 points at 96 dpi.
constexpr int32_t kDefaultPixelSize = 16;

class InstalledFontMeasureContext final : public QzxMeasureContext {
 public:
  InstalledFontMeasureContext() : factory_(TavikFactory_new(nullptr)) {}
  ~InstalledFontMeasureContext() override { TavikFactory_free(&factory_); }

  int32_t PixelsPerInchY() const override { return kScreenDpi; }

  void SelectFont(const LOGFONTW& font) override {
    // LOGFONT: negative is the character height, positive the cell height;
    // Tavik takes them the other way round.
    const int32_t size = font.lfHeight == 0 ? kDefaultPixelSize : -font.lfHeight;
    ITavik* tavik = TavikFactory_getTavik(factory_, font.lfFaceName[0] ? font.lfFaceName : u"sans-serif", size,
                                          font.lfWeight >= 600 ? 700 : 400, font.lfItalic ? 1 : 0);
    current_ = tavik;
    extents_ = &cache_[tavik];
  }

  SIZE TextExtent(char16_t character) override {
    if (!current_) return {0, 0};
    const auto found = extents_->find(character);
    if (found != extents_->end()) return found->second;
    SIZE size{0, 0};
    if (!Tavik_getSize(current_, &character, 1, &size)) size = {0, 0};
    extents_->emplace(character, size);
    return size;
  }

 private:
  TavikFactory* factory_;
  ITavik* current_ = nullptr;
  std::unordered_map<char16_t, SIZE>* extents_ = nullptr;
  std::unordered_map<ITavik*, std::unordered_map<char16_t, SIZE>> cache_;
};

}  // namespace

std::unique_ptr<QzxMeasureContext> CreateInstalledFontMeasureContext() {
  return std::make_unique<InstalledFontMeasureContext>();
}

}  // namespace Qorin
