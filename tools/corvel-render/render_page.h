// The drawing behind corvel-render, shared with its golden-image tests: one
// page of an XHTML file laid out by Corvel with installed fonts and drawn
// onto white.  The file's folder serves as the package: style sheets and
// images are read from beside it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/bitmap.h"

namespace lumeno::tools {

struct PageRequest {
  std::filesystem::path file;
  int page = 0;
  int width = 600;
  int height = 800;
  std::u16string fontFamily = u"NanumGothic";
  std::u16string fontSize = u"18px";
  std::u16string lineHeight = u"normal";
};

struct RenderedPage {
  std::unique_ptr<Bitmap> bitmap;  // null on failure
  int pageCount = 0;
  std::string error;
};

RenderedPage renderPage(const PageRequest& request);

}  // namespace lumeno::tools
