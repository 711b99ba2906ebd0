// Test book files; see book_archives.h.
#include "book_archives.h"

#include <png.h>

#include <fstream>

namespace Qorin::fakes {

// Builds test books in memory and puts them on disk in one write. libpng encodes the picture
// straight into a string through a write callback, minimalBookEntries sets it beside the container
// and package document, and writeArchive zips the list, which a test may first have altered.
std::string palettePng() {
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &bytes,
      [](png_structp p, png_bytep data, png_size_t length) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), length);
      },
      nullptr);
  png_set_IHDR(png, info, 2, 1, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[2] = {{255, 0, 0}, {0, 0, 255}};
  png_set_PLTE(png, info, palette, 2);
  // Alpha runs parallel to the palette: index 0 stays opaque and index 1 vanishes, so blue on
  // screen would mean the alpha was ignored.
  png_byte alpha[2] = {255, 0};
  png_set_tRNS(png, info, alpha, 2, nullptr);
  png_write_info(png, info);
  png_byte row[2] = {0, 1};
  png_write_row(png, row);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

// Keep this order: the tests erase the container by index 1 and erase or rename the package
// document by index 2.
std::vector<lumeno::bookpackage::Entry> minimalBookEntries() {
  return {
      {"mimetype", "application/epub+zip", true},
      {"META-INF/container.xml",
       "<?xml version=\"1.0\"?><container><rootfiles><rootfile full-path=\"OEBPS/content.opf\"/></rootfiles>"
       "</container>"},
      {"OEBPS/content.opf", "<package/>"},
      {"OEBPS/dot.png", palettePng()},
  };
}

void writeArchive(const std::filesystem::path& file, const std::vector<lumeno::bookpackage::Entry>& entries) {
  std::ofstream out(file, std::ios::binary);
  const std::string archive = lumeno::bookpackage::makeZipArchive(entries);
  out.write(archive.data(), std::streamsize(archive.size()));
}

}  // namespace Qorin::fakes
