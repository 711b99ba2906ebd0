/* Compiled as C on purpose: the reader is a C caller of the table, so the
 * header's records and entry table must work from plain C.  The walks go
 * through the reader's calling order on a fresh library in the test's own
 * HOME. */
#include "reader_walk.h"

#include <string.h>
#include <uchar.h>

#include "shelvane/shelvane.h"

/* A failed condition leaves the enclosing function with its own source text, so each walk stops at
   its first failure and answers what failed, or NULL when every check held. The text is a string
   literal, so the caller has nothing to free. It fits only functions that return const char*. */
#define CHECK(condition) \
  do {                   \
    if (!(condition)) return #condition; \
  } while (0)

/* Counts char16_t units up to the terminator, which is not counted: u"37.5" gives 4. A null text
   is not accepted here. */
static size_t text_length(const char16_t* text) {
  size_t length = 0;
  while (text[length]) ++length;
  return length;
}

/* The lengths are compared first, so memcmp runs only on texts of equal length and never reads
   past the shorter one. */
static int same_text(const char16_t* left, const char16_t* right) {
  return text_length(left) == text_length(right) && memcmp(left, right, text_length(left) * sizeof(char16_t)) == 0;
}

/* Copies the terminator too, hence the + 1; the 2 is the size of a char16_t in bytes. The target
   must have room for all of it, and units behind the terminator keep what they held. */
static void set_text(char16_t* target, const char16_t* text) { memcpy(target, text, (text_length(text) + 1) * 2); }

static const char16_t kBook[] = u"123456789";
static const char16_t kSplit[] = u"001";
static const char16_t kType[] = u"A";

/* The steps build on one another's rows and cannot be reordered freely: a position, a bookmark and
   a highlight are stored, listed, changed and then deleted until only the position is left.
   Answers NULL when the whole walk held. */
