// The order-list area of the main window: the signed-in member's
// purchases show here until the order list takes its place.
#pragma once

#include <QWidget>

#include "db/ref_count.h"
#include "shelf/vantiro_shelf.h"

namespace lumeno::shelfapp {

// The order-list area: the signed-in member's purchases come here.
class OrderListArea : public QWidget {
  Q_OBJECT
 public:
  OrderListArea(QWidget* parent, FW::RefPtr<shelf::VantiroShelf> shelf);
  void selectTab();
  QString memberText() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  FW::RefPtr<shelf::VantiroShelf> shelf_;
};

}  // namespace lumeno::shelfapp
