// Laying out and drawing one page through the EpubRender_ exports.
#include "render_page.h"

#include <fstream>
#include <iterator>
#include <map>

#include "corvel/epub_render.h"
#include "platform/device_context.h"
#include "platform/image_codec.h"
#include "platform/text.h"

namespace lumeno::tools {

namespace {

// Files beside the document, read on request and kept for the engine's
// calls; package paths that climb out of the folder are refused.
struct FolderPackage {
  std::filesystem::path folder;
  // Map nodes stay where they are when others are added, so the pointers read() hands out remain
  // valid while the engine asks for more files. A container that moves its elements would break
  // that.
  std::map<std::u16string, std::string> files;
  std::map<std::u16string, std::unique_ptr<Bitmap>> images;

  const std::string* read(const std::u16string& path) {
    auto kept = files.find(path);
    if (kept != files.end()) return &kept->second;
    std::filesystem::path relative(utf16ToUtf8(path));
    // Whole path parts are compared, so "../a.css" is refused while a name such as "a..b.css"
    // passes. A refused or unreadable path is not remembered and is tried again on the next call.
    for (const auto& part : relative)
      if (part == "..") return nullptr;
    std::ifstream in(folder / relative, std::ios::binary);
    if (!in) return nullptr;
    return &(files[path] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }

  const Bitmap* image(const std::u16string& path) {
    auto kept = images.find(path);
    if (kept != images.end()) return kept->second.get();
    const std::string* bytes = read(path);
    // The entry is made before decoding, so a missing or undecodable picture stays as null and
    // later calls return that without another attempt.
    std::unique_ptr<Bitmap>& decoded = images[path];
    if (bytes) decoded = decodeImage(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
    return decoded.get();
  }
};

// The engine gets a pointer into the package's kept string, not a copy, so the package must
// outlive the engine's use of the bytes.
bool readFile(void* data, const char16_t* path, const uint8_t** bytes, uint32_t* size) {
  const std::string* file = static_cast<FolderPackage*>(data)->read(path);
  if (!file) return false;
  *bytes = reinterpret_cast<const uint8_t*>(file->data());
  *size = uint32_t(file->size());
  return true;
}

// Finding the size decodes the whole picture, which drawImage then reuses from the package.
bool imageSize(void* data, const char16_t* path, SIZE* size) {
  const Bitmap* image = static_cast<FolderPackage*>(data)->image(path);
  if (!image) return false;
  *size = SIZE{image->width(), image->height()};
  return true;
}

bool drawImage(void* data, const char16_t* path, HDC dc, const RECT* rect) {
  const Bitmap* image = static_cast<FolderPackage*>(data)->image(path);
  if (!image || !dc) return false;
  dc->setStretchBltMode(HALFTONE);
  return dc->stretchBlt(*rect, *image, RECT{0, 0, image->width(), image->height()});
}

}  // namespace

RenderedPage renderPage(const PageRequest& request) {
  RenderedPage result;
  // A bare file name has an empty parent path, so its neighbours are read from the current
  // directory.
  FolderPackage package{request.file.parent_path(), {}, {}};
  const std::u16string name = utf8ToUtf16(request.file.filename().string());
  const std::string* document = package.read(name);
  if (!document) {
    result.error = "cannot read " + request.file.string();
    return result;
  }
  auto bitmap = Bitmap::create(request.width, request.height);
  if (!bitmap) {
    result.error = "bad page size";
    return result;
  }
  bitmap->fill(pixelOf(RGB(255, 255, 255)));
  DeviceContext dc;
  // The context only borrows the bitmap. Being declared later, it is destroyed first, and the move
  // into the result below passes on ownership without moving the Bitmap object.
  dc.selectBitmap(bitmap.get());

  EpubRenderSettings settings{};
  settings.readFile = readFile;
  settings.imageSize = imageSize;
  settings.drawImage = drawImage;
  // Comes back as the data argument of the three callbacks, which cast it to FolderPackage without
  // a check.
  settings.userData = &package;
  settings.deviceContext = &dc;
  settings.fontFamily = request.fontFamily.c_str();
  settings.fontSize = request.fontSize.c_str();
  settings.lineHeight = request.lineHeight.c_str();
  settings.pageWidth = request.width;
  settings.pageHeight = request.height;
  settings.useEmbeddedFonts = 1;
  EpubRender* render = EpubRender_new(&settings);
  if (!render) {
    result.error = "the page is too small";
    return result;
  }
  EpubRender_xhtml(render, name.c_str(), reinterpret_cast<const uint8_t*>(document->data()), uint32_t(document->size()),
                   nullptr, nullptr);
  // Taken before drawing so that a refused page can be explained: page 99 of a one-page document
  // gives "no page 99 (the document has 1)".
  result.pageCount = EpubRender_getPageLength(render, name.c_str());
  const RECT area{0, 0, request.width, request.height};
  // Pages count from 0. When drawing fails the result's bitmap stays null, which is how callers
  // recognise failure.
  if (EpubRender_draw(render, name.c_str(), request.page, &dc, &area, nullptr, nullptr))
    result.bitmap = std::move(bitmap);
  else
    result.error =
        "no page " + std::to_string(request.page) + " (the document has " + std::to_string(result.pageCount) + ")";
  EpubRender_free(&render);
  return result;
}

}  // namespace lumeno::tools
