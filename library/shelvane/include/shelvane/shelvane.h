/* libShelvane: the library database for programs that do not link the
 * shelf.  `Shelvane_new` makes a module object and answers its table of
 * plain entry points; every further call goes through that table, with the
 * table itself as first argument.  The records below cross the library
 * boundary unchanged, so they are plain C: texts are zero-terminated UTF-16
 * arrays whose width counts the terminator; times are seconds since
 * 1970-01-01 UTC.  The caller owns every record and clears it before an
 * "out" call.  Any entry called with a null table does nothing and answers
 * 0 (null for the list entries). */
#ifndef LUMENO_SHELVANE_SHELVANE_H
#define LUMENO_SHELVANE_SHELVANE_H

#include <stdint.h>
#ifdef __cplusplus
#include <cuchar>
#else
#include <uchar.h>
#endif

#include "platform/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One reading note or the last reading position. */
typedef struct ShelvaneReadInfo {
  int32_t info_type; /* 0 position, 1 bookmark, 2 highlight, 3 memo */
  int32_t id;        /* row id; 0 for a note that has none yet */
  int64_t mark_time;
  char16_t mark_time_text[20]; /* local time of mark_time; output only */
  char16_t content[1024];      /* the book part holding the note */
  int32_t mark_position;       /* byte offset in that part's UTF-8 text */
  int32_t mark_position_end;
  char16_t mark_progress[6];
  char16_t mark_string[1024];
  int32_t color;
  char16_t memo[1024];
} ShelvaneReadInfo;

/* One downloaded volume. */
typedef struct ShelvaneVolumeRef {
  char16_t book_num[10];
  char16_t split_num[4];
  char16_t file_type[2];
  char16_t file_name[260];
} ShelvaneVolumeRef;

/* One downloaded book with its catalogue data. */
typedef struct ShelvaneBookInfo {
  int32_t service_type;
  char16_t user_num[39];
  int32_t order_num;
  char16_t book_num[10];
  char16_t split_num[4];
  char16_t file_type[2];
  char16_t series_num[10];
  char16_t serial_num[10];
  char16_t before_series_num[10];
  char16_t file_name[1024];
  int32_t download_state;
  int64_t download_time;
  int64_t last_read_time;
  char16_t read_progress[6];
  uint8_t adult;
  char16_t reader_type[2];
  int32_t book_type;
  char16_t title[91];
  char16_t split_name[91];
  char16_t author[121];
  char16_t publisher[41];
  int64_t order_time;
  int64_t expire_time;
  int32_t serialcount;
  int32_t series_count;
} ShelvaneBookInfo;

typedef struct Shelvane_Tag Shelvane_Tag;
typedef const char16_t* ShelvaneText;

/* Why a note write of a table answered 0 (lastWriteFailure). */
enum {
  SHELVANE_WRITE_DONE = 0,         /* the last note write was stored */
  SHELVANE_WRITE_DISK_FULL = 1,    /* no room left on the disk (or the quota) */
  SHELVANE_WRITE_NOT_WRITABLE = 2, /* a read-only disk, file or folder */
  SHELVANE_WRITE_BUSY = 3,         /* another program holds the notes file */
  SHELVANE_WRITE_FAILED = 4,       /* any other cause */
  SHELVANE_WRITE_REFUSED = 5,      /* the note the change names is gone, or another stands in its place */
  SHELVANE_WRITE_KEPT_FILE = 6     /* the file of changes kept for a held notes file refuses them: it cannot
                                      be written (made unchangeable, no write right), or it does not read
                                      and cannot be set aside */
};
/* A note write that found the notes file held by another program is not
 * refused: it is kept, in the order made, in a file beside the notes file,
 * synced before it answers 1 (SHELVANE_WRITE_DONE), and written once as
 * soon as the file frees, by this program or, should it end or die first,
 * by any program that has the library open; the lists and the place the
 * table reads show it meanwhile.  No entry waits on the held file longer
 * than a short moment, once per action; listBookmarksIn does not wait. */
/* What readLastPosition found. */
enum {
  SHELVANE_PLACE_NONE = 0,       /* the book has no place stored */
  SHELVANE_PLACE_FOUND = 1,      /* the place, in `out` */
  SHELVANE_PLACE_UNREADABLE = 2, /* the notes file could not be read now: another program holds it */
  SHELVANE_PLACE_READ_ERROR = 3, /* the notes file could not be read: the disk failed the read */
  SHELVANE_PLACE_DAMAGED = 4     /* the notes file could not be read: it is damaged (the next start recovers it) */
};
/* The entry table: 31 pointer-sized words, word 0 the table's own address,
 * word 9 always null.  Read-only for the caller.  Words 23 to 30 came last
 * so that callers built for the first 23 words find every entry where it
 * was. */
