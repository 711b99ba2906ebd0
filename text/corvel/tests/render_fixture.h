// A render object over an in-memory package for the tests of the exports:
// files and image sizes by package path, a count of the files read, the
// images the engine asked the host to draw, and renderers with fixed
// advances (a 20 px font advances 10 px a letter, 5 px a space, 20 px a
// Hangul syllable; ascent 15, descent 5).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "corvel/epub_render.h"

namespace Qorin {

struct RenderFixture {
  // keptLayouts: how many documents keep their boxes (0: all).
  explicit RenderFixture(int32_t pageWidth = 300, int32_t pageHeight = 240, const char16_t* fontSize = u"20px",
                         int32_t keptLayouts = 0);
  ~RenderFixture();
  RenderFixture(const RenderFixture&) = delete;
  RenderFixture& operator=(const RenderFixture&) = delete;

  // Adds the file and loads it as a document.
  bool load(const std::u16string& name, const std::string& xhtml);

  RECT page;  // the page the render lays out, at the origin
  EpubRender* render = nullptr;
  std::map<std::u16string, std::string> files;
  std::map<std::u16string, SIZE> imageSizes;  // a data: URL's under its media type ("data:image/png")
  std::vector<std::u16string> reads;          // paths asked for, in order
  std::vector<std::pair<std::u16string, RECT>> drawnImages;
};

// A run of text the first page of a document draws: where it starts, its
// font size and its text, and its top.
struct DrawnText {
  int32_t left = 0;
  int32_t size = 0;
  std::string text;
  int32_t top = 0;
};
// The text runs of page `page` of `doc`, drawn into the fixture's page.
std::vector<DrawnText> drawnTexts(RenderFixture& fixture, const std::u16string& doc, int32_t page = 0);

// A body of `count` paragraphs "Paragraph n has some words in it." (n from 1).
std::string paragraphs(int count, const std::string& head = "");
// An XHTML document around a body text.
std::string xhtml(const std::string& body, const std::string& head = "");

}  // namespace Qorin
