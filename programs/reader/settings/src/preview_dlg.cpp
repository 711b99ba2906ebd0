// The settings preview (preview_dlg.h).
#include "reader_settings/preview_dlg.h"

#include <QPainter>
#include <algorithm>

#include "tavik/tavik.h"

namespace Qorin {

namespace {

// The sample's words that fit `width` whole: at a large size the preview
// shows fewer words rather than a letter cut at its edge.
std::u16string_view FittingWords(ITavik* font, std::u16string_view text, int32_t width) {
  const auto fits = [&](std::u16string_view part) {
    SIZE size{0, 0};
    return Tavik_getSize(font, part.data(), int32_t(part.size()), &size) && size.cx <= width;
  };
  if (fits(text)) return text;
  std::u16string_view kept = text.substr(0, text.find(u' '));  // the first word, whatever its width
  for (size_t space = text.find(u' '); space != std::u16string_view::npos; space = text.find(u' ', space + 1)) {
    if (!fits(text.substr(0, space))) break;
    kept = text.substr(0, space);
  }
  return kept;
}

}  // namespace

CPreviewDlg::CPreviewDlg(QWidget* parent, int32_t bookType, int32_t viewKind)
    : QWidget(parent), bookType_(bookType), viewKind_(viewKind) {
  resize(kPreviewWidth, kPreviewHeight);
  bitmap_ = lumeno::Bitmap::create(kPreviewWidth, kPreviewHeight);
  dc_.selectBitmap(bitmap_.get());
  // The lines lie on the chosen paper, as a page's text does; the device's
  // own white behind each line would cover a dark paper.
  dc_.setBkMode(TRANSPARENT);
  fonts_ = TavikFactory_new(&dc_);
}

CPreviewDlg::~CPreviewDlg() { TavikFactory_free(&fonts_); }

void CPreviewDlg::SetBackgroundName(const std::u16string& name) {
  backgroundName_ = name;
  update();
}

void CPreviewDlg::ApplyFont(const std::u16string& face, int32_t size, int32_t spacing, int32_t widthMargin,
                            int32_t heightMargin) {
  face_ = face;
  // Points to pixels at the display's resolution, rounded as MulDiv does.
  const int dpi = logicalDpiY();
  pixelHeight_ = int32_t((int64_t(size) * dpi + 36) / 72);
  line1_ = QRect(20 + widthMargin, 20 + heightMargin, 500, pixelHeight_ + 2);
  line2_ = line1_.translated(0, std::max(spacing, pixelHeight_));
  update();
}

QImage CPreviewDlg::Render() {
  const PreviewColours colours = Colours();
  dc_.fillRect(RECT{0, 0, kPreviewWidth, kPreviewHeight}, colours.paper);
  dc_.setTextColor(colours.ink);
  if (ITavik* font = TavikFactory_getTavik(fonts_, face_.c_str(), -pixelHeight_, 400, 0); font && pixelHeight_ > 0) {
    for (const QRect& line : {line1_, line2_}) {
      RECT place{line.left(), line.top(), line.left() + line.width(), line.top() + line.height()};
      // The paper's right edge keeps the left one's distance, at most 20.
      const int32_t width = kPreviewWidth - line.left() - std::min(line.left(), 20);
      const std::u16string_view shown = FittingWords(font, kPreviewText, width);
      Tavik_draw(font, shown.data(), int32_t(shown.size()), &dc_, &place, DT_LEFT);
    }
  }
  return QImage(reinterpret_cast<const uchar*>(bitmap_->bits()), kPreviewWidth, kPreviewHeight, bitmap_->stride(),
                QImage::Format_ARGB32_Premultiplied);
}

void CPreviewDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, Render());
}

}  // namespace Qorin
