/* The C side of the entry-table tests: each walk answers null when it
 * passed, else a text naming the first check that failed. */
#ifndef LUMENO_SHELVANE_READER_WALK_H
#define LUMENO_SHELVANE_READER_WALK_H

#ifdef __cplusplus
extern "C" {
#endif

const char* shelvane_walk_reader_order(void);
const char* shelvane_walk_null_table(void);
const char* shelvane_walk_member_numbers(void);

#ifdef __cplusplus
}
#endif

#endif
