// The subtitle area; see formatted_text.h.
#include "formatted_text.h"

#include <QImage>
#include <QPainter>

#include "platform/device_context.h"
#include "tavik/tavik.h"

namespace lumeno::sonaro {
namespace {
// The subtitle font: "돋움" (Nanum Gothic here) with a cell height of 14.
constexpr const char16_t* kSubtitleFace = u"돋움";
constexpr int kSubtitleHeight = -14;
constexpr COLORREF kBand = RGB(0x3D, 0x3C, 0x42);
}  // namespace

// paintEvent fills the whole area, so Qt need not clear the background first.
CFormattedText::CFormattedText(QWidget* parent) : QWidget(parent), dc_(std::make_unique<DeviceContext>()) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// The factory was made with dc_, so it is freed here, before the members are destroyed.
CFormattedText::~CFormattedText() { TavikFactory_free(&factory_); }

Qorin::ITavik* CFormattedText::renderer() {
  if (!factory_) factory_ = TavikFactory_new(dc_.get());
  return TavikFactory_getTavik(factory_, kSubtitleFace, kSubtitleHeight, 400, 0);
}

// lines_ holds offsets into text_, so the two must change together; old offsets could point past a
// shorter text.
void CFormattedText::SetText(const std::u16string& text) {
  text_ = text;
  breakLines();
  update();
}

void CFormattedText::SetLineGap(int gap) {
  lineGap_ = gap;
  update();
}

// Must run again whenever the text or the width changes. The line height is learnt here as well,
// from the measuring.
void CFormattedText::breakLines() {
  Qorin::ITavik* tavik = renderer();
  const int width = this->width();
  lines_ = BreakTextLines(text_, [&](std::u16string_view rest) {
    SIZE size{};
    const int32_t fit = Tavik_getLineSize(tavik, rest.data(), int32_t(rest.size()), width, &size, true);
    // A measurement without a height leaves the last known one in place, so lines do not fall on
    // top of each other.
    if (size.cy > 0) lineHeight_ = size.cy;
    // A negative count would become a huge size_t; as 0 it makes BreakTextLines take one character
    // and go on.
    return size_t(std::max(fit, 0));
  });
}

void CFormattedText::resizeEvent(QResizeEvent*) { breakLines(); }

void CFormattedText::paintEvent(QPaintEvent*) {
  // The surface is made anew after a change of size and then selected, so that the drawing below
  // lands in it. It is at least 1 by 1, even for an empty widget.
  if (!surface_ || surface_->width() != width() || surface_->height() != height()) {
    surface_ = Bitmap::create(std::max(width(), 1), std::max(height(), 1));
    dc_->selectBitmap(surface_.get());
  }
  dc_->fillRect(RECT{0, 0, surface_->width(), surface_->height()}, kBand);
  dc_->setTextColor(RGB(0xFF, 0xFF, 0xFF));
  dc_->setBkMode(TRANSPARENT);
  Qorin::ITavik* tavik = renderer();
  RECT line{0, 0, surface_->width(), surface_->height()};
  for (const TextLine& piece : lines_) {
    Tavik_draw(tavik, text_.data() + piece.start, int32_t(piece.length), dc_.get(), &line, DT_LEFT);
    // With a line height of 16 and a gap of 5 the lines start at 0, 21 and 42.
    line.top += lineHeight_ + lineGap_;
  }
  // The surface is premultiplied BGRA, which QImage shows as it is.
  const QImage image(reinterpret_cast<const uchar*>(surface_->bits()), surface_->width(), surface_->height(),
                     surface_->stride(), QImage::Format_ARGB32_Premultiplied);
  QPainter(this).drawImage(0, 0, image);
}

}  // namespace lumeno::sonaro
