// corvel-render: lays out an XHTML file with Corvel and draws one page into
// a PNG, for looking at pages and for making the golden images of its tests.
//
//   corvel-render FILE.xhtml [--page N] [--width PIXELS] [--height PIXELS]
//                 [--family LIST] [--size CSS-LENGTH] --out PAGE.png
//
// Style sheets and images linked from the file are read from beside it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/image_codec.h"
#include "platform/text.h"
#include "render_page.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: corvel-render FILE.xhtml [--page N] [--width PIXELS] [--height PIXELS]\n"
               "                     [--family LIST] [--size CSS-LENGTH] --out PAGE.png\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  lumeno::tools::PageRequest request;
  std::string output;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--page" && hasValue)
      request.page = std::atoi(argv[++i]);
    else if (arg == "--width" && hasValue)
      request.width = std::atoi(argv[++i]);
    else if (arg == "--height" && hasValue)
      request.height = std::atoi(argv[++i]);
    else if (arg == "--family" && hasValue)
      request.fontFamily = lumeno::utf8ToUtf16(argv[++i]);
    else if (arg == "--size" && hasValue)
      request.fontSize = lumeno::utf8ToUtf16(argv[++i]);
    else if (arg == "--out" && hasValue)
      output = argv[++i];
    else if (arg.rfind("--", 0) != 0 && request.file.empty())
      request.file = arg;
    else
      return usage();
  }
  if (request.file.empty() || output.empty()) return usage();
  lumeno::tools::RenderedPage page = lumeno::tools::renderPage(request);
  if (!page.bitmap) {
    std::fprintf(stderr, "corvel-render: %s\n", page.error.c_str());
    return 1;
  }
  if (!lumeno::writePng(*page.bitmap, output)) {
    std::fprintf(stderr, "corvel-render: cannot write %s\n", output.c_str());
    return 1;
  }
  std::printf("page %d of %d written to %s\n", request.page, page.pageCount, output.c_str());
  return 0;
}
