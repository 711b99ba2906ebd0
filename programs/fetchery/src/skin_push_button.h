// The bulk downloader's push buttons: a face cut from its skin bitmap
// (normal, pressed or disabled, stretched to the button with its corners
// kept) with the caption written over it.
#pragma once

#include <QAbstractButton>

namespace lumeno::fetchery {

class SkinPushButton : public QAbstractButton {
 public:
  SkinPushButton(const QString& caption, QWidget* parent);

  // The skin face the button shows now.
  QRect shownFace() const;

 protected:
  void paintEvent(QPaintEvent*) override;
};

}  // namespace lumeno::fetchery
