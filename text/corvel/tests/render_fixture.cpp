// The in-memory package behind a render object for tests.
#include "render_fixture.h"

#include <regex>

#include "platform/device_context.h"

#include "fixed_glyphs.h"
#include "render_object.h"

namespace Qorin {

namespace {

// Backs a render object with maps held in memory, so tests can lay out and draw documents without
// touching the disk. The engine calls back with the fixture as userData; the callbacks answer from
// its maps and log reads and drawn images for tests to check. load() puts a document in the same
// map before handing it to the engine, and drawnTexts() draws a page and parses the text runs back
// out of the recorded log.
bool readFile(void* userData, const char16_t* path, const uint8_t** data, uint32_t* size) {
  auto& fixture = *static_cast<RenderFixture*>(userData);
  // Logged before the lookup, so a path that is not found is listed too.
  fixture.reads.emplace_back(path);
  auto found = fixture.files.find(path);
  // On success the caller gets a pointer into the map's own string, valid only until that entry is
  // changed or removed.
  if (found == fixture.files.end()) return false;
  *data = reinterpret_cast<const uint8_t*>(found->second.data());
  *size = uint32_t(found->second.size());
  return true;
}

bool imageSize(void* userData, const char16_t* path, SIZE* size) {
  auto& fixture = *static_cast<RenderFixture*>(userData);
  auto found = fixture.imageSizes.find(path);
  // A data: URL is found by its media type alone.
  const std::u16string_view text(path);
  // The exact path is tried first; the fallback key runs up to the first comma, or is the whole
  // text if there is none.
  if (found == fixture.imageSizes.end() && text.starts_with(u"data:"))
    found = fixture.imageSizes.find(std::u16string(text.substr(0, text.find(u','))));
  if (found == fixture.imageSizes.end()) return false;
  *size = found->second;
  return true;
}

bool drawImage(void* userData, const char16_t* path, HDC, const RECT* rect) {
  static_cast<RenderFixture*>(userData)->drawnImages.emplace_back(path, *rect);
  return true;
}

}  // namespace

RenderFixture::RenderFixture(int32_t pageWidth, int32_t pageHeight, const char16_t* fontSize, int32_t keptLayouts)
    : page{0, 0, pageWidth, pageHeight} {
  EpubRenderSettings settings{};
  settings.readFile = readFile;
  settings.imageSize = imageSize;
  settings.drawImage = drawImage;
  // The callbacks cast this back to the fixture, so it must stay at one address; the deleted copy
  // operations help keep it there.
  settings.userData = this;
  settings.fontFamily = u"Fixed";
  settings.fontSize = fontSize;
  settings.lineHeight = u"normal";
  settings.pageWidth = pageWidth;
  settings.pageHeight = pageHeight;
  settings.useEmbeddedFonts = 1;
  settings.keptLayouts = keptLayouts;
  render = EpubRender_new(&settings);
  // Set before any document is loaded, so layout measures with the fixed advances.
  if (render) render->setGlyphSource(std::make_unique<FixedGlyphSource>());
}

RenderFixture::~RenderFixture() { EpubRender_free(&render); }

bool RenderFixture::load(const std::u16string& name, const std::string& text) {
  files[name] = text;
  const std::string& bytes = files[name];
  return EpubRender_xhtml(render, name.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()),
                          nullptr, nullptr);
}

std::string paragraphs(int count, const std::string& head) {
  std::string body;
  for (int i = 1; i <= count; ++i) body += "<p>Paragraph " + std::to_string(i) + " has some words in it.</p>\n";
  return xhtml(body, head);
}

std::string xhtml(const std::string& body, const std::string& head) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>" + head +
         "</head><body>" + body + "</body></html>";
}

std::vector<DrawnText> drawnTexts(RenderFixture& fixture, const std::u16string& doc, int32_t page) {
  auto dc = lumeno::DeviceContext::createRecording();
  // A failed draw gives the same empty list as a page without text.
  if (!EpubRender_draw(fixture.render, doc.c_str(), page, dc.get(), &fixture.page, nullptr, nullptr)) return {};
  static const std::regex kRun(R"re(^\s*text (-?\d+),(-?\d+),-?\d+,-?\d+ \S+ size (\d+) "(.*)" format \d+$)re");
  std::vector<DrawnText> runs;
  for (const std::string& line : dc->recorded()) {
    std::smatch m;
    // `text 8,22,48,42 #000000 size 20 "Word" format 0` yields left 8, size 20, "Word", top 22; a
    // line that does not match in full is skipped.
    if (std::regex_match(line, m, kRun)) runs.push_back({std::stoi(m[1]), std::stoi(m[3]), m[4], std::stoi(m[2])});
  }
  return runs;
}

}  // namespace Qorin
