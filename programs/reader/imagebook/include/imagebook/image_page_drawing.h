// Drawing an image book's page: the current picture (or the pair of
// pictures of a spread in the image two-page view) composed once per spread
// at the size it is drawn at (again when zooming asks for another size,
// within the shared image budget) and kept in the image-book model, then
// fitted, scrolled and stretched onto the player's page bitmap, with the
// ratio and page texts over it.  Ratios, offsets and sizes are in picture
// pixels whatever size the spread is held at.  The
// view state (ratio, source offsets) goes to the book's reading-position
// file, section "iBook", so the book reopens as it was left.
//
// The window thread never waits for the network: a page whose file has not
// arrived is drawn as a "loading" page and the page is requested from the
// downloader, whose page callback lets the player redraw when it arrives.
// A page whose file failed to download, or came unusable (no picture, one
// that does not decode or is too large), is drawn as a grey page carrying
// its number.  The pictures of an image book inside a
// book package come from the package, laid out by their declared sizes.
//
// The geometry is split out as plain functions (spread choice, placement of
// a composed picture and of a placeholder) so it is tested as tables.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "imagebook/qzx_image_book.h"
#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "platform/types.h"

namespace Qorin {

class TavikFactory;

// The player's image view settings.
struct ImageViewOptions {
  bool twoPageView = false;
  bool widePageView = false;
  bool showImageRatio = false;
  bool showImagePage = false;
  int32_t nextPageScale = 0;  // after a page turn: 1 fit the page, 0 keep the ratio
  int32_t nextPageFocus = 0;  // with scale 0: 1 the right edge, 2 the kept offsets, else the top-left
};

// The pictures a spread shows; right is 0 when there is none.
struct ImageSpread {
  int32_t left = 0;
  int32_t right = 0;
};

// Image n (clamped to 1..count) alone, or in the two-page view the pair
// (n - 1, n) for an even n and (n, n + 1) for an odd one, n alone at the end.
ImageSpread SpreadOfImage(int32_t image, int32_t count, bool twoPageView);

// Where a picture of `picture` size lands in a client area.
struct ImagePlacement {
  RECT destination{};  // in the client area
  RECT source{};       // in the picture
  double ratio = 0.0;  // the ratio to keep (0 stays "fit" only for the caller)
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  bool enlarged = false;
};

// A composed picture: the stored ratio (0: fit, never enlarging), the stored
// offsets, and after a page turn (refit) the next-page scale and focus.
ImagePlacement PlaceComposedPage(SIZE picture, SIZE client, double storedRatio, int32_t offsetX, int32_t offsetY,
                                 bool refit, int32_t nextPageScale, int32_t nextPageFocus);
// A placeholder page: the stored ratio, or the client width over the
// placeholder's width when none is stored.
ImagePlacement PlaceBlankPage(SIZE picture, SIZE client, double storedRatio, int32_t offsetX, int32_t offsetY);

// A page of a spread, in picture pixels: the area it takes and its picture's
// size; no picture (one that could not be read) leaves its area grey.
struct SpreadPage {
  const lumeno::Bitmap* picture = nullptr;
  SIZE pictureSize{0, 0};
  SIZE area{0, 0};
};

// The pages side by side, as tall as the taller; in the two-page view a lone
// page takes the left half of twice its width.
SIZE SpreadSize(const SpreadPage& left, const SpreadPage* right, bool twoPageView);

// The spread of SpreadSize on white, made at 1/shrink of that size: each
// picture at the top-left of its area (stretched to its share when it was
// decoded at another size), a 1-pixel line between two pictures.  Null when
// it cannot be made.
std::unique_ptr<lumeno::Bitmap> ComposeSpread(const SpreadPage& left, const SpreadPage* right, bool twoPageView,
                                              int32_t shrink = 1);

// The whole factor a spread of `size` is held smaller by when drawn at
// `ratio`: never coarser than the drawing needs, unless that is the only way
// to keep its pixels within `budget` bytes.
int32_t SpreadShrink(SIZE size, double ratio, size_t budget);

class QzxImagePageDrawing {
 public:
  enum Result : int32_t { kNoBook = 0, kDrawn = 1, kLoading = 2 };
  // The margins around the page.
  static constexpr COLORREF kMarginColor = RGB(252, 250, 242);
  static constexpr COLORREF kFailedColor = RGB(192, 192, 192);
  static constexpr COLORREF kLoadingColor = RGB(236, 236, 236);

  QzxImagePageDrawing();
  ~QzxImagePageDrawing();
  QzxImagePageDrawing(const QzxImagePageDrawing&) = delete;
  QzxImagePageDrawing& operator=(const QzxImagePageDrawing&) = delete;

  // Draws image `currentImage` (clamped into 1..image count, and written
  // back) of `book` into the page bitmap of `client` size.  kLoading when a
  // picture of the spread is still on its way (it is then requested).
  int32_t DrawImagePage(QzxImageBook* book, int32_t& currentImage, SIZE client, const ImageViewOptions& options);
  // The next drawing fits the new page by the next-page scale and focus.
  void RequestRefit() { refitPending_ = true; }
  // The page bitmap (at least the client size); null before the first drawing.
  const lumeno::Bitmap* PageBitmap() const { return pageBitmap_.get(); }
  int32_t ShownPage() const { return shownPage_; }
  int32_t ShownPageCount() const { return shownPageCount_; }

 private:
  // The spread as read: its pages' bytes and places, for decoding it again
  // at another size when the ratio changes.
  struct ReadSpread {
    std::u16string key;
    std::optional<std::string> bytes[2];
    SpreadPage pages[2];
    bool hasRight = false;
  };

  bool PreparePageBitmap(SIZE client);
  // Reads the spread's pages and measures them from their headers when its
  // key changed; false when there is nothing to draw (a downloaded page that
  // cannot be read is marked failed, one that is no picture unusable).
  bool ReadPages(QzxImageBook& book, const ImageSpread& spread, bool twoPageView);
  // Fits the spread, decodes it at the size it is drawn at (again when the
  // ratio asks for another size), draws it and the texts; false when it
  // cannot be decoded.
  bool PlaceAndDraw(QzxImageBook& book, const ImageSpread& spread, SIZE client, const ImageViewOptions& options);
  bool DecodeSpread(QzxImageBook& book, const ImageSpread& spread, bool twoPageView, int32_t shrink);
  void DrawBlankImagePage(QzxImageBook& book, const ImageSpread& spread, SIZE client, const ImageViewOptions& options,
                          bool loading);
  void Present(QzxImageBook& book, const ImagePlacement& placement, SIZE client);
  void SaveViewState(QzxImageBook& book, double ratio);
  void DrawTexts(QzxImageBook& book, const ImageSpread& spread, SIZE client, const ImageViewOptions& options,
                 double ratio);
  void DrawCentredText(const std::u16string& text, int32_t centreX, int32_t bottom, COLORREF color, int32_t size);

  std::unique_ptr<lumeno::Bitmap> pageBitmap_;
  lumeno::DeviceContext pageDc_;
  TavikFactory* fonts_ = nullptr;
  bool refitPending_ = false;
  // The ratio this drawing last fitted a spread with, and the area it fitted
  // it to: while the book still shows that ratio its view is a fitted one,
  // fitted again to a new area; a ratio the reader chose is kept.
  double fittedRatio_ = 0;
  SIZE fittedArea_{};
  int32_t shownPage_ = 0;
  int32_t shownPageCount_ = 0;
  ReadSpread read_;
  std::u16string savedViewState_;  // what the reading-position file holds, to skip rewriting it
};

}  // namespace Qorin
