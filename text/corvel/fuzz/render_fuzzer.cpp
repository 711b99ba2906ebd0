// Fuzz target through the EpubRender_ exports: the input is an XHTML
// document loaded into a render object with the fixed-advance renderers,
// then every page (up to 20) is drawn with a highlight into a recording
// device context and asked for points, words, sentences, labels and scrap
// text; the page size then shrinks to the smallest allowed and it all runs
// again, then once more with the document pre-paginated.  Crashes and
// sanitizer reports are the failures.
#include <cstddef>
#include <cstdint>
#include <string>

#include "corvel/epub_render.h"
#include "platform/device_context.h"
#include "render_fixture.h"

namespace {

void exercise(EpubRender* render, const char16_t* name) {
  auto dc = lumeno::DeviceContext::createRecording();
  const RECT area{0, 0, 300, 240};
  const int32_t pages = EpubRender_getPageLength(render, name);
  const int32_t total = EpubRender_getObjectIndex(render, name, pages);
  EpubRender_addScrap(render, name, EPUB_SCRAP_FILL, total / 3, total - 1, 0xFF, 128);
  EpubRender_setSearchDrawItem(render, name, 0, total);
  for (int32_t page = 0; page < pages && page < 20; ++page) {
    EpubRender_draw(render, name, page, dc.get(), &area, nullptr, nullptr);
    for (int y = 0; y < 240; y += 37) {
      for (int x = 0; x < 300; x += 41) {
        POINT point{x, y};
        EpubObjectInfo info{};
        EpubRender_getObjectInfo(render, name, page, &point, &info, uint8_t(x % 2));
        EpubRender_getImage(render, name, page, &point);
        EpubRender_getHref(render, name, page, &point);
      }
    }
    EpubSentence sentence{};
    EpubRender_getSentence(render, name, page, EpubRender_getObjectIndex(render, name, page), 0, &sentence);
    EpubRender_getFirstStringPage(render, name, page);
    dc->clearRecorded();
  }
  EpubRender_drawSelectionBox(render, name, dc.get(), &area, 1, total, 0x808080, 64);
  EpubRender_getScrapText(render, name, 0, total);
  for (int32_t index = 0; index < total && index < 200; index += 7)
    EpubRender_convertObjectIndexUTF16(render, name, EpubRender_convertObjectIndexUTF8(render, name, index));
  EpubRender_clearScrap(render, name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  Qorin::RenderFixture fixture;
  const char16_t* name = u"OEBPS/doc.xhtml";
  if (!fixture.load(name, std::string(reinterpret_cast<const char*>(data), size))) return 0;
  EpubRender_setUseOnlyThisTextAlign(fixture.render, EPUB_TEXT_ALIGN_JUSTIFY, size % 2);
  exercise(fixture.render, name);
  SIZE tiny{150, 80};
  EpubRender_calcPageSize(fixture.render, &tiny, 1);
  exercise(fixture.render, name);
  // Once more as a pre-paginated page, at its viewport's size.
  EpubRender_setFixedLayout(fixture.render, name, 1);
  exercise(fixture.render, name);
  return 0;
}
