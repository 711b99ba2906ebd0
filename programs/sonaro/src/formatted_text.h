// `CFormattedText`, the subtitle area: the text broken into lines that fit
// the width (anywhere, at least one character a line) and drawn through the
// glyph library Tavik on the platform's device context, white on the
// subtitle band's colour, Korean included.  The surface it draws is shown
// without a copy.
#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "sonaro/control_geometry.h"

namespace Qorin {
class ITavik;
struct TavikFactory;
}  // namespace Qorin

namespace lumeno {
class DeviceContext;
}

namespace lumeno::sonaro {

class CFormattedText : public QWidget {
  Q_OBJECT
 public:
  explicit CFormattedText(QWidget* parent);
  ~CFormattedText() override;

  void SetText(const std::u16string& text);
  const std::u16string& GetText() const { return text_; }
  void SetLineGap(int gap);
  // The lines of the current text for the current width.
  const std::vector<TextLine>& Lines() const { return lines_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  Qorin::ITavik* renderer();
  void breakLines();

  std::u16string text_;
  std::vector<TextLine> lines_;
  int lineHeight_ = 0;
  int lineGap_ = 0;
  std::unique_ptr<Bitmap> surface_;
  std::unique_ptr<DeviceContext> dc_;  // after the surface: it lets go of it first
  Qorin::TavikFactory* factory_ = nullptr;
};

}  // namespace lumeno::sonaro
