// Helpers of the Tavik tests: font bytes from the installed DejaVu files, a
// white surface with a DC, and ink measurements.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/device_context.h"
#include "tavik/tavik.h"

namespace Qorin::testing {

inline std::string fontBytes(const char* fileName) {
  std::ifstream file(std::filesystem::path("/usr/share/fonts/truetype/dejavu") / fileName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A white surface with a DC drawing black text on a transparent background.
struct Canvas {
  Canvas(int width, int height)
      : surface(lumeno::Bitmap::create(width, height)), context(std::make_unique<lumeno::DeviceContext>()) {
    surface->fill(0xFFFFFFFF);
    context->selectBitmap(surface.get());
    context->setBkMode(TRANSPARENT);
  }
  HDC dc() const { return context.get(); }
  // Sum over pixels of how far below white the green channel is.
  int64_t ink() const {
    int64_t total = 0;
    for (int y = 0; y < surface->height(); ++y) {
      for (int x = 0; x < surface->width(); ++x) total += 255 - ((surface->pixel(x, y) >> 8) & 0xFF);
    }
    return total;
  }
  // Leftmost and rightmost columns with any ink; (-1, -1) for none.
  std::pair<int, int> inkColumns() const {
    int first = -1, last = -1;
    for (int x = 0; x < surface->width(); ++x) {
      for (int y = 0; y < surface->height(); ++y) {
        if (surface->pixel(x, y) != 0xFFFFFFFF) {
          if (first < 0) first = x;
          last = x;
          break;
        }
      }
    }
    return {first, last};
  }
  // How many columns have any ink.
  int inkColumnCount() const {
    int count = 0;
    for (int x = 0; x < surface->width(); ++x) {
      for (int y = 0; y < surface->height(); ++y) {
        if (surface->pixel(x, y) != 0xFFFFFFFF) {
          ++count;
          break;
        }
      }
    }
    return count;
  }
  std::unique_ptr<lumeno::Bitmap> surface;
  std::unique_ptr<lumeno::DeviceContext> context;
};

// A factory freed with the test.
struct FactoryHolder {
  explicit FactoryHolder(HDC hdc = nullptr) : factory(TavikFactory_new(hdc)) {}
  ~FactoryHolder() { TavikFactory_free(&factory); }
  FactoryHolder(const FactoryHolder&) = delete;
  FactoryHolder& operator=(const FactoryHolder&) = delete;
  void registerFont(const char16_t* family, const std::string& bytes) {
    TavikFactory_createTavik(factory, family, bytes.data(), int32_t(bytes.size()));
  }
  TavikFactory* factory;
};

}  // namespace Qorin::testing
