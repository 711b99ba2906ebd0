/* The row-by-row averaging of row_shrink.h.  Colours are summed weighted by
 * their alpha, so the transparent pixels beside an edge do not darken it. */
#include "row_shrink.h"

#include <string.h>

/* Rounds up so a partial block at the edge still gets an output pixel: 10 pixels shrunk by 4 give
   13 / 4 = 3. */
uint32_t lumeno_shrunk_length(uint32_t length, uint32_t shrink) { return (length + shrink - 1) / shrink; }

static uint32_t band_rows(uint32_t height, uint32_t shrink, int any_order) {
  return any_order ? lumeno_shrunk_length(height, shrink) : 1u;
}

size_t lumeno_shrinker_scratch(uint32_t width, uint32_t height, uint32_t shrink, int any_order) {
  if (shrink == 0) return 0;
  /* Each output pixel takes four sums and each held row one counter, so a width of 10 shrunk by 4
     needs 3 * 4 + 1 = 13 units per row. */
  return (size_t)band_rows(height, shrink, any_order) * ((size_t)lumeno_shrunk_length(width, shrink) * 4 + 1);
}

int lumeno_shrinker_start(lumeno_shrinker* shrinker, uint32_t width, uint32_t height, uint32_t shrink, int any_order,
                          uint8_t* out, uint32_t* scratch) {
  /* At 256 a full block of opaque white sums to 256 * 256 * 255 * 255 = 4261478400, which still
     fits in 32 bits. */
  if (shrink == 0 || shrink > LUMENO_MAX_SHRINK) return 0;
  const uint32_t band = band_rows(height, shrink, any_order);
  shrinker->width = width;
  shrinker->height = height;
  shrinker->shrink = shrink;
  shrinker->out_width = lumeno_shrunk_length(width, shrink);
  shrinker->out_height = lumeno_shrunk_length(height, shrink);
  shrinker->any_order = any_order;
  shrinker->out = out;
  shrinker->sums = scratch;
  shrinker->rows_added = scratch + (size_t)band * shrinker->out_width * 4;
  memset(scratch, 0, lumeno_shrinker_scratch(width, height, shrink, any_order) * sizeof(uint32_t));
  return 1;
}

void lumeno_shrinker_add_row(lumeno_shrinker* shrinker, uint32_t y, const uint8_t* row) {
  if (y >= shrinker->height) return;
  const uint32_t shrink = shrinker->shrink, out_y = y / shrink;
  /* With rows in order, slot 0 serves every output row in turn, so a block's rows must all arrive
     before the next block's. */
  const uint32_t slot = shrinker->any_order ? out_y : 0;
  uint32_t* sums = shrinker->sums + (size_t)slot * shrinker->out_width * 4;
  for (uint32_t x = 0; x < shrinker->width; ++x) {
    uint32_t* sum = sums + (size_t)(x / shrink) * 4;
    const uint8_t* pixel = row + (size_t)x * 4;
    const uint32_t alpha = pixel[3];
    sum[0] += pixel[0] * alpha;
    sum[1] += pixel[1] * alpha;
    sum[2] += pixel[2] * alpha;
    sum[3] += alpha;
  }
  /* The last block may be shorter: height 10 shrunk by 4 leaves 10 - 2 * 4 = 2 rows for output row
     2. */
  const uint32_t block_rows = out_y + 1 < shrinker->out_height ? shrink : shrinker->height - out_y * shrink;
  /* Only the number of rows is tracked, so a row added twice would complete the block early. */
  if (++shrinker->rows_added[slot] < block_rows) return;
  uint8_t* out = shrinker->out + (size_t)out_y * shrinker->out_width * 4;
  for (uint32_t x = 0; x < shrinker->out_width; ++x) {
    const uint32_t columns = x + 1 < shrinker->out_width ? shrink : shrinker->width - x * shrink;
    const uint32_t* sum = sums + (size_t)x * 4;
    const uint32_t alpha = sum[3];
    /* Dividing by the summed alpha undoes the weighting; a fully transparent block has no such
       divisor and becomes 0. */
    for (int channel = 0; channel < 3; ++channel)
      out[x * 4 + (uint32_t)channel] = (uint8_t)(alpha ? sum[channel] / alpha : 0);
    /* Alpha is averaged over all pixels of the block, transparent ones included. */
    out[x * 4 + 3] = (uint8_t)(alpha / (columns * block_rows));
  }
  /* The next output row may reuse this slot and must start from zero. */
  memset(sums, 0, (size_t)shrinker->out_width * 4 * sizeof(uint32_t));
  shrinker->rows_added[slot] = 0;
}
