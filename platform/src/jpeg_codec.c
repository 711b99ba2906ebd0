/* JPEG decoding over libjpeg-turbo, in C so that the longjmp out of the
 * error manager crosses no C++ frame.  libjpeg-turbo converts straight to
 * BGRA; CMYK images are not supported and fail. */
#include <setjmp.h>
#include <stddef.h>
#include <stdio.h>
/* jpeglib.h needs size_t and FILE declared first. */
#include <jpeglib.h>

#include "image_codecs_c.h"

typedef struct {
  struct jpeg_error_mgr base;
  jmp_buf jump;
} error_manager;

static void fail(j_common_ptr info) { longjmp(((error_manager*)info->err)->jump, 1); }

static void stay_quiet(j_common_ptr info) { (void)info; }

static void ignore_warnings(j_common_ptr info, int level) { (void)info, (void)level; }

/* A progressive file can hold a very long run of tiny scans, each costing a
 * pass over the whole image; real files have a few dozen. */
static void limit_scans(j_common_ptr info) {
  j_decompress_ptr decompress = (j_decompress_ptr)info;
  if (decompress->is_decompressor && decompress->input_scan_number > 500) fail(info);
}

int lumeno_jpeg_decode(const uint8_t* data, size_t size, int shrink, lumeno_allocate_pixels allocate, void* context) {
  if (size < 3 || data[0] != 0xFF || data[1] != 0xD8) return 0;
  struct jpeg_decompress_struct info;
  error_manager errors;
  struct jpeg_progress_mgr progress;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = fail;
  errors.base.output_message = stay_quiet;
  errors.base.emit_message = ignore_warnings;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return 0;
  }
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = 512L << 20;
  progress.progress_monitor = limit_scans;
  info.progress = &progress;
  jpeg_mem_src(&info, data, (unsigned long)size);
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) fail((j_common_ptr)&info);
  if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) fail((j_common_ptr)&info);
  info.out_color_space = JCS_EXT_BGRA;
  if (info.image_width > 32768 || info.image_height > 32768) fail((j_common_ptr)&info);
  /* The size is known from the headers; asking for the memory before
   * jpeg_start_decompress lets a refusal skip a progressive file's scans. */
  info.scale_num = 1;
  info.scale_denom = shrink >= 8 ? 8 : shrink >= 4 ? 4 : shrink >= 2 ? 2 : 1;
  jpeg_calc_output_dimensions(&info);
  uint8_t* pixels = allocate(context, (int)info.output_width, (int)info.output_height);
  if (!pixels) fail((j_common_ptr)&info);
  jpeg_start_decompress(&info);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels + (size_t)info.output_scanline * info.output_width * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return 1;
}
