// skin-art PROGRAM OUT_FOLDER
//
// Writes a program's skin bitmaps as "<OUT_FOLDER>/<resource id>.png".
// Exit status 0 when every image was written, 1 when one was not (or two
// tables name one bitmap), 2 for a wrong command line or an unknown program.
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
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
  // Several tables may draw into one program's skin; together they must not
  // name one resource twice, or one bitmap would silently replace another.
  using Table = std::vector<SkinImage> (*)();
  const std::map<std::string, std::vector<Table>> skins = {
      {"sonaro", {sonaroSkin}},
      {"launcher", {launcherSkin}},
      {"reader", {readerSkin, readerNotesSkin, readerPurchaseSkin, readerDialogsSkin, readerToolbarSkin,
                  readerSettingsSkin}},
      {"shelf", {shelfSkin, shelfOrderSkin}},
      {"fetchery", {fetcherySkin}},
  };
  const auto skin = skins.find(program);
  if (skin == skins.end()) {
    std::fprintf(stderr, "skin-art: no skin for %s\n", program.c_str());
    return 2;
  }
  std::vector<SkinImage> images;
  std::set<int> ids;
  for (Table table : skin->second) {
    for (SkinImage& image : table()) {
      if (!ids.insert(image.id).second) {
        std::fprintf(stderr, "skin-art: %s names bitmap %d twice\n", program.c_str(), image.id);
        return 1;
      }
      images.push_back(std::move(image));
    }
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
