// The drawing behind tavik-render, shared with its golden-image tests: a
// text drawn with Tavik onto white, wrapped by word when a width is given.
#pragma once

#include <memory>
#include <string>

#include "platform/bitmap.h"

namespace lumeno::tools {

struct RenderRequest {
  std::u16string family = u"NanumGothic";  // family list, or the name to register fontBytes under
  std::string fontBytes;                   // a font file's bytes; empty for installed fonts
  int size = 24;
  int weight = 400;
  int italic = 0;
  int width = 0;        // wrap into lines this wide; 0 for one line
  uint32_t format = 0;  // DT_LEFT, DT_CENTER or DT_RIGHT
  std::u16string text;
};

// The drawn text with a margin of 8 pixels; null when no font resolves.
std::unique_ptr<Bitmap> renderText(const RenderRequest& request);

}  // namespace lumeno::tools
