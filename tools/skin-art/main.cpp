// skin-art PROGRAM OUT_FOLDER
//
// Writes a program's skin bitmaps as "<OUT_FOLDER>/<resource id>.png".
// Exit status 0 when every image was written, 1 when one was not, 2 for a
// wrong command line or an unknown program.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/image_codec.h"
#include "skin_canvas.h"

int main(int argc, char** argv) {
  using namespace lumeno::skinart;
  if (argc != 3) {
    std::fprintf(stderr, "usage: skin-art PROGRAM OUT_FOLDER\n");
    return 2;
  }
  const std::string program = argv[1];
  std::vector<SkinImage> images;
  if (program == "sonaro") {
    images = sonaroSkin();
  } else if (program == "launcher") {
    images = launcherSkin();
  } else if (program == "reader") {
    images = readerSkin();
    std::vector<SkinImage> notes = readerNotesSkin();
    images.insert(images.end(), notes.begin(), notes.end());
  } else if (program == "shelf") {
    images = shelfSkin();
  } else if (program == "desktop-icons") {
    images = desktopIconsSkin();
  } else {
    std::fprintf(stderr, "skin-art: no skin for %s\n", program.c_str());
    return 2;
  }
  const std::filesystem::path folder = argv[2];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  for (const SkinImage& image : images) {
    Canvas canvas(image.width, image.height, image.background);
    image.draw(canvas);
    const auto file = folder / (std::to_string(image.id) + ".png");
    if (!lumeno::writePng(canvas.bitmap(), file)) {
      std::fprintf(stderr, "skin-art: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
