// tavik-render: draws a text with Tavik into a PNG, for looking at glyph
// rendering and for making the golden images of its tests.
//
//   tavik-render [--family LIST | --font-file FILE] [--size N] [--weight N]
//                [--italic N] [--width PIXELS] [--align left|center|right]
//                --text TEXT OUT.png
//
// With --font-file the file's bytes are registered under the name
// "FontFile" (or --family), so the font-bytes renderer draws it.  With
// --width the text is wrapped by word into lines of that width.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/image_codec.h"
#include "platform/text.h"
#include "render_text.h"
#include "tavik/tavik.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: tavik-render [--family LIST | --font-file FILE] [--size N] [--weight N] [--italic N]\n"
               "                    [--width PIXELS] [--align left|center|right] --text TEXT OUT.png\n");
  return 2;
}

bool parse(int argc, char** argv, lumeno::tools::RenderRequest& request, std::string& fontFile, std::string& output) {
  bool familyGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--family" && hasValue) {
      request.family = lumeno::utf8ToUtf16(argv[++i]);
      familyGiven = true;
    } else if (arg == "--font-file" && hasValue) {
      fontFile = argv[++i];
    } else if (arg == "--size" && hasValue) {
      request.size = std::atoi(argv[++i]);
    } else if (arg == "--weight" && hasValue) {
      request.weight = std::atoi(argv[++i]);
    } else if (arg == "--italic" && hasValue) {
      request.italic = std::atoi(argv[++i]);
    } else if (arg == "--width" && hasValue) {
      request.width = std::atoi(argv[++i]);
    } else if (arg == "--align" && hasValue) {
      const std::string align = argv[++i];
      request.format = align == "center" ? DT_CENTER : align == "right" ? DT_RIGHT : DT_LEFT;
    } else if (arg == "--text" && hasValue) {
      request.text = lumeno::utf8ToUtf16(argv[++i]);
    } else if (arg.rfind("--", 0) != 0 && output.empty()) {
      output = arg;
    } else {
      return false;
    }
  }
  if (!fontFile.empty() && !familyGiven) request.family = u"FontFile";
  return !output.empty() && !request.text.empty() && request.width >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  lumeno::tools::RenderRequest request;
  std::string fontFile, output;
  if (!parse(argc, argv, request, fontFile, output)) return usage();
  if (!fontFile.empty()) {
    std::ifstream file(fontFile, std::ios::binary);
    request.fontBytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (request.fontBytes.empty()) {
      std::fprintf(stderr, "tavik-render: cannot read %s\n", fontFile.c_str());
      return 1;
    }
  }
  const auto surface = lumeno::tools::renderText(request);
  if (!surface) {
    std::fprintf(stderr, "tavik-render: no font to draw with\n");
    return 1;
  }
  if (!lumeno::writePng(*surface, output)) {
    std::fprintf(stderr, "tavik-render: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
