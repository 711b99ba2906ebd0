// libLumenoSvg.so: SVG drawings through librsvg behind the table of
// svg_functions.h.
#include <librsvg/rsvg.h>

#include "platform/export.h"
#include "svg_functions.h"

namespace lumeno {
namespace {

// Opens, measures, draws and closes SVG drawings and hands these calls out as one table of
// function pointers. An SvgDrawing is an RsvgHandle under another pointer type, cast back before
// use. Opening gives the caller a reference that closing must drop once.
RsvgHandle* handleOf(SvgDrawing* drawing) { return reinterpret_cast<RsvgHandle*>(drawing); }

SvgDrawing* openDrawing(const uint8_t* bytes, size_t byteCount) {
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(bytes, byteCount, &error);
  if (error) g_error_free(error);
  return reinterpret_cast<SvgDrawing*>(handle);
}

bool drawingSize(SvgDrawing* drawing, double* width, double* height) {
  RsvgHandle* handle = handleOf(drawing);
  // Fails for sizes such as percentages, and sizes of zero are turned down here too: a width and
  // height of 100% with a viewBox of 300 by 200 give 300 by 200.
  if (rsvg_handle_get_intrinsic_size_in_pixels(handle, width, height) && *width > 0 && *height > 0) return true;
  gboolean hasWidth = false, hasHeight = false, hasViewBox = false;
  RsvgLength w{}, h{};
  RsvgRectangle viewBox{};
  rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &w, &hasHeight, &h, &hasViewBox, &viewBox);
  if (!hasViewBox) return false;
  *width = viewBox.width;
  *height = viewBox.height;
  return true;
}

bool renderDrawing(SvgDrawing* drawing, uint32_t* pixels, int width, int height, int stride) {
  // Cairo's ARGB32 is premultiplied, native-endian: the surface's own form.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                                                 CAIRO_FORMAT_ARGB32, width, height, stride);
  cairo_t* cr = cairo_create(surface);
  RsvgRectangle viewport{0, 0, double(width), double(height)};
  GError* error = nullptr;
  const bool drawn = rsvg_handle_render_document(handleOf(drawing), cr, &viewport, &error);
  if (error) g_error_free(error);
  cairo_destroy(cr);
  // Cairo must finish writing into the caller's pixels before the surface goes; destroying it does
  // not free them.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  return drawn;
}

void closeDrawing(SvgDrawing* drawing) { g_object_unref(handleOf(drawing)); }

}  // namespace
}  // namespace lumeno

LUMENO_API const lumeno::SvgFunctions* LumenoSvg_functions() {
  // The order must match the fields of SvgFunctions.
  static const lumeno::SvgFunctions functions{&lumeno::openDrawing, &lumeno::drawingSize, &lumeno::renderDrawing,
                                              &lumeno::closeDrawing};
  return &functions;
}
