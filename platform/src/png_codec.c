/* PNG decoding and encoding over libpng, in C so that libpng's longjmp
 * error path crosses no C++ frame.  Decoding expands every colour type to
 * 8-bit BGRA; the C++ side premultiplies. */
#include <png.h>
#include <setjmp.h>
#include <string.h>
#include <zlib.h>

#include "image_codecs_c.h"
#include "row_shrink.h"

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

/* Reads the rows one by one into the shrinker. */
static void read_shrunk(png_structp png, png_uint_32 height, lumeno_shrinker* shrinker, png_bytep row) {
  for (png_uint_32 y = 0; y < height; ++y) {
    png_read_row(png, row, NULL);
    lumeno_shrinker_add_row(shrinker, y, row);
  }
}

/* Reads the passes of an interlaced picture that hold every pixel on the
 * grid of `grid` (2 or 4) pixels, writing those pixels as the picture at
 * 1/grid of its size; the later passes are never read.  Rows arrive pass by
 * pass (libpng does not combine them when not asked to). */
static void read_grid_passes(png_structp png, png_uint_32 width, png_uint_32 height, png_uint_32 grid, uint8_t* pixels,
                             png_bytep row) {
  const int last_pass = grid == 4 ? 2 : 4; /* passes 1-3 fill the 4-grid, 1-5 the 2-grid */
  const png_uint_32 out_width = lumeno_shrunk_length(width, grid);
  for (int pass = 0; pass <= last_pass; ++pass) {
    const png_uint_32 columns = PNG_PASS_COLS(width, pass), rows = PNG_PASS_ROWS(height, pass);
    if (columns == 0 || rows == 0) continue; /* libpng skips an empty pass */
    for (png_uint_32 r = 0; r < rows; ++r) {
      png_read_row(png, row, NULL);
      const png_uint_32 y = PNG_ROW_FROM_PASS_ROW(r, pass);
      if (y % grid != 0) continue;
      uint8_t* out = pixels + ((size_t)(y / grid) * out_width) * 4;
      for (png_uint_32 i = 0; i < columns; ++i) {
        const png_uint_32 x = PNG_COL_FROM_PASS_COL(i, pass);
        if (x % grid == 0) memcpy(out + (size_t)(x / grid) * 4, row + (size_t)i * 4, 4);
      }
    }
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
   * block, the first three passes that of every 4 x 4 block, the first five
   * that of every 2 x 2 block: read alone, they are the picture at an
   * eighth, a quarter or a half of its size, so an interlaced picture is
   * shrunk without its later passes ever being read. */
  const png_uint_32 grid = interlace == PNG_INTERLACE_NONE || shrink < 2 ? 1u
                           : shrink >= 8                                 ? 8u
                           : shrink >= 4                                 ? 4u
                                                                         : 2u;
  if (grid == 1) png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != (size_t)width * 4) png_error(png, "unexpected row layout");

  if (grid == 2 || grid == 4) {
    uint8_t* pixels =
        allocate(context, (int)lumeno_shrunk_length(width, grid), (int)lumeno_shrunk_length(height, grid));
    if (!pixels) png_error(png, "refused size");
    row = (png_bytep)png_malloc(png, (size_t)width * 4);
    read_grid_passes(png, width, height, grid, pixels, row);
    png_free(png, row);
    row = NULL;
    png_destroy_read_struct(&png, &info, NULL);
    return 1;
  }
  if (shrink > 1) {
    /* Every row, or the first pass's rows, averaged by what is left of the factor. */
    const png_uint_32 read_width = lumeno_shrunk_length(width, grid);
    const png_uint_32 read_height = lumeno_shrunk_length(height, grid);
    const png_uint_32 read_shrink = (png_uint_32)shrink / grid;
    lumeno_shrinker shrinker;
    uint8_t* pixels = allocate(context, (int)lumeno_shrunk_length(read_width, read_shrink),
                               (int)lumeno_shrunk_length(read_height, read_shrink));
    if (!pixels) png_error(png, "refused size");
    row = (png_bytep)png_malloc(png, (size_t)width * 4);
    sums =
        (uint32_t*)png_malloc(png, lumeno_shrinker_scratch(read_width, read_height, read_shrink, 0) * sizeof(uint32_t));
    if (!lumeno_shrinker_start(&shrinker, read_width, read_height, read_shrink, 0, pixels, sums))
      png_error(png, "factor out of range");
    read_shrunk(png, read_height, &shrinker, row);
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

/* Copies a row of 32-bit words 0xAARRGGBB out as 8-bit RGB, alpha dropped:
 * cheaper than libpng's byte swap and filler strip, which run as two more
 * passes over every row. */
static void words_to_rgb(const uint32_t* words, int width, png_bytep rgb) {
  for (int x = 0; x < width; ++x, rgb += 3) {
    rgb[0] = (png_byte)(words[x] >> 16);
    rgb[1] = (png_byte)(words[x] >> 8);
    rgb[2] = (png_byte)words[x];
  }
}

/* One encoder for both layouts: with `opaque` the rows are 32-bit words
 * 0xAARRGGBB written as 8-bit RGB (alpha dropped), unfiltered at zlib's
 * fastest level: a window's picture is mostly flat colour, which the
 * matcher packs as repeats of the pixel before or the row above whether or
 * not the row is filtered, and unfiltered rows of anti-aliased text pack a
 * little smaller than Sub-filtered ones in a third less time.  A smaller
 * match table than zlib's default (memory level 6 of 9) is cheaper to slide
 * along a picture of megabytes and loses nothing on it.  Without `opaque`
 * the rows are straight RGBA bytes written with libpng's own choice of
 * filters. */
static int encode(const uint8_t* pixels, size_t row_bytes, int width, int height, int opaque, lumeno_write_bytes write,
                  void* context) {
  if (width <= 0 || height <= 0) return 0;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, warn_silently);
  if (!png) return 0;
  png_infop info = png_create_info_struct(png);
  png_bytep volatile rgb = NULL;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_free(png, rgb);
    png_destroy_write_struct(&png, info ? &info : NULL);
    return 0;
  }
  png_sink sink = {write, context};
  png_set_write_fn(png, &sink, write_to_sink, flush_nothing);
  png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8,
               opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (opaque) {
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_compression_mem_level(png, 6);
  }
  png_write_info(png, info);
  if (opaque) {
    rgb = (png_bytep)png_malloc(png, (size_t)width * 3);
    for (int y = 0; y < height; ++y) {
      words_to_rgb((const uint32_t*)(pixels + (size_t)y * row_bytes), width, rgb);
      png_write_row(png, rgb);
    }
    png_free(png, rgb);
    rgb = NULL;
  } else {
    for (int y = 0; y < height; ++y) png_write_row(png, pixels + (size_t)y * row_bytes);
  }
  png_write_end(png, NULL);
  png_destroy_write_struct(&png, &info);
  return 1;
}

int lumeno_png_encode(const uint8_t* rgba, int width, int height, lumeno_write_bytes write, void* context) {
  return encode(rgba, (size_t)width * 4, width, height, 0, write, context);
}

int lumeno_png_encode_opaque(const uint32_t* pixels, size_t stride, int width, int height, lumeno_write_bytes write,
                             void* context) {
  if (stride < (size_t)width) return 0;
  return encode((const uint8_t*)pixels, stride * 4, width, height, 1, write, context);
}
