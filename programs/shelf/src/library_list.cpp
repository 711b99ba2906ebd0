// The main window's order-list area; see library_list.h.
#include "library_list.h"

#include <QPainter>

#include "shelf_skin.h"

namespace lumeno::shelfapp {

OrderListArea::OrderListArea(QWidget* parent, FW::RefPtr<shelf::VantiroShelf> shelf)
    : QWidget(parent), shelf_(std::move(shelf)) {}

void OrderListArea::selectTab() { update(); }

QString OrderListArea::memberText() const {
  const FW::RefPtr<shelf::User> user = shelf_->getUser();
  if (!user) return QStringLiteral("로그인 후 구매목록을 볼 수 있습니다.");
  const QString name = QString::fromStdU16String(user->getName());
  return (name.isEmpty() ? QStringLiteral("회원") : name) + QStringLiteral("님의 구매목록");
}

void OrderListArea::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  painter.setFont(ShelfFont(14, true));
  painter.setPen(QColor(60, 60, 60));
  painter.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignLeft | Qt::AlignTop, memberText());
}

}  // namespace lumeno::shelfapp
