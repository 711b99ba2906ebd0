// The skin-art generator: every bitmap the programs draw is a PNG made here
// at build time, from one table of pictures per program.  This header is
// the small drawing core the tables share.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <functional>
#include <vector>

namespace skinart {

struct Picture {
  QString name;  // the PNG's file name without ".png"
  int width;
  int height;
  std::function<void(QImage&)> draw;
};

// A transparent ARGB image of the picture's size, drawn.
QImage render(const Picture& picture);

// A vertical gradient over the whole image.
void fillGradient(QImage& image, QColor top, QColor bottom);
// Everything outside a rounded rectangle of `radius` set to `key`.
void cutCorners(QImage& image, int radius, QColor key);
// Text in the interface font (Nanum Gothic), centred in `box`.
void drawText(QImage& image, const QRect& box, const QString& text, int pixelSize, int weight, QColor colour);
// An open book, the programs' emblem, inside `box`.
void drawBookEmblem(QImage& image, const QRect& box, QColor pages, QColor spine);

// The tables, one per program.
std::vector<Picture> launcherPictures();

}  // namespace skinart