const char* shelvane_walk_reader_order(void) {
  Shelvane_Tag* table = Shelvane_new();
  CHECK(table != NULL);
  CHECK(table->self == table);
  CHECK(table->unused == NULL);

  /* No download row yet: the member number stays empty, so the reader sets it. */
  const char16_t* user = table->findBookUser(table, kBook, kSplit, kType);
  /* An unknown book gives an empty text, not NULL; NULL is the answer for a null table, as the
     next walk checks. */
  CHECK(user != NULL && user[0] == 0);
  table->setMemberNum(table, u"member-7");
  CHECK(same_text(table->getMemberNum(table), u"member-7"));
  table->queueSync(table, kBook, kSplit, kType);

  ShelvaneReadInfo position;
  memset(&position, 0, sizeof position);
  CHECK(table->getLastPosition(table, kBook, kSplit, kType, &position) == 0);
  position.mark_time = 1700000000;
  set_text(position.content, u"OEBPS/ch01.xhtml");
  position.mark_position = 4096;
  set_text(position.mark_progress, u"37.5");
  set_text(position.mark_string, u"첫 문장");
  table->saveLastPosition(table, kBook, kSplit, kType, &position);
  /* The record went in with id 0, so the save itself wrote the row's id back into the caller's
     record. The second save below relies on that record being passed again. */
  CHECK(position.id > 0);
  const int32_t positionId = position.id;
  position.mark_position = 5000;
  table->saveLastPosition(table, kBook, kSplit, kType, &position);
  CHECK(position.id == positionId); /* the same row is moved, not a second one made */

  ShelvaneReadInfo read;
  /* Cleared so that the values checked next can only have come from the library. */
  memset(&read, 0, sizeof read);
  CHECK(table->getLastPosition(table, kBook, kSplit, kType, &read) == 1);
  CHECK(read.id == positionId && read.mark_position == 5000 && read.info_type == 0);
  CHECK(same_text(read.content, u"OEBPS/ch01.xhtml") && same_text(read.mark_progress, u"37.5"));
  /* The walk never fills mark_time_text itself, so the library made this text; only its length is
     checked. */
  CHECK(text_length(read.mark_time_text) == 19);

  ShelvaneReadInfo bookmark;
  memset(&bookmark, 0, sizeof bookmark);
  bookmark.info_type = 1;
  bookmark.mark_time = 1700000100;
  set_text(bookmark.content, u"OEBPS/ch02.xhtml");
  bookmark.mark_position = 10;
  set_text(bookmark.mark_string, u"책갈피");
  CHECK(table->addReadInfo(table, kBook, kSplit, kType, &bookmark) == 1);
  CHECK(table->addReadInfo(table, kBook, kSplit, kType, &bookmark) == 0); /* an equal bookmark exists */

  ShelvaneReadInfo highlight;
  memset(&highlight, 0, sizeof highlight);
  highlight.info_type = 2;
  set_text(highlight.content, u"OEBPS/ch02.xhtml");
  highlight.mark_position = 100;
  highlight.mark_position_end = 200;
  set_text(highlight.mark_string, u"a & b = c");
  highlight.color = 1;
  CHECK(table->addReadInfo(table, kBook, kSplit, kType, &highlight) == 1);

  /* Position, bookmark, highlight: grouped by type. */
  void* list = table->listReadInfo(table, kBook, kSplit, kType);
  CHECK(list != NULL);
  CHECK(table->beginList(table, list) == 1);
  /* -1 is none of the kinds stored here, so a slot left unfilled would fail the check after the
     loop. */
  int types[3] = {-1, -1, -1};
  ShelvaneReadInfo row;
  for (int i = 0; i < 3; ++i) {
    memset(&row, 0, sizeof row);
    /* getListItem copies the current row and stays on it. nextListItem copies that same row, then
       moves on and answers whether another one follows: 1, 1, 0 for the three rows. */
    CHECK(table->getListItem(table, list, &row) == 1);
    const int more = table->nextListItem(table, list, &row);
    CHECK(more == (i < 2));
    types[i] = row.info_type;
  }
  CHECK(types[0] == 0 && types[1] == 1 && types[2] == 2);
  /* The row still holds the last one copied, the highlight. */
  CHECK(same_text(row.mark_string, u"a & b = c"));
  CHECK(table->nextListItem(table, list, &row) == 0); /* past the end */

  highlight.color = 4;
  CHECK(table->updateColor(table, kBook, kSplit, kType, &highlight) == 1);
  set_text(highlight.memo, u"메모 & = 끝");
  highlight.info_type = 3;
  CHECK(table->updateMemo(table, kBook, kSplit, kType, &highlight) == 1);
  /* A copy with the same id but another range, 5000 to 5100 instead of 100 to 200, must match no
     row: an equal id alone does not find a note. */
  ShelvaneReadInfo stranger = highlight;
  stranger.mark_position = 5000;
  stranger.mark_position_end = 5100;
  CHECK(table->updateColor(table, kBook, kSplit, kType, &stranger) == 0);

  list = table->listReadInfo(table, kBook, kSplit, kType);
  CHECK(table->beginList(table, list) == 1);
  /* Two steps pass over the position and the bookmark, leaving the list on the changed highlight. */
  table->nextListItem(table, list, &row);
  table->nextListItem(table, list, &row);
  memset(&row, 0, sizeof row);
  CHECK(table->getListItem(table, list, &row) == 1);
  CHECK(row.color == 4 && same_text(row.memo, u"메모 & = 끝"));

  /* Never uploaded: deleted at once; the bookmark list then holds only the bookmark. */
  table->deleteReadInfo(table, kBook, kSplit, kType, &highlight);
  list = table->listBookmarks(table, kBook, kSplit, kType);
  CHECK(table->beginList(table, list) == 1);
  memset(&row, 0, sizeof row);
  /* The 0 says that no row follows, not that nothing was copied, so a caller looping on this
     answer must use the row before testing it. */
  CHECK(table->nextListItem(table, list, &row) == 0); /* one row: copied, then none left */
  CHECK(row.info_type == 1 && same_text(row.mark_string, u"책갈피"));
  table->deleteReadInfo(table, kBook, kSplit, kType, &bookmark);
  /* With no bookmark left the answer is NULL rather than an empty list. */
  CHECK(table->listBookmarks(table, kBook, kSplit, kType) == NULL);
  list = table->listReadInfo(table, kBook, kSplit, kType);
  CHECK(table->beginList(table, list) == 1);
  /* The call runs before info_type is read. The row still held the bookmark's 1, so the 0 comes
     from this copy. */
  CHECK(table->nextListItem(table, list, &row) == 0 && row.info_type == 0); /* the position stays */

  ShelvaneVolumeRef volume;
  memset(&volume, 0, sizeof volume);
  CHECK(table->findAdjacentVolume(table, kBook, kSplit, kType, 1, &volume) == 0);
  ShelvaneBookInfo info;
  memset(&info, 0, sizeof info);
  CHECK(table->getBookInfo(table, kBook, kSplit, kType, &info) == 0);
  CHECK(info.book_num[0] == 0);
  /* The record that the failed lookup left empty is refused for registration. */
  CHECK(table->registerDownload(table, &info) == 0);

  /* The table is gone after release, so the entry is kept for the second,
   * ignored release. */
  void (*release)(Shelvane_Tag*) = table->release;
  release(table);
  release(table);
  return NULL;
}

