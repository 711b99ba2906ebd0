// What the book list and the thumbnail grid draw alike: the entry's cover
// from the cover folder the shelf's cover queue fills (scaled once and kept,
// read again when the file changes), the card without a cover when the file
// is missing or not a picture, the download and queued badges, the new
// mark, the check box, and a line of text cut with "..." to a width.
#pragma once

#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QString>
#include <string>

#include "db/library_records.h"

class QPainter;

namespace lumeno::shelfapp {

enum EntryBitmap : int {
  kCheckStrip = 258,
  kDownloadBadge = 314,
  kQueuedBadge = 315,
  kTagBackground = 316,
  kBandBackground = 317,
  kCoverFrameBottom = 318,
  kCoverFrameLeft = 319,
  kCoverFrameRight = 320,
  kCoverFrameTop = 321,
  kNewMark = 323,
  kNoCover = 326,
};

// Covers scaled to one size, by cover number.
class CoverCache {
 public:
  explicit CoverCache(QSize size) : size_(size) {}
  // The cover of `number` at the cache's size; null when there is none.
  QPixmap cover(const std::u16string& number);
  void clear() { covers_.clear(); }

 private:
  struct Entry {
    qint64 stamp = -1;  // the file's modification time when read, 0 when missing
    QPixmap pixmap;
  };
  QSize size_;
  QHash<QString, Entry> covers_;
};

// Draws the cover with its frame images around it, or the no-cover card,
// into `rect`.
void drawCover(QPainter& painter, const QRect& rect, CoverCache& covers, const std::u16string& number);
// The download or queued badge over a not downloaded entry's cover and the
// new mark of an entry never read.
void drawCoverMarks(QPainter& painter, const QRect& coverRect, const BookDTO& entry);
void drawCheckBox(QPainter& painter, QPoint at, bool checked);
// `text` cut with "..." to fit `width` in the painter's font.
QString fitText(const QPainter& painter, const std::u16string& text, int width);

}  // namespace lumeno::shelfapp
