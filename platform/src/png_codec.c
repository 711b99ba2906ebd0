/* PNG decoding and encoding over libpng, in C so that libpng's longjmp
 * error path crosses no C++ frame.  Decoding expands every colour type to
 * 8-bit BGRA; the C++ side premultiplies. */
#include <png.h>
#include <setjmp.h>
#include <string.h>

#include "image_codecs_c.h"

typedef struct {
  const uint8_t* data;
  size_t size;
  size_t offset;
} png_source;

static void read_from_memory(png_structp png, png_bytep out, png_size_t length) {
  png_source* source = (png_source*)png_get_io_ptr(png);
  if (length > source->size - source->offset) png_error(png, "truncated");
  memcpy(out, source->data + source->offset, length);
  source->offset += length;
}

static void warn_silently(png_structp png, png_const_charp message) {
  (void)png;
  (void)message;
}

/* Damaged files are expected input, and a refused size is how a size-only
 * read ends: neither is worth a line on standard error. */
static void fail_silently(png_structp png, png_const_charp message) {
  (void)message;
  png_longjmp(png, 1);
}

/* Reads the rows one by one and writes the average of each block of
 * shrink x shrink pixels (fewer at the right and bottom edges). */
static void read_shrunk(png_structp png, png_uint_32 width, png_uint_32 height, int shrink, uint8_t* pixels,
                        png_bytep row, uint32_t* sums) {
  const png_uint_32 out_width = (width + (png_uint_32)shrink - 1) / (png_uint_32)shrink;
  png_uint_32 out_y = 0, rows_summed = 0;
  memset(sums, 0, (size_t)out_width * 4 * sizeof(uint32_t));
  for (png_uint_32 y = 0; y < height; ++y) {
    png_read_row(png, row, NULL);
    for (png_uint_32 x = 0; x < width; ++x) {
      uint32_t* sum = sums + (size_t)(x / (png_uint_32)shrink) * 4;
      const png_bytep pixel = row + (size_t)x * 4;
      sum[0] += pixel[0];
      sum[1] += pixel[1];
      sum[2] += pixel[2];
      sum[3] += pixel[3];
    }
    if (++rows_summed < (png_uint_32)shrink && y + 1 < height) continue;
    uint8_t* out = pixels + (size_t)out_y * out_width * 4;
    for (png_uint_32 x = 0; x < out_width; ++x) {
      const png_uint_32 columns = x + 1 < out_width ? (png_uint_32)shrink : width - x * (png_uint_32)shrink;
      const uint32_t count = columns * rows_summed;
      for (int channel = 0; channel < 4; ++channel)
        out[x * 4 + (png_uint_32)channel] = (uint8_t)(sums[x * 4 + (png_uint_32)channel] / count);
    }
    memset(sums, 0, (size_t)out_width * 4 * sizeof(uint32_t));
    rows_summed = 0;
    ++out_y;
  }
}

int lumeno_png_decode(const uint8_t* data, size_t size, int shrink, lumeno_allocate_pixels allocate, void* context) {
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return 0;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, fail_silently, warn_silently);
  if (!png) return 0;
  png_infop info = png_create_info_struct(png);
  /* Rows live in the caller's memory; only the row index table (or, when
   * shrinking, one row and its sums) is ours. */
  png_bytep* volatile rows = NULL;
  png_bytep volatile row = NULL;
  uint32_t* volatile sums = NULL;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_free(png, rows);
    png_free(png, row);
    png_free(png, sums);
    png_destroy_read_struct(&png, info ? &info : NULL, NULL);
    return 0;
  }
  png_source source = {data, size, 0};
  png_set_read_fn(png, &source, read_from_memory);
  png_set_user_limits(png, 32768, 32768);
  png_set_chunk_malloc_max(png, 8u << 20);
  png_read_info(png, info);

  png_uint_32 width = 0, height = 0;
  int depth = 0, color_type = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &color_type, &interlace, NULL, NULL);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  /* An interlaced picture's first pass is the top-left pixel of every 8 x 8
   * block: read alone (the passes arrive one after the other when libpng
   * does not combine them), it is the picture at an eighth of its size, so
   * a huge interlaced picture is never held whole either. */
  const int first_pass_only = interlace != PNG_INTERLACE_NONE && shrink >= 8;
  if (!first_pass_only) png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != (size_t)width * 4) png_error(png, "unexpected row layout");

  if (shrink > 1 && (interlace == PNG_INTERLACE_NONE || first_pass_only)) {
    const png_uint_32 read_width = first_pass_only ? (width + 7) / 8 : width;
    const png_uint_32 read_height = first_pass_only ? (height + 7) / 8 : height;
    const int read_shrink = first_pass_only ? shrink / 8 : shrink;
    const png_uint_32 out_width = (read_width + (png_uint_32)read_shrink - 1) / (png_uint_32)read_shrink;
    const png_uint_32 out_height = (read_height + (png_uint_32)read_shrink - 1) / (png_uint_32)read_shrink;
    uint8_t* pixels = allocate(context, (int)out_width, (int)out_height);
    if (!pixels) png_error(png, "refused size");
    row = (png_bytep)png_malloc(png, (size_t)width * 4);
    sums = (uint32_t*)png_malloc(png, (size_t)out_width * 4 * sizeof(uint32_t));
    read_shrunk(png, read_width, read_height, read_shrink, pixels, row, sums);
    png_free(png, row);
    png_free(png, sums);
    row = NULL;
    sums = NULL;
    png_destroy_read_struct(&png, &info, NULL);
    return 1;
  }

  uint8_t* pixels = allocate(context, (int)width, (int)height);
  if (!pixels) png_error(png, "refused size");
  rows = (png_bytep*)png_malloc(png, sizeof(png_bytep) * height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels + (size_t)y * width * 4;
  png_read_image(png, rows);
  png_free(png, rows);
  rows = NULL;
  png_destroy_read_struct(&png, &info, NULL);
  return 1;
}

typedef struct {
  lumeno_write_bytes write;
  void* context;
} png_sink;

static void write_to_sink(png_structp png, png_bytep bytes, png_size_t length) {
  png_sink* sink = (png_sink*)png_get_io_ptr(png);
  if (!sink->write(sink->context, bytes, length)) png_error(png, "write failed");
}

static void flush_nothing(png_structp png) { (void)png; }

int lumeno_png_encode(const uint8_t* rgba, int width, int height, lumeno_write_bytes write, void* context) {
  if (width <= 0 || height <= 0) return 0;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, warn_silently);
  if (!png) return 0;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : NULL);
    return 0;
  }
  png_sink sink = {write, context};
  png_set_write_fn(png, &sink, write_to_sink, flush_nothing);
  png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, rgba + (size_t)y * (size_t)width * 4);
  png_write_end(png, NULL);
  png_destroy_write_struct(&png, &info);
  return 1;
}
