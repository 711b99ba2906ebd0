// The image page drawing; see image_page_drawing.h.
//
// Sizes are computed in floating point and truncated to whole pixels only
// when they become rectangles, and every divisor is a size checked to be
// positive, so a picture that decodes to nothing never divides by zero: it
// is drawn as a failed page instead.
#include "imagebook/image_page_drawing.h"

#include <algorithm>
#include <cmath>

#include "platform/file_bytes.h"
#include "platform/image_cache.h"
#include "platform/image_codec.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "tavik/tavik.h"

namespace Qorin {
namespace {

// Draws one image page, or two side by side, into a page bitmap at least as large as the window. A
// draw first looks at the download states, then reads the pages' bytes and sizes, places the
// spread in the window, picks how far to shrink it, decodes and composes it, and copies the
// visible part. The bytes stay in this object and the composed picture in the book, so scrolling
// only copies again and a zoom at most decodes again. When a step fails, a one-coloured
// placeholder with the page numbers is drawn instead.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kTextColor = RGB(0, 0, 255);
// The placeholder's size when no picture was decoded yet (or a hostile one).
constexpr int32_t kBlankWidth = 1600;
constexpr int32_t kBlankHeight = 2400;
// The interface font's height in pixels (9 points at 96 dots per inch).
constexpr int32_t kInterfaceFontHeight = -12;
constexpr char16_t kInterfaceFace[] = u"나눔고딕";

int32_t Width(const RECT& rect) { return rect.right - rect.left; }
int32_t Height(const RECT& rect) { return rect.bottom - rect.top; }

void MoveBy(RECT& rect, int32_t dx, int32_t dy) {
  rect.left += dx;
  rect.right += dx;
  rect.top += dy;
  rect.bottom += dy;
}

// Centres the destination in the client area; one larger than the area is
// cut at its right or bottom edge.
void Centre(RECT& destination, SIZE client) {
  if (Width(destination) < client.cx) {
    MoveBy(destination, (client.cx - Width(destination)) / 2, 0);
  } else {
    destination.right = destination.left + client.cx;
  }
  if (Height(destination) < client.cy) {
    MoveBy(destination, 0, (client.cy - Height(destination)) / 2);
  } else {
    destination.bottom = destination.top + client.cy;
  }
}

// Keeps the source inside the picture: moved back in, and cut to it.
void KeepInside(RECT& source, SIZE picture) {
  // Cutting comes before moving: once the source is no wider than the picture, moving it back from
  // the right edge cannot push its left edge below 0. In a picture 1000 wide, a source of
  // 300..1100 keeps its width of 800 and ends at 200..1000.
  source.right = source.left + std::min(Width(source), int32_t(picture.cx));
  source.bottom = source.top + std::min(Height(source), int32_t(picture.cy));
  if (source.left < 0) MoveBy(source, -source.left, 0);
  if (source.top < 0) MoveBy(source, 0, -source.top);
  if (source.right > picture.cx) MoveBy(source, picture.cx - source.right, 0);
  if (source.bottom > picture.cy) MoveBy(source, 0, picture.cy - source.bottom);
}

// One axis of a placeholder: the destination and source lengths and the
// source offset.
struct BlankAxis {
  int32_t destination, source, offset;
};
// When the scaled picture is at least as long as the client, the client is filled and a part of
// the picture shown: client 800, picture 1600, ratio 1 give a source of 800 and an offset within
// 0..800. Otherwise the whole picture is shown: at ratio 0.25 the destination is 400 and the
// offset 0.
BlankAxis PlaceBlankAxis(double client, double picture, double ratio, int32_t offset) {
  if (client <= picture * ratio) {
    // At least one pixel is taken, since a client shorter than the ratio would truncate to an
    // empty source.
    const int32_t source = std::max(1, int32_t(client / ratio));
    return {int32_t(client), source, std::clamp(offset, 0, std::max(0, int32_t(picture) - source))};
  }
  return {int32_t(picture * ratio), int32_t(picture), 0};
}

}  // namespace

// In two-page view odd images stand on the left. Of 7 images, image 4 gives {3, 4} and image 7
// gives {7, 0}, where 0 means no page on that side.
ImageSpread SpreadOfImage(int32_t image, int32_t count, bool twoPageView) {
  if (count < 1) return {};
  image = std::clamp(image, 1, count);
  if (!twoPageView) return {image, 0};
  if (image % 2 == 0) return {image - 1, image};
  return {image, image + 1 <= count ? image + 1 : 0};
}

// Works out which part of the picture goes where in the client area. A 1600x2400 picture in an
// 800x600 client with no stored ratio fits at 0.25: the whole picture lands in 400x600, centred at
// x 200..600. With a stored ratio of 1, an 800x600 part fills the client, starting at the offsets.
// An empty picture or client returns the default placement before any division.
ImagePlacement PlaceComposedPage(SIZE picture, SIZE client, double storedRatio, int32_t offsetX, int32_t offsetY,
                                 bool refit, int32_t nextPageScale, int32_t nextPageFocus) {
  ImagePlacement place;
  if (picture.cx <= 0 || picture.cy <= 0 || client.cx <= 0 || client.cy <= 0) return place;
  const double cw = picture.cx, ch = picture.cy, w = client.cx, h = client.cy;
  const double fit = std::min(h / ch, w / cw);
  // Without a stored ratio the picture is only ever made smaller to fit; one that is smaller than
  // the client stays at 1.
  double ratio = storedRatio > 0 ? storedRatio : std::min(fit, 1.0);
  RECT destination{0, 0, int32_t(cw * ratio), int32_t(ch * ratio)};
  // The source starts as the client area measured in picture pixels, so it can reach beyond the
  // picture until it is cut.
  RECT source{0, 0, int32_t(w / ratio), int32_t(h / ratio)};
  const auto cutToPicture = [&] {
    source.right = std::min(source.right, picture.cx);
    source.bottom = std::min(source.bottom, picture.cy);
  };
  if (refit) {
    // A refit to the window ignores the stored ratio and, unlike the default above, also enlarges:
    // a 400x300 picture in an 800x600 client gets ratio 2.
    if (nextPageScale == 1) {
      destination = RECT{0, 0, int32_t(cw * fit), int32_t(ch * fit)};
      source = RECT{0, 0, picture.cx, picture.cy};
      ratio = fit;
    } else if (nextPageScale == 0) {
      cutToPicture();
      // Focus 1 starts at the right edge, so a source 800 wide in a picture of 1600 becomes
      // 800..1600. Focus 2 keeps the previous page's offsets, and other values start at the top
      // left.
      if (nextPageFocus == 1) {
        MoveBy(source, picture.cx - Width(source), 0);
      } else if (nextPageFocus == 2) {
        MoveBy(source, offsetX, offsetY);
      }
    }
  } else {
    cutToPicture();
    MoveBy(source, offsetX, offsetY);
  }
  Centre(destination, client);
  KeepInside(source, picture);
  place.destination = destination;
  place.source = source;
  place.ratio = ratio;
  // The offsets are taken after the source was moved back inside, so a scroll beyond the edge does
  // not add up over several draws.
  place.offsetX = source.left;
  place.offsetY = source.top;
  // False only when the destination is smaller than the source on both axes.
  place.enlarged = !(Width(destination) < Width(source) && Height(destination) < Height(source));
  return place;
}

// Without a stored ratio the placeholder is fitted to the client's width, not to both sides. A
// 1600x2400 one in an 800x600 client gets ratio 0.5: its full width is shown, but only 1200 of its
// 2400 rows, from an offset within 0..1200.
ImagePlacement PlaceBlankPage(SIZE picture, SIZE client, double storedRatio, int32_t offsetX, int32_t offsetY) {
  ImagePlacement place;
  if (picture.cx <= 0 || picture.cy <= 0 || client.cx <= 0 || client.cy <= 0) return place;
  const double ratio = storedRatio > 0 ? storedRatio : double(client.cx) / picture.cx;
  const BlankAxis x = PlaceBlankAxis(client.cx, picture.cx, ratio, std::max(0, offsetX));
  const BlankAxis y = PlaceBlankAxis(client.cy, picture.cy, ratio, std::max(0, offsetY));
  RECT destination{0, 0, x.destination, y.destination};
  Centre(destination, client);
  place.destination = destination;
  place.source = RECT{x.offset, y.offset, x.offset + x.source, y.offset + y.source};
  place.ratio = ratio;
  place.offsetX = x.offset;
  place.offsetY = y.offset;
  place.enlarged = !(Width(destination) < client.cx && Height(destination) < client.cy);
  return place;
}

// A left page alone in two-page view still takes double its width, so 1000x1500 gives 2000x1500
// and the page keeps its place on the left half.
SIZE SpreadSize(const SpreadPage& left, const SpreadPage* right, bool twoPageView) {
  const int32_t width = left.area.cx + (right ? right->area.cx : twoPageView ? left.area.cx : 0);
  return SIZE{width, std::max(left.area.cy, right ? right->area.cy : 0)};
}

// Builds the spread at 1/shrink of its size on a white ground; null when shrink is below 1, the
// size is empty or the bitmap cannot be made. The pictures are only borrowed from the pages during
// the call.
std::unique_ptr<lumeno::Bitmap> ComposeSpread(const SpreadPage& left, const SpreadPage* right, bool twoPageView,
                                              int32_t shrink) {
  const SIZE size = SpreadSize(left, right, twoPageView);
  if (shrink < 1 || size.cx <= 0 || size.cy <= 0) return nullptr;
  const auto held = [shrink](int32_t length) { return int32_t((int64_t(length) + shrink - 1) / shrink); };
  // Left and top round down, right and bottom round up, so neighbouring pages meet or overlap by a
  // pixel and leave no white gap. At shrink 4 a left page of 0..1001 is held as 0..251 and a right
  // page of 1001..2002 as 250..501.
  const auto heldRect = [&held, shrink](const RECT& r) {
    return RECT{r.left / shrink, r.top / shrink, held(r.right), held(r.bottom)};
  };
  if (!lumeno::Bitmap::fits(held(size.cx), held(size.cy))) return nullptr;
  auto spread = lumeno::Bitmap::create(held(size.cx), held(size.cy));
  if (!spread) return nullptr;
  spread->fill(lumeno::pixelOf(kWhite));
  lumeno::DeviceContext dc;
  dc.selectBitmap(spread.get());
  dc.setStretchBltMode(HALFTONE);
  const auto place = [&](const SpreadPage& page, int32_t x) {
    // A page without a picture still fills its area, so the other page keeps its place.
    if (!page.picture) {
      dc.fillRect(heldRect(RECT{x, 0, x + page.area.cx, page.area.cy}), QzxImagePageDrawing::kFailedColor);
      return;
    }
    const RECT target = heldRect(RECT{x, 0, x + page.pictureSize.cx, page.pictureSize.cy});
    const lumeno::Bitmap& picture = *page.picture;
    // The decoder is asked for the rounded-up size, which usually matches the target. A right page
    // starting between two held pixels can be one off: at shrink 4, 1002..2002 is held as
    // 250..501, which is 251 wide for a picture of 250, and is stretched.
    if (picture.width() == Width(target) && picture.height() == Height(target)) {
      dc.bitBlt(target.left, target.top, picture.width(), picture.height(), picture, 0, 0);
    } else {
      dc.stretchBlt(target, picture, RECT{0, 0, picture.width(), picture.height()});
    }
  };
  place(left, 0);
  if (right) {
    place(*right, left.area.cx);
    if (left.picture && right->picture) {
      dc.selectPen(lumeno::Pen{PS_SOLID, 1, kBlack});
      dc.moveTo(left.area.cx / shrink, 0);
      dc.lineTo(left.area.cx / shrink, spread->height());
    }
  }
  return spread;
}

// Gives the whole number by which both sides are divided in memory. A ratio of 0.3 gives 3 (from
// 3.33), and 1 or more gives 1 unless the budget asks for more. The small addition keeps a
// quotient such as 2.9999999999 from dropping to 2, and the upper limit keeps the cast within
// range.
int32_t SpreadShrink(SIZE size, double ratio, size_t budget) {
  // The held spread must have at least as many pixels as it is drawn with.
  int32_t shrink = ratio > 0 && ratio < 1 ? std::max(1, int32_t(std::min(1 / ratio + 1e-9, 1e9))) : 1;
  // Four bytes a pixel, with the sides rounded up as ComposeSpread does, so the estimate matches
  // the bitmap it makes.
  const auto bytesAt = [&size](int32_t s) {
    return uint64_t((int64_t(size.cx) + s - 1) / s) * uint64_t((int64_t(size.cy) + s - 1) / s) * 4;
  };
  // Within the budget from about the square root of the excess on.
  const double excess = double(bytesAt(1)) / double(std::max<size_t>(budget, 1));
  // For 20000x20000 pixels and a budget of 100,000,000 bytes the excess is 16, so the search
  // starts at 4, which already fits. The loop then makes up for rounding, and ends at the longer
  // side at the latest, where one pixel is left.
  if (excess > 1) shrink = std::max(shrink, int32_t(std::sqrt(excess)));
  while (bytesAt(shrink) > budget && shrink < std::max(size.cx, size.cy)) ++shrink;
  return shrink;
}

QzxImagePageDrawing::QzxImagePageDrawing() : fonts_(TavikFactory_new(&pageDc_)) {}

// The font factory was given the address of pageDc_, so it is freed here, while that member still
// exists.
QzxImagePageDrawing::~QzxImagePageDrawing() { TavikFactory_free(&fonts_); }

// Keeps the bitmap while it covers the client area, so it may be larger than the client; drawing
// goes by the client size, not by the bitmap's.
bool QzxImagePageDrawing::PreparePageBitmap(SIZE client) {
  if (client.cx <= 0 || client.cy <= 0) return false;
  if (pageBitmap_ && (pageBitmap_->width() < client.cx || pageBitmap_->height() < client.cy)) {
    // The context lets go of the bitmap before it is freed, so that it does not keep pointing at
    // freed memory.
    pageDc_.selectBitmap(nullptr);
    pageBitmap_.reset();
  }
  if (!pageBitmap_) pageBitmap_ = lumeno::Bitmap::create(client.cx, client.cy);
  pageDc_.selectBitmap(pageBitmap_.get());
  return pageBitmap_ != nullptr;
}

// Returns kNoBook when there is nothing to draw or no bitmap to draw on, kLoading while a page is
// awaited and none has failed, and kDrawn otherwise, a failure placeholder included. currentImage
// is brought into 1..page count for the caller, but not moved to the spread's left page.
int32_t QzxImagePageDrawing::DrawImagePage(QzxImageBook* book, int32_t& currentImage, SIZE client,
                                           const ImageViewOptions& options) {
  if (!book || book->PageCount() < 1 || !PreparePageBitmap(client)) return kNoBook;
  const ImageSpread spread = SpreadOfImage(currentImage, book->PageCount(), options.twoPageView);
  currentImage = std::clamp(currentImage, 1, book->PageCount());
  shownPage_ = spread.left;
  shownPageCount_ = book->PageCount();
  if (!book->IsLocal()) {
    // Not-ready pages are requested, right one first, so the left one (read
    // first) is what the downloader turns to.
    bool waiting = false, failed = false;
    for (int32_t image : {spread.right, spread.left}) {
      if (image == 0) continue;
      const int32_t state = book->PageState(image);
      if (IsPageFailure(state)) failed = true;
      // A failed page is not requested again, while a waiting neighbour still is.
      if (state != kPageOnDisk && !IsPageFailure(state)) {
        book->RequestPage(image);
        waiting = true;
      }
    }
    // Failure outweighs waiting: with the left page failed and the right one still on its way, the
    // failure placeholder is drawn and kDrawn returned.
    if (failed || waiting) {
      DrawBlankImagePage(*book, spread, client, options, !failed);
      return failed ? kDrawn : kLoading;
    }
  }
  if (!ReadPages(*book, spread, options.twoPageView) || !PlaceAndDraw(*book, spread, client, options))
    DrawBlankImagePage(*book, spread, client, options, false);
  return kDrawn;
}

// Loads the spread's bytes and sizes without decoding, because the shrink to decode at depends on
// the placement, which needs the sizes first. False means a downloaded page has nothing to show.
bool QzxImagePageDrawing::ReadPages(QzxImageBook& book, const ImageSpread& spread, bool twoPageView) {
  const std::u16string key = lumeno::u16format(twoPageView ? u"%s%d2" : u"%s%d",
                                               book.PagePath(spread.left, u'H', kPageFile).c_str(), spread.left);
  // The composed size lives in the book but the bytes live here, so both keys must match:
  // DecodeSpread may need these bytes for another shrink. A placeholder puts its own key in the
  // book, so the picture after it is read afresh.
  if (book.composed.size.cx > 0 && lumeno::equalsIgnoreCase(book.composed.key, key) && read_.key == key) return true;
  book.ReleaseDrawing();
  read_ = ReadSpread{};
  const auto readPage = [&book](int32_t page) -> std::optional<std::string> {
    if (page == 0) return std::nullopt;
    if (book.IsLocal()) return book.ReadPackagePicture(page);
    return lumeno::readFileBytes(lumeno::toNativePath(book.PagePath(page, u'H', kPageFile)));
  };
  const auto sizeOf = [](const std::optional<std::string>& bytes) -> std::optional<SIZE> {
    if (!bytes) return std::nullopt;
    return lumeno::readImageSize(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
  };
  const int32_t pages[] = {spread.left, spread.right};
  std::optional<SIZE> sizes[2];
  for (int i = 0; i < 2; ++i) {
    read_.bytes[i] = readPage(pages[i]);
    sizes[i] = sizeOf(read_.bytes[i]);
  }
  read_.hasRight = spread.right != 0;
  if (!book.IsLocal()) {
    // A file that is gone counts as a failed download; one the store gave
    // that is no picture (or one too large) as an unusable page.
    bool shown = true;
    // Both pages are gone through before giving up, so two bad files are marked in one call, and
    // the next draw finds the failures in the page states.
    for (int i = 0; i < 2; ++i) {
      if (pages[i] == 0 || sizes[i]) continue;
      book.SetPageState(pages[i], read_.bytes[i] ? kPageUnusable : kPageFailed);
      shown = false;
    }
    if (!shown) return false;
  }
  if (sizes[0]) book.composed.remembered = *sizes[0];
  // A package page takes its declared size (else its picture's); one that
  // cannot be read leaves an area of the last picture's size.
  const SIZE blank = book.composed.remembered.cx > 0 && book.composed.remembered.cy > 0
                         ? book.composed.remembered
                         : SIZE{kBlankWidth, kBlankHeight};
  for (int i = 0; i < 2; ++i) {
    const QzxMedia* declared = pages[i] ? book.PackagePicture(pages[i]) : nullptr;
    SpreadPage& page = read_.pages[i];
    // The area is the room a page takes in the spread and pictureSize what the file really holds;
    // with a declared size the two can differ.
    page.pictureSize = sizes[i].value_or(SIZE{0, 0});
    if (declared && declared->width > 0 && declared->height > 0) {
      // A book's declared size is held to the largest picture side.
      page.area = SIZE{std::min(declared->width, int32_t(lumeno::Bitmap::kMaxSide)),
                       std::min(declared->height, int32_t(lumeno::Bitmap::kMaxSide))};
    } else {
      page.area = sizes[i].value_or(blank);
    }
  }
  book.composed.size = SpreadSize(read_.pages[0], read_.hasRight ? &read_.pages[1] : nullptr, twoPageView);
  book.composed.key = key;
  // The keys are set last, so a read that gave up early is not taken for a finished one.
  read_.key = key;
  return true;
}

// Decodes the bytes ReadPages kept and replaces the book's composed bitmap. An undecodable picture
// ends the call for a downloaded book, but in a package book it only leaves its area in the
// failure colour.
bool QzxImagePageDrawing::DecodeSpread(QzxImageBook& book, const ImageSpread& spread, bool twoPageView,
                                       int32_t shrink) {
  const int32_t pages[] = {spread.left, spread.right};
  std::unique_ptr<lumeno::Bitmap> decoded[2];
  for (int i = 0; i < 2; ++i) {
    SpreadPage& page = read_.pages[i];
    page.picture = nullptr;
    if (!read_.bytes[i] || page.pictureSize.cx <= 0) continue;
    const std::string& bytes = *read_.bytes[i];
    // Rounded up as in ComposeSpread: 1000x1500 at shrink 3 asks for 334x500.
    const SIZE box{(page.pictureSize.cx + shrink - 1) / shrink, (page.pictureSize.cy + shrink - 1) / shrink};
    decoded[i] = lumeno::decodeImageToFit(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), box);
    page.picture = decoded[i].get();
    // A downloaded picture that does not decode is an unusable page.
    if (!page.picture && !book.IsLocal()) {
      book.SetPageState(pages[i], kPageUnusable);
      return false;
    }
  }
  auto picture = ComposeSpread(read_.pages[0], read_.hasRight ? &read_.pages[1] : nullptr, twoPageView, shrink);
  // The decoded bitmaps are freed when this function returns, so the pointers lent to the pages
  // are dropped.
  read_.pages[0].picture = read_.pages[1].picture = nullptr;
  if (!picture) return false;
  book.composed.bitmap = std::move(picture);
  book.composed.shrink = shrink;
  return true;
}

bool QzxImagePageDrawing::PlaceAndDraw(QzxImageBook& book, const ImageSpread& spread, SIZE client,
                                       const ImageViewOptions& options) {
  const bool areaChanged = client.cx != fittedArea_.cx || client.cy != fittedArea_.cy;
  // A ratio that came from fitting is dropped when the window changes size, so the spread is
  // fitted anew: a 1600x2400 picture fitted at 0.25 in 800x600 goes to 0.5 in 1600x1200. The exact
  // comparison works because both values were copied from the same placement. A ratio the reader
  // chose stays.
  const double ratio = book.showRatio == fittedRatio_ && areaChanged ? 0 : book.showRatio;
  const ImagePlacement placement = PlaceComposedPage(book.composed.size, client, ratio, book.cropX, book.cropY,
                                                     refitPending_, options.nextPageScale, options.nextPageFocus);
  const int32_t shrink = SpreadShrink(book.composed.size, placement.ratio, lumeno::ImageCache::kDefaultBudget);
  // Zooming decodes again only when the whole-number shrink changes: within the budget, 0.5 and
  // 0.4 both use 2, while 0.3 needs 3.
  if (!book.composed.bitmap || book.composed.shrink != shrink) {
    book.composed.bitmap.reset();  // the old size goes before the new one is made
    if (!DecodeSpread(book, spread, options.twoPageView, shrink)) return false;
  }
  if (ratio <= 0 || (refitPending_ && options.nextPageScale == 1)) {
    fittedRatio_ = placement.ratio;
    fittedArea_ = client;
  }
  // A refit counts for one draw only; later draws of the same page go by the stored ratio and
  // offsets.
  refitPending_ = false;
  // Set before Present, which compares it with fittedRatio_ to decide what is saved.
  book.showRatio = placement.ratio;
  Present(book, placement, client);
  DrawTexts(book, spread, client, options, book.showRatio);
  return true;
}

void QzxImagePageDrawing::DrawBlankImagePage(QzxImageBook& book, const ImageSpread& spread, SIZE client,
                                             const ImageViewOptions& options, bool loading) {
  const SIZE remembered = book.composed.remembered;
  // Each side is judged by itself: the last picture's length is used when it lies within the blank
  // page's, else the blank length.
  int32_t width = remembered.cx >= 1 && remembered.cx <= kBlankWidth ? remembered.cx : kBlankWidth;
  const int32_t height = remembered.cy >= 1 && remembered.cy <= kBlankHeight ? remembered.cy : kBlankHeight;
  if (options.twoPageView) width *= 2;
  const std::u16string key = std::u16string(loading ? u"loading" : u"black") + (options.twoPageView ? u"2" : u"");
  // The same placeholder is reused from draw to draw; making a new one first gives up the composed
  // picture, as both use the same slot in the book.
  if (!book.composed.bitmap || book.composed.key != key) {
    book.ReleaseDrawing();
    book.composed.bitmap = lumeno::Bitmap::create(width, height);
    if (!book.composed.bitmap) return;
    book.composed.bitmap->fill(lumeno::pixelOf(loading ? kLoadingColor : kFailedColor));
    if (options.twoPageView) {
      lumeno::DeviceContext dc;
      dc.selectBitmap(book.composed.bitmap.get());
      dc.moveTo(width / 2, 0);
      dc.lineTo(width / 2, height);
    }
    book.composed.key = key;
  }
  const lumeno::Bitmap& picture = *book.composed.bitmap;
  // A placeholder's own fit is no ratio of the book's: kept, it would show
  // the pictures that follow at the placeholder's scale in any window.
  const ImagePlacement placement =
      PlaceBlankPage(SIZE{picture.width(), picture.height()}, client, book.showRatio, book.cropX, book.cropY);
  refitPending_ = false;
  Present(book, placement, client);
  // The page's number on the placeholder itself, so a failed or awaited page
  // is never mistaken for a white page of the book.
  const RECT& target = placement.destination;
  const int32_t halves = options.twoPageView ? 2 : 1;
  for (int32_t half = 0; half < halves; ++half) {
    const int32_t image = half == 0 ? spread.left : spread.right;
    if (image == 0) continue;
    // The numbers stand at the middle of each half: for a target 800 wide in two-page view, 200
    // and 600 from its left edge.
    const int32_t centreX = target.left + (Width(target) * (2 * half + 1)) / (2 * halves);
    DrawCentredText(lumeno::u16format(u"%d", image), centreX, target.top + Height(target) / 2, RGB(96, 96, 96), -32);
  }
  if (options.showImageRatio) {
    // Only the ratio, and always at the top.
    ImageViewOptions ratioOnly;
    ratioOnly.widePageView = true;
    ratioOnly.showImageRatio = true;
    // The ratio is passed in because the placeholder's own is not stored in the book.
    DrawTexts(book, ImageSpread{}, client, ratioOnly, placement.ratio);
  }
}

// Copies the placed part of the composed bitmap to the page and paints the four margins around it,
// so nothing of an earlier draw remains in the client area. It then stores the view state, for
// placeholders too.
void QzxImagePageDrawing::Present(QzxImageBook& book, const ImagePlacement& placement, SIZE client) {
  const RECT& target = placement.destination;
  pageDc_.resetClip();
  pageDc_.fillRect(RECT{0, 0, client.cx, target.top}, kMarginColor);
  pageDc_.fillRect(RECT{0, target.bottom, client.cx, client.cy}, kMarginColor);
  pageDc_.fillRect(RECT{0, target.top, target.left, target.bottom}, kMarginColor);
  pageDc_.fillRect(RECT{target.right, target.top, client.cx, target.bottom}, kMarginColor);
  pageDc_.setStretchBltMode(HALFTONE);
  // The placement is in picture pixels; the spread may be held smaller.
  const int32_t shrink = book.composed.shrink;
  const lumeno::Bitmap& held = *book.composed.bitmap;
  const RECT& source = placement.source;
  // Right and bottom round to the nearest held pixel, but at least one pixel is kept: at shrink 4
  // a source of 8..9 gives left 2 and right 2, which is raised to 3. The upper bound keeps the
  // copy inside the held bitmap.
  const RECT heldSource{source.left / shrink, source.top / shrink,
                        std::clamp((source.right + shrink / 2) / shrink, source.left / shrink + 1, held.width()),
                        std::clamp((source.bottom + shrink / 2) / shrink, source.top / shrink + 1, held.height())};
  pageDc_.stretchBlt(target, held, heldSource);
  book.cropX = placement.offsetX;
  book.cropY = placement.offsetY;
  book.enlarged = placement.enlarged;
  // A fitted view is kept as "fit" (0), so the book opens fitted to the
  // window it opens in; a ratio the reader chose is kept as it is.
  SaveViewState(book, book.showRatio == fittedRatio_ ? 0 : book.showRatio);
}

// The ratio is saved as a whole percentage, cut off rather than rounded, so 0.337 becomes "33%".
// An empty path means the view is not kept.
void QzxImagePageDrawing::SaveViewState(QzxImageBook& book, double ratio) {
  if (book.ReadInfoPath().empty()) return;
  const std::u16string ratioText = lumeno::u16format(u"%d%%", int32_t(ratio * 100));
  // The path is part of the remembered state, so another book with the same offsets and ratio is
  // still written.
  const std::u16string state = lumeno::u16format(u"%d,%d,", book.cropX, book.cropY) + ratioText + book.ReadInfoPath();
  // Scrolling redraws often; the file is written only when the state changed.
  if (state == savedViewState_) return;
  const std::filesystem::path file = lumeno::wholePath(book.ReadInfoPath());
  lumeno::writePrivateProfileString(u"iBook", u"SrcCutPtX", lumeno::u16format(u"%d", book.cropX), file);
  lumeno::writePrivateProfileString(u"iBook", u"SrcCutPtY", lumeno::u16format(u"%d", book.cropY), file);
  lumeno::writePrivateProfileString(u"iBook", u"ShowRatio", ratioText, file);
  savedViewState_ = state;
}

// Without a font the texts are left out and the picture stays. The context's colour and background
// mode are put back at the end for whatever draws next.
void QzxImagePageDrawing::DrawTexts(QzxImageBook& book, const ImageSpread& spread, SIZE client,
                                    const ImageViewOptions& options, double ratio) {
  ITavik* font = fonts_ ? TavikFactory_getTavik(fonts_, kInterfaceFace, kInterfaceFontHeight, 400, 0) : nullptr;
  if (!font) return;
  const COLORREF previousColor = pageDc_.setTextColor(kTextColor);
  const int previousMode = pageDc_.setBkMode(TRANSPARENT);
  if (options.showImageRatio) {
    const std::u16string text = lumeno::u16format(u"%d%%", int32_t(ratio * 100));
    const int32_t top = options.widePageView ? 10 : 75;
    RECT line{10, top, client.cx, top + 40};
    Tavik_draw(font, text.c_str(), int32_t(text.size()), &pageDc_, &line, DT_LEFT);
  }
  if (options.showImagePage && spread.left > 0) {
    // The higher number of the spread is shown: pages 3 and 4 of 7 read "4 / 7".
    const int32_t shown = spread.right ? spread.right : spread.left;
    DrawCentredText(lumeno::u16format(u"%d / %d", shown, book.PageCount()), client.cx / 2, client.cy - 50, kTextColor,
                    kInterfaceFontHeight);
  }
  pageDc_.setBkMode(previousMode);
  pageDc_.setTextColor(previousColor);
}

// Draws the text centred on centreX with its lower edge at bottom. The text is measured before the
// context is changed, so a failed measurement can return with nothing to put back.
void QzxImagePageDrawing::DrawCentredText(const std::u16string& text, int32_t centreX, int32_t bottom, COLORREF color,
                                          int32_t size) {
  ITavik* font = fonts_ ? TavikFactory_getTavik(fonts_, kInterfaceFace, size, 400, 0) : nullptr;
  if (!font) return;
  SIZE extent{0, 0};
  if (!Tavik_getSize(font, text.c_str(), int32_t(text.size()), &extent)) return;
  const COLORREF previousColor = pageDc_.setTextColor(color);
  const int previousMode = pageDc_.setBkMode(TRANSPARENT);
  // The rectangle is twice the text's width: a 40x16 text at centre 200 and bottom 300 gets
  // 160..240 by 284..300, and DT_CENTER sets it at 180..220.
  RECT line{centreX - extent.cx, bottom - extent.cy, centreX + extent.cx, bottom};
  Tavik_draw(font, text.c_str(), int32_t(text.size()), &pageDc_, &line, DT_CENTER);
  pageDc_.setBkMode(previousMode);
  pageDc_.setTextColor(previousColor);
}

}  // namespace Qorin
