// The pieces both book controls draw; see entry_art.h.
#include "entry_art.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>

#include "shelf/vantiro_shelf.h"
#include "shelf_skin.h"
#include "shelfapp/library_rules.h"
#include "shelfapp/text_fitting.h"
#include "ui/qt_text.h"

namespace lumeno::shelfapp {

// Supplies the pictures and cut text that both book controls paint. `drawCover` asks the control's
// `CoverCache` for a scaled cover and falls back to the no-cover card; `drawCoverMarks` then lays
// badges over the same rectangle, so it has to come second. The cache checks the file at each
// request, so a cover that arrives or changes later shows at the next paint.
QPixmap CoverCache::cover(const std::u16string& number) {
  if (number.empty()) return {};
  const QString key = QString::fromStdU16String(number);
  const QString path =
      QString::fromStdU16String(shelf::VantiroShelf::getImageFolder()) + QLatin1Char('/') + key + QStringLiteral(".jpg");
  const QFileInfo file(path);
  // Time and size are added into one stamp: 1000 ms and 50 bytes give 1050. A missing file gives
  // 0, which differs from a new entry's -1, so the first request always goes on to the reading
  // below.
  const qint64 stamp = file.exists() ? file.lastModified().toMSecsSinceEpoch() + file.size() : 0;
  Entry& entry = covers_[key];
  if (entry.stamp == stamp) return entry.pixmap;
  // Stored before the read, so a file that is no picture is not decoded again at every paint; its
  // null pixmap is returned until the stamp changes.
  entry.stamp = stamp;
  entry.pixmap = QPixmap();
  if (stamp == 0) return {};
  QImageReader reader(path);
  reader.setAutoTransform(false);
  const QImage image = reader.read();
  if (!image.isNull())
    entry.pixmap = QPixmap::fromImage(image.scaled(size_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  return entry.pixmap;
}

// The cover is drawn at its own size while the card is stretched to `rect`, so `rect` must have
// the size the cache was made with.
void drawCover(QPainter& painter, const QRect& rect, CoverCache& covers, const std::u16string& number) {
  const QPixmap cover = covers.cover(number);
  if (cover.isNull()) {
    painter.drawPixmap(rect, ShelfBitmap(kNoCover));
    return;
  }
  painter.drawPixmap(rect.topLeft(), cover);
  // The frame images keep their thickness and run along the cover: at
  // their own size around a grid cover, stretched around a list cover.
  const QPixmap& bottom = ShelfKeyedBitmap(kCoverFrameBottom);
  const QPixmap& top = ShelfKeyedBitmap(kCoverFrameTop);
  const QPixmap& left = ShelfKeyedBitmap(kCoverFrameLeft);
  const QPixmap& right = ShelfKeyedBitmap(kCoverFrameRight);
  // `QRect::bottom()` is the last row inside, so the +1 starts just below the cover. For the
  // list's cover at 80, 37, sized 91 by 129, this strip starts at 78, 166 and is 95 wide.
  painter.drawPixmap(QRect(rect.left() - 2, rect.bottom() + 1, rect.width() + 4, bottom.height()), bottom);
  painter.drawPixmap(QRect(rect.left() - 2, rect.top() - 1, rect.width() + 4, top.height()), top);
  painter.drawPixmap(QRect(rect.left() - 2, rect.top() - 1, left.width(), rect.height() + 1), left);
  painter.drawPixmap(QRect(rect.right() + 1, rect.top(), right.width(), rect.height()), right);
}

void drawCoverMarks(QPainter& painter, const QRect& coverRect, const BookDTO& entry) {
  if (!isDownloaded(entry))
    painter.drawPixmap(coverRect, ShelfKeyedBitmap(entry.getDownloadState() == 1 ? kQueuedBadge : kDownloadBadge));
  if (entry.getLastReadTime() == 0) painter.drawPixmap(coverRect.topLeft(), ShelfKeyedBitmap(kNewMark));
}

void drawCheckBox(QPainter& painter, QPoint at, bool checked) {
  // The strip holds 18-pixel images side by side: unchecked at x 0, checked at x 18.
  painter.drawPixmap(QRect(at, QSize(18, 18)), ShelfBitmap(kCheckStrip), QRect(checked ? 18 : 0, 0, 18, 18));
}

// The painter's font must be set before the call, since the widths are measured with it.
QString fitText(const QPainter& painter, const std::u16string& text, int width) {
  const QFontMetrics metrics(painter.font());
  return QString::fromStdU16String(ellipsizeText(text, width, [&](std::u16string_view part) {
    return metrics.horizontalAdvance(ui::ToQString(part));
  }));
}

}  // namespace lumeno::shelfapp
