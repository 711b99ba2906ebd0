// `CPreviewDlg`: the text settings dialog's live preview, two lines of
// sample text set in the face, size, spacing and margins being chosen, on
// the paper of the chosen background.  The lines are drawn by the same text
// renderer the books are drawn with (Tavik over the page bitmap), so what
// the preview shows is what a page will show.  A line shows the sample's
// words that fit the preview whole, so no letter is cut at its right edge.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "reader_settings/setting_steps.h"

namespace Qorin {

struct TavikFactory;

inline constexpr int kPreviewWidth = 287;
inline constexpr int kPreviewHeight = 77;

class CPreviewDlg : public QWidget {
 public:
  // `bookType` and `viewKind` of the book on screen decide the colours.
  CPreviewDlg(QWidget* parent, int32_t bookType, int32_t viewKind);
  ~CPreviewDlg() override;

  void SetBackgroundName(const std::u16string& name);
  void ApplyFont(const std::u16string& face, int32_t size, int32_t spacing, int32_t widthMargin,
                 int32_t heightMargin);

  // Where the two lines stand (for tests): line 1 and line 2.
  QRect Line(int index) const { return index == 0 ? line1_ : line2_; }
  PreviewColours Colours() const { return PreviewColoursFor(bookType_, viewKind_, backgroundName_); }
  const std::u16string& BackgroundName() const { return backgroundName_; }
  // The preview as drawn.
  QImage Render();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  int32_t bookType_, viewKind_;
  std::u16string backgroundName_;
  std::u16string face_;
  int32_t pixelHeight_ = 0;
  QRect line1_, line2_;
  std::unique_ptr<lumeno::Bitmap> bitmap_;
  lumeno::DeviceContext dc_;
  TavikFactory* fonts_ = nullptr;
};

// The sample text of both lines.
inline constexpr std::u16string_view kPreviewText = u"새로운 독서의 시작, e북 포털 Vantiro";

}  // namespace Qorin