/* Calls the entries with a null table first, then a live table with null arguments. The entries
   without a result only have to return; the others must give their failure value. */
const char* shelvane_walk_null_table(void) {
  Shelvane_Tag* table = Shelvane_new();
  CHECK(table != NULL);
  ShelvaneReadInfo record;
  memset(&record, 0, sizeof record);
  ShelvaneVolumeRef volume;
  memset(&volume, 0, sizeof volume);
  ShelvaneBookInfo info;
  memset(&info, 0, sizeof info);

  /* A null release must leave the live table alone, as its entries are still called below. */
  table->release(NULL);
  CHECK(table->findBookUser(NULL, kBook, kSplit, kType) == NULL);
  table->setMemberNum(NULL, u"x");
  CHECK(table->getMemberNum(NULL) == NULL);
  CHECK(table->isUserInfoSync(NULL) == 0);
  CHECK(table->getLastPosition(NULL, kBook, kSplit, kType, &record) == 0);
  table->saveLastPosition(NULL, kBook, kSplit, kType, &record);
  CHECK(table->fetchServerPosition(NULL, kBook, kSplit, kType, &record) == 0);
  table->queueSync(NULL, kBook, kSplit, kType);
  CHECK(table->listBookmarks(NULL, kBook, kSplit, kType) == NULL);
  CHECK(table->listReadInfo(NULL, kBook, kSplit, kType) == NULL);
  /* The record only fills the list argument and is no list, so the null table has to be noticed
     before the list is looked at. */
  CHECK(table->beginList(NULL, &record) == 0);
  CHECK(table->nextListItem(NULL, &record, &record) == 0);
  CHECK(table->getListItem(NULL, &record, &record) == 0);
  CHECK(table->addReadInfo(NULL, kBook, kSplit, kType, &record) == 0);
  table->deleteReadInfo(NULL, kBook, kSplit, kType, &record);
  CHECK(table->updateColor(NULL, kBook, kSplit, kType, &record) == 0);
  CHECK(table->updateMemo(NULL, kBook, kSplit, kType, &record) == 0);
  CHECK(table->findAdjacentVolume(NULL, kBook, kSplit, kType, 1, &volume) == 0);
  CHECK(table->getBookInfo(NULL, kBook, kSplit, kType, &info) == 0);
  CHECK(table->registerDownload(NULL, &info) == 0);

  /* A live table with null records and texts answers the same failure values. */
  table->saveLastPosition(table, kBook, kSplit, kType, NULL);
  CHECK(table->getLastPosition(table, NULL, NULL, NULL, NULL) == 0);
  CHECK(table->addReadInfo(table, NULL, NULL, NULL, NULL) == 0);
  table->deleteReadInfo(table, NULL, NULL, NULL, NULL);
  CHECK(table->updateColor(table, NULL, NULL, NULL, NULL) == 0);
  CHECK(table->updateMemo(table, NULL, NULL, NULL, NULL) == 0);
  CHECK(table->beginList(table, NULL) == 0);
  CHECK(table->nextListItem(table, NULL, &record) == 0);
  CHECK(table->getListItem(table, &record, NULL) == 0);
  table->setMemberNum(table, NULL);
  /* A null member number is kept as an empty text, so the getter still gives a readable pointer. */
  CHECK(table->getMemberNum(table) != NULL && table->getMemberNum(table)[0] == 0);
  CHECK(table->findBookUser(table, NULL, NULL, NULL) != NULL);
  table->release(table);
  return NULL;
}

/* Braces are dropped only at a total of exactly 38 units, 36 between the two braces. The
   neighbours with 35 and 37 between them stay whole, which pins the limit from both sides. */
const char* shelvane_walk_member_numbers(void) {
  static const struct {
    const char16_t* given;
    const char16_t* kept;
  } cases[] = {
      {u"{0123456789abcdef0123456789abcdef0123}", u"0123456789abcdef0123456789abcdef0123"}, /* 38: braces go */
      {u"{0123456789abcdef0123456789abcdef012}", u"{0123456789abcdef0123456789abcdef012}"}, /* 37 */
      {u"{0123456789abcdef0123456789abcdef01234}", u"{0123456789abcdef0123456789abcdef01234}"}, /* 39 */
      {u"", u""},
  };
  Shelvane_Tag* table = Shelvane_new();
  CHECK(table != NULL);
  /* One table serves all cases, so each number must fully replace the one before; the empty text
     at the end has to clear a 39-unit number. */
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    table->setMemberNum(table, cases[i].given);
    CHECK(same_text(table->getMemberNum(table), cases[i].kept));
  }
  table->release(table);
  return NULL;
}
