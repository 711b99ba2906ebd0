// Drawing an image book's page: the current picture (or the pair of
// pictures of a spread in the image two-page view) composed once per spread
// and kept in the image-book model, then fitted, scrolled and stretched
// onto the player's page bitmap, with the ratio and page texts over it.  The
// view state (ratio, source offsets) goes to the book's reading-position
// file, section "iBook", so the book reopens as it was left.
//
// The window thread never waits for the network: a page whose file has not
// arrived is drawn as a "loading" page and the page is requested from the
// downloader, whose page callback lets the player redraw when it arrives.
// A page whose file failed to download or does not decode is drawn as a
// grey page carrying its number.  The pictures of an image book inside a
// book package come from the package, laid out by their declared sizes.
//
// The geometry is split out as plain functions (spread choice, placement of
// a composed picture and of a placeholder) so it is tested as tables.
#pragma once

#include <cstdint>
#include <memory>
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

// The spread picture of one or two decoded pages on white: side by side
// with a 1-pixel line between them; in the two-page view a lone page takes
// the left half of a picture twice its width.  Null when it cannot be made.
std::unique_ptr<lumeno::Bitmap> ComposeSpread(const lumeno::Bitmap& left, const lumeno::Bitmap* right,
                                              bool twoPageView);

// The spread of a package book's pages, laid out by their declared sizes
// (the decoded size where a page declares none): a page that cannot be read
// leaves a grey area of `remembered` size (the last picture decoded), a
// missing right page in the two-page view a white half.  Null when nothing
// can be laid out.
std::unique_ptr<lumeno::Bitmap> ComposePackageSpread(const lumeno::Bitmap* left, SIZE leftDeclared,
                                                     const lumeno::Bitmap* right, SIZE rightDeclared,
                                                     bool hasRight, bool twoPageView, SIZE remembered);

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
  bool PreparePageBitmap(SIZE client);
  // Composes the spread of a package book when its key changed; false when
  // there is nothing to draw.
  bool ComposePackagePages(QzxImageBook& book, const ImageSpread& spread, bool twoPageView);
  // Fits the composed picture, draws it and the texts; kDrawn.
  int32_t PlaceAndDraw(QzxImageBook& book, const ImageSpread& spread, SIZE client, const ImageViewOptions& options);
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
  int32_t shownPage_ = 0;
  int32_t shownPageCount_ = 0;
  std::u16string savedViewState_;  // what the reading-position file holds, to skip rewriting it
};

}  // namespace Qorin
