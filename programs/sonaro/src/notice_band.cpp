// The in-window notice; see notice_band.h.
#include "notice_band.h"

#include <QLabel>
#include <QPainter>

#include "ui/interface_font.h"

namespace lumeno::sonaro {
namespace {
// Lays out the icon and wrapped text afresh on each Show, growing the band upwards from a given
// bottom edge, and hides it on a mouse press. Painting only fills the background, since the two
// child labels draw themselves.
constexpr int kPadding = 8;
constexpr int kIconSize = 16;
const QColor kBand(0x3D, 0x3C, 0x42, 0xF0);
}  // namespace

NoticeBand::NoticeBand(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("notice"));
  setCursor(Qt::PointingHandCursor);
  icon_ = new QLabel(this);
  text_ = new QLabel(this);
  text_->setWordWrap(true);
  QFont font(QString::fromLatin1(ui::kInterfaceFontFamily));
  font.setPixelSize(12);
  text_->setFont(font);
  QPalette palette = text_->palette();
  palette.setColor(QPalette::WindowText, Qt::white);
  text_->setPalette(palette);
  hide();
}

void NoticeBand::Show(QStyle::StandardPixmap icon, const QString& text, int left, int bottom, int width) {
  icon_->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(kIconSize, kIconSize));
  icon_->setGeometry(kPadding, kPadding, kIconSize, kIconSize);
  text_->setText(text);
  const int textLeft = kPadding * 2 + kIconSize;
  // A width of 320 puts the text at x 32 and leaves it 320 - 32 - 8 = 280 pixels. The height has
  // to be asked for at this width, because wrapping decides it.
  const int textWidth = width - textLeft - kPadding;
  const int textHeight = text_->heightForWidth(textWidth);
  text_->setGeometry(textLeft, kPadding, textWidth, textHeight);
  const int height = textHeight + kPadding * 2;
  setGeometry(left, bottom - height, width, height);
  show();
  // Siblings created later would otherwise be stacked above the band and cover it.
  raise();
  ++shownCount_;
}

QString NoticeBand::text() const { return text_->text(); }

void NoticeBand::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kBand);
}

void NoticeBand::mousePressEvent(QMouseEvent*) { hide(); }

}  // namespace lumeno::sonaro