struct Shelvane_Tag {
  const Shelvane_Tag* self;
  void (*release)(Shelvane_Tag* table);
  ShelvaneText (*findBookUser)(Shelvane_Tag* table, ShelvaneText book_num, ShelvaneText split_num,
                               ShelvaneText file_type);
  void (*setMemberNum)(Shelvane_Tag* table, ShelvaneText member_num);
  ShelvaneText (*getMemberNum)(Shelvane_Tag* table);
  int (*isUserInfoSync)(Shelvane_Tag* table);
  /* 1 with the book's place in `out`; 0 when none is stored and also when
   * the notes file could not be read (readLastPosition tells them apart). */
  int (*getLastPosition)(Shelvane_Tag* table, ShelvaneText book_num, ShelvaneText split_num, ShelvaneText file_type,
                         ShelvaneReadInfo* out);
  /* 1 stored, 0 not (the database could not take it, or a null record). */
  int (*saveLastPosition)(Shelvane_Tag* table, ShelvaneText book_num, ShelvaneText split_num, ShelvaneText file_type,
                          ShelvaneReadInfo* record);
  /* The store's reading place of the book, asked on the caller's thread;
   * 0 when it keeps none, cannot be asked or synchronisation is off.
   * Whether it is to be offered is serverPositionStands's to say. */
  int (*fetchServerPosition)(Shelvane_Tag* table, ShelvaneText book_num, ShelvaneText split_num, ShelvaneText file_type,
                             ShelvaneReadInfo* out);
  void* unused;
  void (*queueSync)(Shelvane_Tag* table, ShelvaneText book_num, ShelvaneText split_num, ShelvaneText file_type);
  void* (*listBookmarks)(Shelvane_Tag* table, ShelvaneText book_num, ShelvaneText split_num, ShelvaneText file_type);
  void* (*listReadInfo)(Shelvane_Tag* table, ShelvaneText book_num, ShelvaneText split_num, ShelvaneText file_type);
  int (*beginList)(Shelvane_Tag* table, void* list);
  int (*nextListItem)(Shelvane_Tag* table, void* list, ShelvaneReadInfo* out);
  int (*getListItem)(Shelvane_Tag* table, void* list, ShelvaneReadInfo* out);
  int (*addReadInfo)(Shelvane_Tag* table, ShelvaneText book_num, ShelvaneText split_num, ShelvaneText file_type,
                     const ShelvaneReadInfo* record);
  void (*deleteReadInfo)(Shelvane_Tag* table, ShelvaneText book_num, ShelvaneText split_num, ShelvaneText file_type,
                         const ShelvaneReadInfo* record);
  int (*updateColor)(Shelvane_Tag* table, ShelvaneText book_num, ShelvaneText split_num, ShelvaneText file_type,
                     const ShelvaneReadInfo* record);
  int (*updateMemo)(Shelvane_Tag* table, ShelvaneText book_num, ShelvaneText split_num, ShelvaneText file_type,
                    const ShelvaneReadInfo* record);
  int (*findAdjacentVolume)(Shelvane_Tag* table, ShelvaneText number, ShelvaneText split_num, ShelvaneText file_type,
                            int direction, ShelvaneVolumeRef* out);
  int (*getBookInfo)(Shelvane_Tag* table, ShelvaneText number, ShelvaneText split_num, ShelvaneText file_type,
                     ShelvaneBookInfo* out);
  int (*registerDownload)(Shelvane_Tag* table, const ShelvaneBookInfo* record);
  /* Records when a book file whose reading place is kept outside the library
   * was last read (read_time) and how far (progress, as in mark_progress):
   * no note is made and nothing goes to the store.  1 recorded, 0 when the
   * library has no such book file. */
  int (*recordLastRead)(Shelvane_Tag* table, ShelvaneText number, ShelvaneText split_num, ShelvaneText file_type,
                        int64_t read_time, ShelvaneText progress);
  /* The list of listBookmarks narrowed to the bookmarks stored in one of
   * the `count` content files named: what the pages of those files need,
   * read without the book's other bookmarks.  Null when none. */
  void* (*listBookmarksIn)(Shelvane_Tag* table, ShelvaneText book_num, ShelvaneText split_num, ShelvaneText file_type,
                           const ShelvaneText* contents, int32_t count);
  /* Ends at once a fetchServerPosition of the table under way on another
   * thread (it answers 0), and makes every later one answer 0: for a caller
   * that leaves the question to a thread of its own and no longer wants the
   * answer. */
  void (*cancelServerPosition)(Shelvane_Tag* table);
  /* The person was offered the store's reading place `store_place` of the
   * book (as fetchServerPosition answered it) and answered: took it over
   * (stored first with saveLastPosition) or kept the place stored here.
   * That store place never stands over the place stored here again, which
   * goes to the store at its next upload whatever date that place carries
   * (another device's clock may run ahead); a place the store receives
   * later is weighed afresh.  1 done, 0 when no place is stored here. */
  int (*answerServerPosition)(Shelvane_Tag* table, ShelvaneText book_num, ShelvaneText split_num,
                              ShelvaneText file_type, const ShelvaneReadInfo* store_place);
  /* Waits until the synchronisations queued with queueSync have run (or
   * wait to be retried): 1 when the store's notes they brought added,
   * changed or removed notes of the library, else 0; 0 at once after
   * cancelServerPosition.  For a thread of the caller's own: it waits on
   * the store. */
  int (*awaitSync)(Shelvane_Tag* table);
  /* Why the table's last note write (saveLastPosition, addReadInfo,
   * deleteReadInfo, updateColor, updateMemo) or registerDownload failed:
   * one of SHELVANE_WRITE_…; SHELVANE_WRITE_DONE when it stored its
   * change.  For registerDownload SHELVANE_WRITE_BUSY means another program
   * held the download list past the write's wait. */
  int (*lastWriteFailure)(Shelvane_Tag* table);
  /* Whether the store's place `store_place` (as fetchServerPosition
   * answered it) stands over the place stored here and is to be offered:
   * it is another place, and it is the newer, or it was offered and not
   * answered yet, or the place here is dated ahead of this device's clock;
   * never a place the person answered (answerServerPosition).  Reads the
   * library only.  1 yes, 0 no. */
  int (*serverPositionStands)(Shelvane_Tag* table, ShelvaneText book_num, ShelvaneText split_num,
                              ShelvaneText file_type, const ShelvaneReadInfo* store_place);
  /* The store's place `store_place` is offered to the person: until the
   * answer, it stands over the place stored here (and over the first one
   * saved, for a book without one), which is not sent over it; an offer
   * ended without an answer (the program closed over it) is made again at
   * the next open. */
  void (*offerServerPosition)(Shelvane_Tag* table, ShelvaneText book_num, ShelvaneText split_num,
                              ShelvaneText file_type, const ShelvaneReadInfo* store_place);
  /* The book's place as getLastPosition reads it, with the failure to read
   * told apart from a book without a place: one of SHELVANE_PLACE_… (0
   * with a null table or record).  A caller that saves a place over the
   * one stored keeps from doing so while it is SHELVANE_PLACE_UNREADABLE or
   * one of the causes after it. */
  int (*readLastPosition)(Shelvane_Tag* table, ShelvaneText book_num, ShelvaneText split_num, ShelvaneText file_type,
                          ShelvaneReadInfo* out);
  /* 1 when the stored notes of the list made last (listBookmarks,
   * listReadInfo, listBookmarksIn) could not be read (another program
   * holds the notes file, a disk error): the list then holds only the
   * changes still waiting for the file, and an empty one says nothing of
   * whether the book has notes.  0 otherwise. */
  int (*listUnreadable)(Shelvane_Tag* table);
};

