// Draws a text with Tavik the way a caller of the library does: a factory
// on a memory DC, a renderer from a family list, line fitting, Tavik_draw.
#include "render_text.h"

#include <algorithm>
#include <vector>

#include "platform/device_context.h"
#include "tavik/tavik.h"

namespace lumeno::tools {

namespace {

// Lines of the text: whole when no width is given, else as many units per
// line as fit by word (at least one, so a too-narrow width still ends).
std::vector<std::u16string> wrap(Qorin::ITavik* tavik, const std::u16string& text, int width) {
  if (width == 0) return {text};
  std::vector<std::u16string> lines;
  for (size_t start = 0; start < text.size();) {
    SIZE used{};
    const int32_t remaining = int32_t(text.size() - start);
    int32_t taken = Tavik_getLineSize(tavik, text.data() + start, remaining, width, &used, false);
    if (taken == 0) taken = std::max(1, Tavik_getLineSize(tavik, text.data() + start, remaining, width, &used, true));
    lines.push_back(text.substr(start, size_t(taken)));
    start += size_t(taken);
  }
  return lines;
}

struct FactoryOwner {
  Qorin::TavikFactory* factory;
  ~FactoryOwner() { TavikFactory_free(&factory); }
};

}  // namespace

std::unique_ptr<Bitmap> renderText(const RenderRequest& request) {
  DeviceContext dc;
  FactoryOwner owner{TavikFactory_new(&dc)};
  if (!owner.factory) return nullptr;
  if (!request.fontBytes.empty()) {
    TavikFactory_createTavik(owner.factory, request.family.c_str(), request.fontBytes.data(),
                             int32_t(request.fontBytes.size()));
  }
  Qorin::ITavik* tavik =
      TavikFactory_getTavik(owner.factory, request.family.c_str(), request.size, request.weight, request.italic);
  if (!tavik) return nullptr;

  const std::vector<std::u16string> lines = wrap(tavik, request.text, request.width);
  const Qorin::TavikMetrics* metrics = Tavik_getMetrics(tavik);
  const int lineHeight = std::max(1, metrics->ascent + metrics->descent + metrics->externalLeading);
  int textWidth = request.width;
  for (const auto& line : lines) {
    SIZE size{};
    Tavik_getSize(tavik, line.data(), int32_t(line.size()), &size);
    textWidth = std::max(textWidth, int(size.cx));
  }
  constexpr int kMargin = 8;
  auto surface = Bitmap::create(textWidth + 2 * kMargin, int(lines.size()) * lineHeight + 2 * kMargin);
  if (!surface) return nullptr;
  surface->fill(0xFFFFFFFF);
  dc.selectBitmap(surface.get());
  dc.setBkMode(TRANSPARENT);
  dc.setTextColor(RGB(0x20, 0x20, 0x30));
  for (size_t i = 0; i < lines.size(); ++i) {
    RECT rect{kMargin, kMargin + int(i) * lineHeight, kMargin + textWidth, kMargin + int(i + 1) * lineHeight};
    Tavik_draw(tavik, lines[i].data(), int32_t(lines[i].size()), &dc, &rect, request.format);
  }
  dc.selectBitmap(nullptr);
  return surface;
}

}  // namespace lumeno::tools
