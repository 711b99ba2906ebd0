/* Averaging a picture down by a whole factor as its rows arrive, so a
 * decoder never holds the full-size pixels: each output pixel is the
 * alpha-weighted average of its block of shrink x shrink pixels (fewer at the
 * right and bottom edges).  Plain C, shared by the C codecs and the C++
 * readers; it allocates nothing, the caller gives the scratch memory. */
#ifndef LUMENO_ROW_SHRINK_H
#define LUMENO_ROW_SHRINK_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Sums above this factor could overflow the 32-bit block sums. */
#define LUMENO_MAX_SHRINK 256u

typedef struct {
  uint32_t width, height, shrink, out_width, out_height;
  int any_order;        /* rows may come in any order (an interlaced file) */
  uint8_t* out;         /* out_width x out_height straight-alpha BGRA */
  uint32_t* sums;       /* per output pixel of the rows being summed: weighted B, G, R and alpha */
  uint32_t* rows_added; /* per output row being summed */
} lumeno_shrinker;

/* (length + shrink - 1) / shrink: the output length of an input length. */
uint32_t lumeno_shrunk_length(uint32_t length, uint32_t shrink);

/* The scratch the shrinker needs, in uint32_t units: one output row of sums
 * when rows come top to bottom, every output row's when they come in any
 * order. */
size_t lumeno_shrinker_scratch(uint32_t width, uint32_t height, uint32_t shrink, int any_order);

/* Starts averaging width x height pixels into `out`; `scratch` holds
 * lumeno_shrinker_scratch units.  0 when the factor is 0 or above the
 * maximum. */
int lumeno_shrinker_start(lumeno_shrinker* shrinker, uint32_t width, uint32_t height, uint32_t shrink, int any_order,
                          uint8_t* out, uint32_t* scratch);

/* Adds input row y (width straight-alpha BGRA pixels); an output row is
 * written as soon as its last input row was added.  Every row must be added
 * once. */
void lumeno_shrinker_add_row(lumeno_shrinker* shrinker, uint32_t y, const uint8_t* row);

#ifdef __cplusplus
}
#endif

#endif