/* A new module object's table, or null when none can be made.  The notes of
 * a store book (known by its number and type letter) go to the store from
 * the module's workers: a program sets the network library up
 * (QuvoWebbit_setUp) on its main thread before it hands the module such a
 * book; one that only keeps notes of its own files never loads it. */
LUMENO_EXPORT Shelvane_Tag* Shelvane_new(void);

/* Shelvane_new for a thread whose program may end while it opens the
 * library: the opening's waits for another program's hold on a library
 * file end as soon as `stopped(context)` answers nonzero.  What could not be
 * read then is left for a later opening, as after any such wait. */
LUMENO_EXPORT Shelvane_Tag* Shelvane_newUnless(int (*stopped)(void* context), void* context);

/* The notice for the person about library files found damaged (by this
 * process or an earlier one) whose notice nobody has seen, as the last module
 * object made found them: which file, how many of its shelves or reading
 * notes came back, where the damaged file was kept or why it could not be.
 * Zero-terminated in `out` (cut to fit `width` units, the terminator
 * counted); answers the notice's full length, 0 when there is nothing to
 * tell.  Each finding is taken once per process. */
LUMENO_EXPORT int32_t Shelvane_takeDamageNotice(char16_t* out, int32_t width);

/* The notice taken last was seen by the person: no start tells it again.
 * Until this is called, the next start that opens the library tells it. */
LUMENO_EXPORT void Shelvane_damageNoticeSeen(void);

/* The program's end, once its windows are gone: note changes still waiting
 * for a held notes file are not waited for; they are kept beside the notes
 * file for the next program that opens the library.  Then waits up
 * to `wait_ms` for the notes released module objects still send (the place
 * saved as a book closed) to a store that answered them this run, and stops
 * what is left, which waits in the library for the next synchronisation. */
LUMENO_EXPORT void Shelvane_endCloseUploads(int32_t wait_ms);

#ifdef __cplusplus
}
#endif

#endif
