// skin-art PROGRAM OUT_FOLDER: writes the PNGs of one program's picture
// table into OUT_FOLDER.
#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>

#include "skin_art.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: skin-art launcher OUT_FOLDER\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);  // fonts for the pictures' texts
  std::vector<skinart::Picture> pictures;
  if (std::strcmp(argv[1], "launcher") == 0) {
    pictures = skinart::launcherPictures();
  } else {
    std::fprintf(stderr, "skin-art: no pictures for %s\n", argv[1]);
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[2]));
  if (!folder.mkpath(QStringLiteral("."))) return 1;
  for (const skinart::Picture& picture : pictures) {
    if (!skinart::render(picture).save(folder.filePath(picture.name + QStringLiteral(".png")), "PNG")) {
      std::fprintf(stderr, "skin-art: cannot write %s\n", qPrintable(picture.name));
      return 1;
    }
  }
  return 0;
}
