// The drawing core of the skin-art generator (see skin_art.h).
#include "skin_art.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace skinart {

// Pictures are painted into a transparent ARGB image: render makes the image, clears it because a
// new QImage holds undefined pixels, and hands it to the picture's draw function. The helpers
// below are steps such a function can chain. Each opens its own QPainter and ends it on return,
// and Qt allows one active painter per image, so a caller must not hold one open across a call.
// Later steps paint over earlier ones, so an opaque gradient comes first.
QImage render(const Picture& picture) {
  QImage image(picture.width, picture.height, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  picture.draw(image);
  return image;
}

void fillGradient(QImage& image, QColor top, QColor bottom) {
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, 0, image.height());
  gradient.setColorAt(0, top);
  gradient.setColorAt(1, bottom);
  painter.fillRect(image.rect(), gradient);
}

void cutCorners(QImage& image, int radius, QColor key) {
  QPainterPath outside;
  // Subtracting the rounded rectangle from the full one leaves just the four corner pieces, so the
  // rest of the image keeps its pixels.
  outside.addRect(image.rect());
  QPainterPath inside;
  inside.addRoundedRect(image.rect(), radius, radius);
  QPainter painter(&image);
  // No antialiasing: the key colour must stay exact to be cut out.
  painter.fillPath(outside.subtracted(inside), key);
}

void drawText(QImage& image, const QRect& box, const QString& text, int pixelSize, int weight, QColor colour) {
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  QFont font(QStringLiteral("NanumGothic"));
  font.setPixelSize(pixelSize);
  font.setWeight(static_cast<QFont::Weight>(weight));
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(box, Qt::AlignCenter, text);
}

void drawBookEmblem(QImage& image, const QRect& box, QColor pages, QColor spine) {
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal w = box.width();
  const qreal h = box.height();
  const QPointF origin = box.topLeft();
  auto at = [&](qreal x, qreal y) { return origin + QPointF(x * w, y * h); };
  // One page; the other is its mirror image about the spine.
  auto page = [&](qreal side) {
    // Turns a distance from the spine into a fraction of the box: 0.46 gives 0.04 for side -1 and
    // 0.96 for side 1.
    auto x = [side](qreal fromSpine) { return 0.5 + side * fromSpine; };
    QPainterPath path;
    path.moveTo(at(0.5, 0.2));
    path.cubicTo(at(x(0.15), 0.08), at(x(0.35), 0.08), at(x(0.46), 0.14));
    path.lineTo(at(x(0.46), 0.86));
    path.cubicTo(at(x(0.35), 0.8), at(x(0.15), 0.8), at(0.5, 0.92));
    path.closeSubpath();
    return path;
  };
  // The outline grows with the emblem but never drops below one pixel: a box 48 wide gets 2, one
  // 12 wide gets 1.
  painter.setPen(QPen(spine, std::max(1.0, w / 24)));
  painter.setBrush(pages);
  painter.drawPath(page(-1));
  painter.drawPath(page(1));
  // Drawn last so that the spine lies over the inner edges of both pages.
  painter.drawLine(at(0.5, 0.2), at(0.5, 0.92));
}

}  // namespace skinart
