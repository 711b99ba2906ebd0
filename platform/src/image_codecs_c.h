/* The C side of the PNG and JPEG codecs.  libpng and libjpeg report errors by
 * longjmp; keeping every setjmp in these C functions means no C++ frame (and
 * no destructor) is ever jumped over. */
#ifndef LUMENO_IMAGE_CODECS_C_H
#define LUMENO_IMAGE_CODECS_C_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Gives the decoder the memory for a width x height image of 4-byte BGRA
 * pixels, rows top-down without padding; null refuses the size.  Must not
 * throw. */
typedef uint8_t* (*lumeno_allocate_pixels)(void* context, int width, int height);

/* Decode into straight-alpha BGRA.  Answer 1 on success, 0 on any failure.
 * With `shrink` above 1 the image is decoded smaller by about that whole
 * factor, never holding the full-size pixels: a JPEG by the decoder's own
 * scaling (1/2, 1/4 or 1/8, the largest not above the factor), a PNG
 * without interlacing by averaging blocks of shrink x shrink pixels row by
 * row, an interlaced PNG from the passes that hold every second, fourth or
 * eighth pixel (the largest such step not above the factor), the last
 * averaged by what is left of the factor.  The allocation callback is given
 * the size decoded. */
int lumeno_png_decode(const uint8_t* data, size_t size, int shrink, lumeno_allocate_pixels allocate, void* context);
int lumeno_jpeg_decode(const uint8_t* data, size_t size, int shrink, lumeno_allocate_pixels allocate, void* context);

/* Receives encoded bytes; answers 0 to stop the encoder.  Must not throw. */
typedef int (*lumeno_write_bytes)(void* context, const uint8_t* bytes, size_t size);

/* Encodes straight-alpha RGBA rows (top-down, no padding) as an 8-bit RGBA
 * PNG.  Answer 1 on success, 0 on failure. */
int lumeno_png_encode(const uint8_t* rgba, int width, int height, lumeno_write_bytes write, void* context);

/* Encodes opaque 32-bit pixels (words 0xAARRGGBB, alpha ignored; rows
 * `stride` words apart) as an 8-bit RGB PNG, the rows unfiltered at zlib's
 * fastest level.  Answer 1 on success, 0 on failure. */
int lumeno_png_encode_opaque(const uint32_t* pixels, size_t stride, int width, int height, lumeno_write_bytes write,
                             void* context);

#ifdef __cplusplus
}
#endif

#endif
